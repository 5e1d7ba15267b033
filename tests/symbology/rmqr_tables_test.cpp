// The rectangular symbology's tables against what they must agree with: the module layout,
// the block sums and the QR Code generator polynomials.
#include <gtest/gtest.h>

#include <algorithm>

#include "symbology/rmqr_layout.h"
#include "symbology/rmqr_tables.h"

namespace glyphor {
namespace {

TEST(RmqrTablesTest, CodewordsFillTheDataModulesAndTheBlocks) {
    int largestBlock = 0;
    for (int size = 0; size < kRmqrSizeCount; ++size) {
        const RmqrSize& s = rmqrSizes[size];
        ModuleMatrix modules{};
        placeRmqrFunctionPatterns(size, modules, 1, 2);
        int dataModules = 0;
        // The matrix starts at zero and the patterns are drawn with 1 and 2, so any non-zero
        // module is a function module and is skipped. What the visitor still reaches is counted,
        // and the division by 8 drops bits that fill no whole codeword.
        visitRmqrCodewordModules(
            s.width, s.height, [&](int x, int y) { return modules[moduleIndex(x, y)] != 0; },
            [&](int, int) { ++dataModules; });
        EXPECT_EQ(s.totalCodewords, dataModules / 8) << size;
        EXPECT_EQ(rmqrSizeIndex(s.width, s.height), size);
        for (int level : {kRmqrLevelM, kRmqrLevelH}) {
            const RsBlockInfo a = rmqrBlocks1(size, level);
            const RsBlockInfo b = rmqrBlocks2(size, level);
            EXPECT_EQ(a.blockCount * a.totalPerBlock + b.blockCount * b.totalPerBlock,
                      s.totalCodewords)
                << size;
            EXPECT_EQ(a.blockCount * a.dataPerBlock + b.blockCount * b.dataPerBlock,
                      s.dataCodewords[level])
                << size;
            EXPECT_LE(a.totalPerBlock - a.dataPerBlock, kRmqrMaxBlockEcCodewords);
            // The second block group may be empty; otherwise its blocks carry as many error
            // correction codewords as those of the first.
            EXPECT_TRUE(b.blockCount == 0 ||
                        b.totalPerBlock - b.dataPerBlock == a.totalPerBlock - a.dataPerBlock);
            largestBlock = std::max({largestBlock, a.totalPerBlock, b.totalPerBlock});
        }
    }
    // Equality keeps the constant tight: it must be reached by some block, not merely be large
    // enough.
    EXPECT_EQ(largestBlock, kRmqrMaxBlockCodewords);
    EXPECT_EQ(rmqrSizeIndex(27, 7), -1);
    EXPECT_EQ(rmqrSizeIndex(43, 7), 0);
    EXPECT_EQ(rmqrSizeIndex(139, 17), 31);
}

TEST(RmqrTablesTest, GeneratorsAgreeWithTheQrCodeOnes) {
    for (int n = 1; n < kGeneratorCount; ++n) {
        if (generatorExponents[n] == nullptr || n > kRmqrMaxBlockEcCodewords) {
            // Only degrees present in the QR Code table and within the rectangular limit can be
            // compared.
            continue;
        }
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(rmqrGeneratorExponents(n)[k], generatorExponents[n][k]) << n;
        }
    }
    EXPECT_EQ(rmqrGeneratorExponents(0), nullptr);
    EXPECT_EQ(rmqrGeneratorExponents(kRmqrMaxBlockEcCodewords + 1), nullptr);
}

// Every pair of format codes lies far enough apart to correct three errors.
TEST(RmqrTablesTest, FormatCodesAreBchCodewords) {
    // The low five bits of a are the first argument and bit 5 the second: a = 37 asks for (5, 1).
    // The code must carry a unchanged above its 12 check bits.
    for (int a = 0; a < 64; ++a) {
        const std::uint32_t ca = rmqrFormatCode(a & 31, a >> 5);
        EXPECT_EQ(ca >> 12, static_cast<std::uint32_t>(a));
        for (int b = a + 1; b < 64; ++b) {
            // With 7 differing bits, three flips leave a code 3 away from its own value and at
            // least 4 from the others.
            EXPECT_GE(__builtin_popcount(ca ^ rmqrFormatCode(b & 31, b >> 5)), 7);
        }
    }
}

}  // namespace
}  // namespace glyphor
