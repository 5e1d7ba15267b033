/*
 * Checks where each module of a symbol goes: finders, separators, timing, alignment, version
 * information and the path of the codeword bits. Most tests stop before masking and compare the
 * flags in the matrix, which distinguish a light function module from a free data module. Function
 * patterns are always placed before codewords, because the codewords must go around them. The last
 * test runs the complete encoder and checks that the flags are gone and nothing remains outside
 * the symbol.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "encoder/symbol_encoder.h"

namespace glyphor {
namespace {

// A light function module is not zero: it carries the flag that reserves it. Zero means a module
// that no function pattern has claimed.
constexpr std::uint8_t kLight = SymbolEncoder::FunctionModule;
constexpr std::uint8_t kDark = SymbolEncoder::FunctionModule | SymbolEncoder::FunctionDark;

// Sets by hand the fields that the placement steps need, since encode is not run. The side is 17 +
// 4 * version: 21 modules for version 1 and 177 for version 40.
std::unique_ptr<SymbolEncoder> withFunctionPatterns(int version) {
    auto e = std::make_unique<SymbolEncoder>();
    e->version = version;
    e->side = 17 + 4 * version;
    e->totalCodewordCount = encoderVersionTable[version].totalCodewords;
    e->modules.fill(0);
    e->placeFunctionPatterns();
    return e;
}

std::uint8_t at(const SymbolEncoder& e, int x, int y) {
    return e.modules[moduleIndex(x, y)];
}

bool isAlignmentAt(const SymbolEncoder& e, int cx, int cy) {
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            // The larger of the two distances numbers the square rings around the centre: ring 1
            // is light, the centre and ring 2 are dark. The centre must be at least two modules
            // from every edge for the reads to stay in the symbol.
            const bool ring = std::max(std::abs(dx), std::abs(dy)) != 1;
            if (at(e, cx + dx, cy + dy) != (ring ? kDark : kLight)) {
                return false;
            }
        }
    }
    return true;
}

TEST(EncoderModulePlacementTest, AlignmentPatternsSitOnTheListedCentres) {
    for (int v = 1; v <= kMaxVersion; ++v) {
        SCOPED_TRACE(testing::Message() << "version " << v);
        auto e = withFunctionPatterns(v);
        const VersionRecord& r = encoderVersionTable[v];
        std::vector<int> centres;
        // The listed positions leave out the first centre, 6, so it is added here. A version with
        // an empty list has no alignment patterns at all.
        if (r.alignmentCount > 0) {
            centres.push_back(6);
            centres.insert(centres.end(), r.alignmentPositions.begin(),
                           r.alignmentPositions.begin() + r.alignmentCount);
        }
        std::vector<std::pair<int, int>> expected;
        for (int x : centres) {
            for (int y : centres) {
                // Three of the combinations fall on the finder patterns and are left out. Version
                // 7 has three centres and 9 - 3 = 6 patterns, version 40 has seven and 49 - 3 =
                // 46.
                const bool inFinder = (x == 6 && y == 6) || (x == 6 && y == centres.back()) ||
                                      (y == 6 && x == centres.back());
                if (!inFinder) {
                    expected.emplace_back(x, y);
                }
            }
        }
        std::vector<std::pair<int, int>> found;
        // The scan covers every possible centre, so an extra pattern fails the test just as a
        // missing one does. It goes through x first and then y, like the expected list, because
        // comparing vectors depends on order.
        for (int x = 2; x < e->side - 2; ++x) {
            for (int y = 2; y < e->side - 2; ++y) {
                if (isAlignmentAt(*e, x, y)) {
                    found.emplace_back(x, y);
                }
            }
        }
        EXPECT_EQ(found, expected);
        if (v == 40) {
            EXPECT_EQ(found.size(), 46u);
        }
    }
    auto v7 = withFunctionPatterns(7);
    for (auto [x, y] : {std::pair{22, 6}, {6, 22}, {22, 22}, {22, 38}, {38, 22}, {38, 38}}) {
        EXPECT_TRUE(isAlignmentAt(*v7, x, y)) << x << "," << y;
    }
    EXPECT_TRUE(isAlignmentAt(*withFunctionPatterns(2), 18, 18));
}

TEST(EncoderModulePlacementTest, FindersSeparatorsTimingAndReservedFormatAreas) {
    for (int v : {1, 2, 7, 40}) {
        SCOPED_TRACE(testing::Message() << "version " << v);
        auto e = withFunctionPatterns(v);
        const int s = e->side;
        const std::pair<int, int> corners[] = {{0, 0}, {s - 7, 0}, {0, s - 7}};
        for (auto [x0, y0] : corners) {
            for (int r = 0; r < 7; ++r) {
                for (int c = 0; c < 7; ++c) {
                    // Ring 2 is the light band of the finder; its outer ring and its 3 by 3 centre
                    // are dark.
                    const int ring = std::max(std::abs(c - 3), std::abs(r - 3));
                    EXPECT_EQ(at(*e, x0 + c, y0 + r), ring == 2 ? kLight : kDark);
                }
            }
        }
        // Eight modules on each side of a finder cover the whole separator, including the corner
        // where its two arms meet.
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(at(*e, 7, k), kLight);
            EXPECT_EQ(at(*e, k, 7), kLight);
            EXPECT_EQ(at(*e, s - 8, k), kLight);
            EXPECT_EQ(at(*e, s - 1 - k, 7), kLight);
            EXPECT_EQ(at(*e, 7, s - 1 - k), kLight);
            EXPECT_EQ(at(*e, k, s - 8), kLight);
        }
        for (int i = 8; i <= s - 9; ++i) {
            EXPECT_EQ(at(*e, i, 6), i % 2 == 0 ? kDark : kLight) << i;
            EXPECT_EQ(at(*e, 6, i), i % 2 == 0 ? kDark : kLight) << i;
        }
        // Format areas are reserved light; the timing crossings (8, 6) and (6, 8) stay dark.
        for (int k = 0; k <= 8; ++k) {
            EXPECT_EQ(at(*e, 8, k), k == 6 ? kDark : kLight) << k;
            EXPECT_EQ(at(*e, k, 8), k == 6 ? kDark : kLight) << k;
        }
        // The module at (8, s - 8) is included and still light here, although it is dark in a
        // finished symbol.
        for (int k = 1; k <= 8; ++k) {
            EXPECT_EQ(at(*e, 8, s - k), kLight);
            EXPECT_EQ(at(*e, s - k, 8), kLight);
        }
    }
}

TEST(EncoderModulePlacementTest, VersionInformationBlocks) {
    // Versions 6 and 7 lie on either side of the point where version information begins.
    for (int v : {1, 6, 7, 21, 40}) {
        SCOPED_TRACE(testing::Message() << "version " << v);
        auto e = withFunctionPatterns(v);
        const int s = e->side;
        std::uint32_t bottomLeft = 0;
        std::uint32_t topRight = 0;
        for (int k = 0; k < 18; ++k) {
            // Bit k lies at k / 3 along the long side of the block and k % 3 across it, so bit 5
            // is at (1, s - 9). The other block is the same with x and y exchanged.
            const int i = k / 3;
            const int j = k % 3;
            const std::uint8_t a = at(*e, i, s - 11 + j);
            const std::uint8_t b = at(*e, s - 11 + j, i);
            if (v < 7) {
                EXPECT_EQ(a, 0);  // data modules in small versions
                EXPECT_EQ(b, 0);
                continue;
            }
            ASSERT_TRUE(a & SymbolEncoder::FunctionModule);
            ASSERT_TRUE(b & SymbolEncoder::FunctionModule);
            bottomLeft |= (a == kDark ? 1u : 0u) << k;
            topRight |= (b == kDark ? 1u : 0u) << k;
        }
        if (v >= 7) {
            EXPECT_EQ(bottomLeft, versionInfoCodes[v - 7]);
            EXPECT_EQ(topRight, versionInfoCodes[v - 7]);
        }
    }
    EXPECT_EQ(versionInfoCodes[0], 0x07C94u);
    // 0x07C94 = ...0100: bits 0 and 1 light, bit 2 dark, at the start of the block.
    auto e = withFunctionPatterns(7);
    EXPECT_EQ(at(*e, 0, e->side - 11), kLight);
    EXPECT_EQ(at(*e, 0, e->side - 10), kLight);
    EXPECT_EQ(at(*e, 0, e->side - 9), kDark);
    EXPECT_EQ(at(*e, 1, e->side - 11), kLight);
    EXPECT_EQ(at(*e, e->side - 9, 0), kDark);
}

// Where bit k of the codewords lands, found by placing that one bit alone.
std::pair<int, int> landingOf(SymbolEncoder& e, int bit) {
    auto fresh = withFunctionPatterns(e.version);
    fresh->finalCodewords.fill(0);
    fresh->finalCodewords[bit / 8] = static_cast<std::uint8_t>(0x80 >> (bit % 8));
    fresh->placeCodewords();
    for (int x = 0; x < fresh->side; ++x) {
        for (int y = 0; y < fresh->side; ++y) {
            if (at(*fresh, x, y) == SymbolEncoder::DataBit) {
                return {x, y};
            }
        }
    }
    return {-1, -1};
}

TEST(EncoderModulePlacementTest, ZigZagOrder) {
    auto v1 = withFunctionPatterns(1);
    // The first strip climbs from row 20 to row 9, twelve rows of two modules, which makes bits 0
    // to 23. Bit 24 then starts the next strip at the same height and goes down. Bit 207 is the
    // last of the 26 codewords.
    const std::pair<int, std::pair<int, int>> landings[] = {
        {0, {20, 20}}, {1, {19, 20}}, {2, {20, 19}},  {23, {19, 9}},
        {24, {18, 9}}, {25, {17, 9}}, {26, {18, 10}}, {207, {0, 12}},
    };
    for (auto [bit, position] : landings) {
        EXPECT_EQ(landingOf(*v1, bit), position) << "bit " << bit;
    }
    // Column 6 is never visited: the strip after columns 8 and 7 is 5 and 4.
    auto v2 = withFunctionPatterns(2);
    // Marks the modules already used, so two bits landing on the same module are caught.
    std::vector<bool> seen(25 * 25, false);
    for (int bit = 0; bit < 44 * 8; ++bit) {
        auto [x, y] = landingOf(*v2, bit);
        ASSERT_GE(x, 0) << "bit " << bit;
        ASSERT_NE(x, 6);
        ASSERT_FALSE(seen[x * 25 + y]) << "bit " << bit;
        seen[x * 25 + y] = true;
    }
}

TEST(EncoderModulePlacementTest, CodewordsFillTheDataModulesLeavingTheRemainder) {
    for (int v = 1; v <= kMaxVersion; ++v) {
        auto e = withFunctionPatterns(v);
        // With every codeword bit set, a module that is still zero is a data module no bit has
        // reached. That lets the remainder be counted directly: version 2 has 44 * 8 = 352 ones
        // and 7 zeros.
        e->finalCodewords.fill(0xFF);
        e->placeCodewords();
        int ones = 0;
        int zeros = 0;
        for (int x = 0; x < e->side; ++x) {
            for (int y = 0; y < e->side; ++y) {
                const std::uint8_t m = at(*e, x, y);
                ones += m == SymbolEncoder::DataBit;
                zeros += m == 0;
            }
        }
        const int remainder = (v >= 2 && v <= 6)                             ? 7
                              : (v >= 14 && v <= 20) || (v >= 28 && v <= 34) ? 3
                              : (v >= 21 && v <= 27)                         ? 4
                                                                             : 0;
        EXPECT_EQ(ones, 8 * encoderVersionTable[v].totalCodewords) << "version " << v;
        EXPECT_EQ(zeros, remainder) << "version " << v;
    }
}

TEST(EncoderModulePlacementTest, FinishedMatrixIsZeroOneAndZeroBeyondTheSide) {
    auto e = std::make_unique<SymbolEncoder>();
    // The same object first encodes a symbol of 177 modules a side and then one of 21, so anything
    // left from the large one would show up outside the small one.
    ASSERT_TRUE(e->encode(0, 40, false, 3, "first a large symbol"));
    ASSERT_TRUE(e->encode(0, 0, false, -1, "then a small one"));
    ASSERT_EQ(e->version, 1);
    for (int x = 0; x < kMatrixStride; ++x) {
        for (int y = 0; y < kMatrixStride; ++y) {
            const std::uint8_t m = at(*e, x, y);
            if (x >= e->side || y >= e->side) {
                ASSERT_EQ(m, 0) << x << "," << y;
            } else {
                // A value above 1 would mean that a construction flag was left in the finished
                // matrix.
                ASSERT_LE(m, 1) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace glyphor
