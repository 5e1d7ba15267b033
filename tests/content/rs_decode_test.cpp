#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "content/galois.h"
#include "content/rs_decode.h"

namespace glyphor {
namespace {

// The version 1-M block of "HELLO WORLD": 16 data and 10 error-correction codewords.
const std::vector<std::uint8_t> kHelloWorld = {32, 91,  11,  120, 209, 114, 220, 77,  67,
                                               64, 236, 17,  236, 17,  236, 17,  196, 35,
                                               39, 119, 235, 215, 231, 226, 93,  23};

bool isCodeword(const std::vector<std::uint8_t>& block, int npar) {
    Galois field;
    std::vector<int> s(npar);
    return field.syndromes(block.data(), static_cast<int>(block.size()), s);
}

TEST(Galois, TablesDescribeTheField) {
    Galois field;
    EXPECT_EQ(field.expTable[0], 1);
    EXPECT_EQ(field.expTable[8], 0x1D);  // alpha^8 = x^4 + x^3 + x^2 + 1
    for (int i = 0; i < 255; ++i) {
        EXPECT_EQ(field.expTable[i + 255], field.expTable[i]);
        EXPECT_EQ(field.logTable[field.expTable[i]], i);
    }
    for (int a = 1; a < 256; ++a) {
        for (int b = 1; b < 256; ++b) {
            int product = field.multiply(a, b);
            ASSERT_NE(product, 0);
            ASSERT_EQ(field.divide(product, b), a);
        }
    }
    EXPECT_EQ(field.multiply(0, 7), 0);
}

TEST(Galois, MultiplyTruncatedKeepsLowTerms) {
    Galois field;
    // (1 + 2x)(3 + x) = 3 + (1 ^ 6)x + 2x^2, the last term cut off.
    std::vector<int> a = {1, 2}, b = {3, 1}, c(2);
    field.multiplyTruncated(a, b, c);
    EXPECT_EQ(c, (std::vector<int>{3, 7}));
}

struct ErrorCase {
    const char* name;
    std::vector<int> positions;  // indexes into the block
    int expected;
};

TEST(RsDecode, HelloWorldBlock) {
    ASSERT_TRUE(isCodeword(kHelloWorld, 10));
    const ErrorCase cases[] = {
        {"clean", {}, 0},
        {"first codeword", {0}, 1},
        {"last codeword", {25}, 1},
        {"two data codewords", {3, 9}, 2},
        {"data and parity", {1, 20}, 2},
        {"four", {0, 5, 16, 25}, 4},
        {"five, the most that can be corrected", {2, 7, 11, 19, 24}, 5},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> block = kHelloWorld;
        for (int p : c.positions) {
            block[p] ^= static_cast<std::uint8_t>(0x5A + p);
        }
        RsDecode rs(10);
        EXPECT_EQ(rs.decode(block.data(), 26), c.expected);
        EXPECT_EQ(block, kHelloWorld);
    }
}

TEST(RsDecode, RefusesWithoutTouchingTheBlock) {
    const ErrorCase cases[] = {
        {"six errors in ten parity codewords", {0, 4, 8, 12, 16, 20}, -2},
        {"every codeword wrong", {}, -2},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> block = kHelloWorld;
        if (c.positions.empty()) {
            for (auto& b : block) {
                b ^= 0xFF;
            }
        }
        for (int p : c.positions) {
            block[p] ^= 0x33;
        }
        const std::vector<std::uint8_t> damaged = block;
        RsDecode rs(10);
        EXPECT_EQ(rs.decode(block.data(), 26), c.expected);
        EXPECT_EQ(block, damaged);
    }
    std::vector<std::uint8_t> big(300, 1);
    RsDecode rs(10);
    EXPECT_EQ(rs.decode(big.data(), 256), -1);
    EXPECT_EQ(rs.decode(big.data(), 9), -1);
    EXPECT_EQ(rs.decode(big.data(), 0), -1);
    EXPECT_TRUE(std::all_of(big.begin(), big.end(), [](std::uint8_t b) { return b == 1; }));
}

TEST(RsDecode, OddParityCountCorrectsHalfRoundedDown) {
    // 7 parity codewords (version 1-L) correct 3 errors.
    Galois field;
    // A codeword of the 7-parity code: shift a generator multiple through the data.
    std::vector<std::uint8_t> block(26, 0);
    // g(x) = prod (x - alpha^i), i < 7, as the last 8 coefficients of a codeword.
    std::vector<int> g = {1};
    for (int i = 0; i < 7; ++i) {
        std::vector<int> next(g.size() + 1, 0);
        for (std::size_t k = 0; k < g.size(); ++k) {
            next[k] ^= g[k];
            next[k + 1] ^= field.multiply(g[k], field.expTable[i]);
        }
        g = next;
    }
    for (std::size_t k = 0; k < g.size(); ++k) {
        block[18 + k] = static_cast<std::uint8_t>(g[k]);
        block[3 + k] ^= static_cast<std::uint8_t>(field.multiply(g[k], 0x47));
    }
    ASSERT_TRUE(isCodeword(block, 7));
    const std::vector<std::uint8_t> clean = block;
    block[0] ^= 1;
    block[13] ^= 0x80;
    block[25] ^= 0xFF;
    RsDecode rs(7);
    EXPECT_EQ(rs.decode(block.data(), 26), 3);
    EXPECT_EQ(block, clean);
}

// Whatever the damage, the decoder either hands back a codeword or leaves the block as read:
// never a block that is neither (a wrongly derived last root, a root beyond a shortened
// block, a zero derivative).
TEST(RsDecode, BeyondItsPowerNeverReturnsANonCodeword) {
    std::mt19937 random(20261222);
    int refused = 0;
    for (int length : {12, 26, 44, 153}) {
        for (int trial = 0; trial < 400; ++trial) {
            const int npar = 10;
            std::vector<std::uint8_t> block(length, 0);
            std::vector<int> positions(length);
            std::iota(positions.begin(), positions.end(), 0);
            std::shuffle(positions.begin(), positions.end(), random);
            std::uniform_int_distribution<int> value(1, 255);
            for (int i = 0; i < 6 + trial % 4; ++i) {
                block[positions[i]] ^= static_cast<std::uint8_t>(value(random));
            }
            const std::vector<std::uint8_t> damaged = block;
            RsDecode rs(npar);
            int result = rs.decode(block.data(), length);
            if (result < 0) {
                ASSERT_EQ(result, -2);
                ASSERT_EQ(block, damaged);
                ++refused;
            } else {
                ASSERT_TRUE(isCodeword(block, npar));
                ASSERT_LE(result, npar / 2);
            }
        }
    }
    // Six or more errors against ten parity codewords: a wrong codeword within reach is rare.
    EXPECT_GT(refused, 1590);
}

}  // namespace
}  // namespace glyphor
