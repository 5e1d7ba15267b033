/*
 * Checks the Reed-Solomon step of the encoder at three depths: whole codeword sequences against
 * fixed values, the remainder routine alone, and the splitting of data into several interleaved
 * blocks. The remainder routine is judged by algebra: data followed by its remainder must be zero
 * at the roots of the generator. The interleaving test then computes its own expected values with
 * the same routine, so its verdict depends on the remainder test passing. The field arithmetic
 * uses the encoder's own gfExp and gfLog tables.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "encoder/symbol_encoder.h"

namespace glyphor {
namespace {

std::vector<int> bytes(std::initializer_list<int> values) {
    return values;
}

std::vector<int> range(const std::uint8_t* data, int count) {
    return std::vector<int>(data, data + count);
}

// Value at x of the polynomial whose first coefficient is the highest degree.
int evaluate(const std::vector<int>& poly, int x) {
    int value = 0;
    // Horner's scheme: the running value is multiplied by x by adding logarithms, then the next
    // coefficient is added with XOR. Zero has no logarithm, so a zero factor is handled before the
    // tables are read.
    for (int c : poly) {
        value = (value == 0 || x == 0) ? 0 : gfExp[(gfLog[value] + gfLog[x]) % 255];
        value ^= c;
    }
    return value;
}

TEST(EncoderErrorCorrectionTest, KnownSingleBlockCodewords) {
    struct Case {
        const char* text;
        std::vector<int> data;
        std::vector<int> ec;
    };
    const Case cases[] = {
        {"01234567",
         bytes({0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11,
                0xEC, 0x11}),
         bytes({0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55})},
        {"HELLO WORLD",
         bytes({0x20, 0x5B, 0x0B, 0x78, 0xD1, 0x72, 0xDC, 0x4D, 0x43, 0x40, 0xEC, 0x11, 0xEC, 0x11,
                0xEC, 0x11}),
         bytes({0xC4, 0x23, 0x27, 0x77, 0xEB, 0xD7, 0xE7, 0xE2, 0x5D, 0x17})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto e = std::make_unique<SymbolEncoder>();
        ASSERT_TRUE(e->encode(1, 1, false, 0, c.text));
        EXPECT_EQ(e->totalCodewordCount, 26);
        // One block: the data codewords, then the error correction.
        EXPECT_EQ(range(e->finalCodewords.data(), 16), c.data);
        EXPECT_EQ(range(e->finalCodewords.data() + 16, 10), c.ec);
    }
}

TEST(EncoderErrorCorrectionTest, RemainderMakesEveryGeneratorRootAZero) {
    std::mt19937 random(7);
    for (int e = 0; e < kGeneratorCount; ++e) {
        // The table is indexed by the number of error correction codewords, and lengths without a
        // generator hold null.
        if (generatorExponents[e] == nullptr) {
            continue;
        }
        for (int n : {1, 19, 123}) {
            std::vector<std::uint8_t> buffer(n + e, 0);
            for (int k = 0; k < n; ++k) {
                buffer[k] = static_cast<std::uint8_t>(random());
            }
            // The data is copied before the call because rsRemainder writes its e result bytes
            // over the start of the same buffer. The e extra bytes leave room for that even when n
            // is 1.
            std::vector<int> codeword(buffer.begin(), buffer.begin() + n);
            rsRemainder(n, e, buffer.data());
            codeword.insert(codeword.end(), buffer.begin(), buffer.begin() + e);
            for (int i = 0; i < e; ++i) {
                ASSERT_EQ(evaluate(codeword, gfExp[i]), 0)
                    << "e " << e << " n " << n << " root " << i;
            }
        }
        std::vector<std::uint8_t> zeros(40 + e, 0);
        rsRemainder(40, e, zeros.data());
        EXPECT_EQ(std::count(zeros.begin(), zeros.begin() + e, 0), e);
    }
}

TEST(EncoderErrorCorrectionTest, BlocksAreInterleaved) {
    // 5-Q: blocks of 15, 15, 16 and 16 data codewords with 18 error-correction codewords each.
    auto e = std::make_unique<SymbolEncoder>();
    // The fields are set by hand and encode is not run, so each data codeword equals its own index
    // and can be recognised after interleaving.
    e->ecLevel = 2;
    e->version = 5;
    for (int k = 0; k < 62; ++k) {
        e->dataCodewordBuf[k] = static_cast<std::uint8_t>(k);
    }
    e->makeErrorCorrection();
    ASSERT_EQ(e->totalCodewordCount, 134);
    const int starts[] = {0, 15, 30, 46};
    const int lengths[] = {15, 15, 16, 16};
    for (int k = 0; k < 15; ++k) {
        for (int b = 0; b < 4; ++b) {
            // One codeword is taken from each block in turn: index 6 is k = 1, b = 2 and holds 30
            // + 1 = 31.
            EXPECT_EQ(e->finalCodewords[k * 4 + b], starts[b] + k)
                << "codeword " << k << " block " << b;
        }
    }
    // The two short blocks are used up after 15 rounds, so only the long ones give a sixteenth
    // codeword: 30 + 15 = 45 and 46 + 15 = 61.
    EXPECT_EQ(e->finalCodewords[60], 45);
    EXPECT_EQ(e->finalCodewords[61], 61);
    for (int b = 0; b < 4; ++b) {
        std::vector<std::uint8_t> block(lengths[b] + 18, 0);
        for (int k = 0; k < lengths[b]; ++k) {
            block[k] = static_cast<std::uint8_t>(starts[b] + k);
        }
        rsRemainder(lengths[b], 18, block.data());
        for (int k = 0; k < 18; ++k) {
            // Error correction starts after the 62 data codewords, and all blocks have 18, so the
            // last index is 62 + 17 * 4 + 3 = 133.
            EXPECT_EQ(e->finalCodewords[62 + k * 4 + b], block[k]) << "ec " << k << " block " << b;
        }
    }
}

}  // namespace
}  // namespace glyphor
