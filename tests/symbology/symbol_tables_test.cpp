/*
 * Rebuilds the symbol tables by separate arithmetic and compares them entry by entry. Codeword
 * totals come from counting modules, alignment centres from a spacing rule, field powers and
 * generator polynomials from a bitwise multiplication, and format and version codes from a
 * polynomial division. The generator test reads its exponents through gfExp, so it relies on the
 * table that the Galois test checks. Literal rows and values pin single entries as well, which
 * guards against a mistake shared by a table and its rule.
 */
#include "symbology/symbol_tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <vector>

namespace glyphor {
namespace {

int gfMultiply(int a, int b) {
    // Shift-and-add with reduction by the primitive polynomial, independent of the tables.
    int product = 0;
    // Each round adds a where the low bit of b is set, then doubles a. For 3 times 3 the product
    // goes 3, then 3 ^ 6 = 5.
    while (b != 0) {
        if (b & 1) {
            product ^= a;
        }
        b >>= 1;
        a <<= 1;
        // For a below 256, doubling can set no bit above bit 8, so one XOR brings it back into
        // eight bits.
        if (a & 0x100) {
            a ^= kGfPrimitive;
        }
    }
    return product;
}

// Modules left for codewords: the whole square less finders with separators and format
// areas, timing, alignment patterns and version information.
int dataModuleCount(int version) {
    const int side = 17 + 4 * version;
    // The terms are three 8 by 8 finder corners, two format copies of 15, the single dark module
    // and two timing runs between the finders. Version 1 has side 21: 441 - 192 - 30 - 1 - 10 =
    // 208 modules, or 26 codewords.
    int modules = side * side - 3 * 64 - 2 * 15 - 1 - 2 * (side - 16);
    if (version >= 2) {
        const int n = version / 7 + 2;  // centres per axis, 6 included
        // Three of the n by n crossings fall on finders and carry no pattern. Version 7 has n = 3
        // and so 6 patterns, two of them on the timing lines, which takes off 150 - 10 = 140
        // modules.
        const int patterns = n * n - 3;
        // Each alignment pattern on the timing row or column shares 5 modules with it.
        modules -= patterns * 25 - 2 * (n - 2) * 5;
    }
    if (version >= 7) {
        modules -= 2 * 18;
    }
    return modules;
}

// Alignment centres other than 6, evenly spaced back from side - 7.
std::vector<int> expectedAlignmentPositions(int version) {
    // Without this return the rule below would give version 1 a centre at 14, though it has none.
    if (version == 1) {
        return {};
    }
    const int n = version / 7 + 2;
    // The span of 4 * version + 4 from 6 to the last centre is shared among n - 1 gaps and rounded
    // up to an even step; version 7 gives 35 / 4 * 2 = 16, hence 38 and 22. Version 32 is the
    // exception, where the formula would give 28.
    const int step = version == 32 ? 26 : (version * 4 + n * 2 + 1) / (2 * n - 2) * 2;
    std::vector<int> positions(n - 1);
    for (int k = 0; k < n - 1; ++k) {
        // Filled from the far end, so the list ascends and any shortfall from rounding lies
        // between 6 and the first centre.
        positions[n - 2 - k] = 17 + 4 * version - 7 - k * step;
    }
    return positions;
}

TEST(SymbolTablesTest, BlockLayoutsAddUpForEveryVersionAndLevel) {
    std::set<int> ecCounts;
    int maxBlock = 0;
    int maxBlockData = 0;
    for (int v = 1; v <= kMaxVersion; ++v) {
        const VersionRecord& r = encoderVersionTable[v];
        ASSERT_EQ(r.version, v);
        // The division drops remainder bits: version 2 has 359 modules, which make 44 codewords
        // with 7 bits left over.
        EXPECT_EQ(r.totalCodewords, dataModuleCount(v) / 8) << "version " << v;
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE(testing::Message() << "version " << v << " level " << level);
            const RsBlockInfo& b1 = r.blocks1[level];
            const RsBlockInfo& b2 = r.blocks2[level];
            EXPECT_EQ(b1.blockCount * b1.totalPerBlock + b2.blockCount * b2.totalPerBlock,
                      r.totalCodewords);
            EXPECT_EQ(b1.blockCount * b1.dataPerBlock + b2.blockCount * b2.dataPerBlock,
                      r.dataCodewords[level]);
            EXPECT_GT(b1.blockCount, 0);
            if (b2.blockCount == 0) {
                EXPECT_EQ(b2.totalPerBlock, 0);
                EXPECT_EQ(b2.dataPerBlock, 0);
            } else {
                // A longer block gains one data codeword and no error correction, so both groups
                // share one error correction count. That is why only b1 feeds ecCounts below.
                EXPECT_EQ(b2.totalPerBlock, b1.totalPerBlock + 1);
                EXPECT_EQ(b2.dataPerBlock, b1.dataPerBlock + 1);
            }
            if (level > 0) {
                EXPECT_LT(r.dataCodewords[level], r.dataCodewords[level - 1]);
            }
            ecCounts.insert(b1.totalPerBlock - b1.dataPerBlock);
            maxBlock = std::max({maxBlock, b1.totalPerBlock, b2.totalPerBlock});
            maxBlockData = std::max({maxBlockData, b1.dataPerBlock, b2.dataPerBlock});
        }
        if (v > 1) {
            for (int level = 0; level < 4; ++level) {
                EXPECT_GT(r.dataCodewords[level], encoderVersionTable[v - 1].dataCodewords[level]);
            }
        }
    }
    // Set equality works both ways: no other count may occur, and each one listed must be used by
    // some block.
    EXPECT_EQ(ecCounts, (std::set<int>{7, 10, 13, 15, 16, 17, 18, 20, 22, 24, 26, 28, 30}));
    EXPECT_EQ(maxBlock, kMaxBlockCodewords);
    EXPECT_EQ(maxBlockData, kMaxBlockDataCodewords);
    EXPECT_EQ(encoderVersionTable[40].totalCodewords, kMaxTotalCodewords);
    EXPECT_EQ(encoderVersionTable[40].dataCodewords[0], kMaxDataCodewords);
    // Entry 0 is an empty placeholder, which lets the version number serve directly as the index.
    EXPECT_EQ(encoderVersionTable[0].totalCodewords, 0);
    EXPECT_EQ(encoderVersionTable[0].version, 0);
}

TEST(SymbolTablesTest, TellingRowsMatchTheStandard) {
    struct Row {
        int version;
        int level;
        RsBlockInfo first;
        RsBlockInfo second;
    };
    // Each group reads block count, total codewords and data codewords per block. The sums alone
    // would also accept a different split with equal totals; these rows fix the split itself. For
    // version 40 level 0, 19 * 148 + 6 * 149 = 3706.
    const Row rows[] = {
        {1, 0, {1, 26, 19}, {0, 0, 0}},         {1, 1, {1, 26, 16}, {0, 0, 0}},
        {1, 2, {1, 26, 13}, {0, 0, 0}},         {1, 3, {1, 26, 9}, {0, 0, 0}},
        {5, 2, {2, 33, 15}, {2, 34, 16}},       {15, 0, {5, 109, 87}, {1, 110, 88}},
        {40, 0, {19, 148, 118}, {6, 149, 119}}, {40, 3, {20, 45, 15}, {61, 46, 16}},
    };
    for (const Row& row : rows) {
        const VersionRecord& r = encoderVersionTable[row.version];
        const RsBlockInfo& b1 = r.blocks1[row.level];
        const RsBlockInfo& b2 = r.blocks2[row.level];
        EXPECT_EQ(std::tie(b1.blockCount, b1.totalPerBlock, b1.dataPerBlock),
                  std::tie(row.first.blockCount, row.first.totalPerBlock, row.first.dataPerBlock))
            << "version " << row.version << " level " << row.level;
        EXPECT_EQ(
            std::tie(b2.blockCount, b2.totalPerBlock, b2.dataPerBlock),
            std::tie(row.second.blockCount, row.second.totalPerBlock, row.second.dataPerBlock))
            << "version " << row.version << " level " << row.level;
    }
    EXPECT_EQ(encoderVersionTable[1].totalCodewords, 26);
    EXPECT_EQ(encoderVersionTable[1].dataCodewords, (std::array<std::int32_t, 4>{19, 16, 13, 9}));
    EXPECT_EQ(encoderVersionTable[40].totalCodewords, 3706);
    EXPECT_EQ(encoderVersionTable[40].dataCodewords,
              (std::array<std::int32_t, 4>{2956, 2334, 1666, 1276}));
}

TEST(SymbolTablesTest, AlignmentPositionsAreEvenlySpaced) {
    for (int v = 1; v <= kMaxVersion; ++v) {
        const VersionRecord& r = encoderVersionTable[v];
        const std::vector<int> expected = expectedAlignmentPositions(v);
        // Must stop the test on a mismatch, because the loop indexes expected by the table's own
        // count. Slots past that count have to be zero.
        ASSERT_EQ(r.alignmentCount, static_cast<int>(expected.size())) << "version " << v;
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(r.alignmentPositions[k], k < r.alignmentCount ? expected[k] : 0)
                << "version " << v << " entry " << k;
        }
    }
    EXPECT_EQ(encoderVersionTable[7].alignmentPositions,
              (std::array<std::int32_t, 6>{22, 38, 0, 0, 0, 0}));
    EXPECT_EQ(encoderVersionTable[40].alignmentPositions,
              (std::array<std::int32_t, 6>{30, 58, 86, 114, 142, 170}));
}

TEST(SymbolTablesTest, VersionGroupsAndCountWidths) {
    // The pairs sit on both sides of each change of group, 9 to 10 and 26 to 27, and include
    // version 0, which falls in group 0.
    const std::pair<int, int> groups[] = {{0, 0},  {1, 0},  {9, 0}, {10, 1},
                                          {26, 1}, {27, 2}, {40, 2}};
    for (auto [version, group] : groups) {
        EXPECT_EQ(versionGroup(version), group) << "version " << version;
    }
    EXPECT_EQ(countIndicatorWidths[kCountRowNumeric], (std::array<std::int32_t, 3>{10, 12, 14}));
    EXPECT_EQ(countIndicatorWidths[kCountRowAlphanumeric],
              (std::array<std::int32_t, 3>{9, 11, 13}));
    EXPECT_EQ(countIndicatorWidths[kCountRowByte], (std::array<std::int32_t, 3>{8, 16, 16}));
    EXPECT_EQ(countIndicatorWidths[kCountRowDoubleByte], (std::array<std::int32_t, 3>{8, 10, 12}));
}

TEST(SymbolTablesTest, GaloisTablesFollowFromThePrimitivePolynomial) {
    int power = 1;
    for (int i = 0; i < 255; ++i) {
        ASSERT_EQ(gfExp[i], power) << "exponent " << i;
        ASSERT_EQ(gfLog[power], i) << "value " << power;
        power = gfMultiply(power, 2);
    }
    EXPECT_EQ(power, 1);  // alpha has order 255
    // Exponent 255 wraps round to the value of exponent 0.
    EXPECT_EQ(gfExp[255], 1);
    // Zero has no logarithm; its slot holds 0, the same as for the value 1, so the table alone
    // cannot tell the two apart.
    EXPECT_EQ(gfLog[0], 0);
}

TEST(SymbolTablesTest, GeneratorPolynomialsMultiplyOut) {
    std::set<int> present;
    for (int n = 0; n < kGeneratorCount; ++n) {
        if (generatorExponents[n] == nullptr) {
            continue;
        }
        present.insert(n);
        // (x - a^0)(x - a^1)...(x - a^(n-1)), highest degree first.
        std::vector<int> poly = {1};
        int root = 1;
        for (int i = 0; i < n; ++i) {
            // Multiplies by (x - root): each coefficient stays in place for the x term and goes
            // one place on, times root, for the other. Subtraction is XOR here. For n = 2 the list
            // grows from {1} to {1, 1} to {1, 3, 2}.
            std::vector<int> next(poly.size() + 1, 0);
            for (std::size_t k = 0; k < poly.size(); ++k) {
                next[k] ^= poly[k];
                next[k + 1] ^= gfMultiply(poly[k], root);
            }
            poly = next;
            root = gfMultiply(root, 2);
        }
        for (int k = 0; k < n; ++k) {
            // The leading 1 is not stored, so table entry k belongs to poly[k + 1]. A zero
            // coefficient could not be written as an exponent at all.
            ASSERT_NE(poly[k + 1], 0);
            EXPECT_EQ(gfExp[generatorExponents[n][k]], poly[k + 1]) << "n " << n << " term " << k;
        }
    }
    std::set<int> expected = {2, 5, 6, 7, 8, 10, 13, 14, 15, 16, 17, 18};
    for (int n = 20; n <= 68; n += 2) {
        expected.insert(n);
    }
    // Degrees without a list were skipped above, so only this comparison notices a missing one.
    EXPECT_EQ(present, expected);
    const std::uint8_t seven[] = {87, 229, 146, 149, 238, 102, 21};
    EXPECT_TRUE(std::equal(seven, seven + 7, generatorExponents[7]));
}

// The remainder of value * x^shift divided by the generator, bit by bit.
std::uint32_t bchRemainder(std::uint32_t value, int shift, std::uint32_t generator) {
    const int degree = std::bit_width(generator) - 1;
    std::uint32_t r = value << shift;
    // Each step clears the highest remaining bit, until the rest is shorter than the generator. A
    // value of 0 skips the loop and gives 0.
    for (int b = std::bit_width(r) - 1; b >= degree; --b) {
        if (r & (1u << b)) {
            r ^= generator << (b - degree);
        }
    }
    return r;
}

TEST(SymbolTablesTest, FormatAndVersionCodesAreBchCodewords) {
    for (std::uint32_t f = 0; f < 32; ++f) {
        // The shift equals the generator's degree, so the remainder fits in the cleared low bits.
        // For f = 1, 0x400 leaves 0x137 and together they make 0x537. Code 0 is plain 0, so the
        // table holds the codes before masking.
        EXPECT_EQ(formatInfoCodes[f], (f << 10) | bchRemainder(f, 10, kFormatGenerator));
    }
    for (std::uint32_t v = 7; v <= 40; ++v) {
        // Version information starts at version 7, which is therefore entry 0.
        EXPECT_EQ(versionInfoCodes[v - 7], (v << 12) | bchRemainder(v, 12, kVersionGenerator));
    }
    EXPECT_EQ(formatInfoCodes[1], 0x537u);
    EXPECT_EQ(formatInfoCodes[2], 0xA6Eu);
    EXPECT_EQ(formatInfoCodes[31], 0x7FFFu);
    EXPECT_EQ(versionInfoCodes[0], 0x07C94u);
    EXPECT_EQ(versionInfoCodes[33], 0x28C69u);

    for (std::size_t a = 0; a < formatInfoCodes.size(); ++a) {
        for (std::size_t b = a + 1; b < formatInfoCodes.size(); ++b) {
            EXPECT_GE(std::popcount(formatInfoCodes[a] ^ formatInfoCodes[b]), 7);
        }
    }
    for (std::size_t a = 0; a < versionInfoCodes.size(); ++a) {
        for (std::size_t b = a + 1; b < versionInfoCodes.size(); ++b) {
            // At distance 8, three wrong bits can be corrected, while four may lie equally near
            // two codes.
            EXPECT_GE(std::popcount(versionInfoCodes[a] ^ versionInfoCodes[b]), 8);
        }
    }
}

}  // namespace
}  // namespace glyphor
