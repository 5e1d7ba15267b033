// Format and version information read from a sampled matrix: the nearest code of each copy
// and of both.
#include <gtest/gtest.h>

#include "support/symbol_fixtures.h"
#include "symbology/symbol_information.h"
#include "symbology/symbol_tables.h"

namespace glyphor {
namespace {

// Flips bit k of the first (copy 0) or second copy of the format information.
void flipFormatBit(ModuleMatrix& m, int side, int copy, int k) {
    static constexpr int kFirst[15][2] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4},
                                          {8, 5}, {8, 7}, {8, 8}, {7, 8}, {5, 8},
                                          {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};
    int x = kFirst[k][0];
    int y = kFirst[k][1];
    if (copy == 1) {
        x = k < 8 ? side - 1 - k : 8;
        y = k < 8 ? 8 : side - 15 + k;
    }
    m[moduleIndex(x, y)] ^= 1;
}

TEST(SymbolInformation, FormatFromTheNearerCopy) {
    const test::MatrixSymbol symbol = test::encodeFullSymbol(3, 2, 4);
    const FormatFit clean = readFormatInformation(symbol.modules, symbol.side);
    ASSERT_GE(clean.format, 0);
    EXPECT_EQ(clean.distance, 0);
    const struct {
        const char* name;
        std::vector<int> first, second;
        int distance;  // -1: no format
    } cases[] = {
        {"three wrong in the first copy", {0, 5, 9}, {}, 0},
        {"three wrong in each copy", {1, 2, 3}, {4, 6, 12}, 3},
        {"two and one", {1, 7}, {13}, 1},
        {"four wrong in each copy", {0, 1, 2, 3}, {4, 5, 6, 7}, -1},
    };
    for (const auto& c : cases) {
        ModuleMatrix m = symbol.modules;
        for (int k : c.first) {
            flipFormatBit(m, symbol.side, 0, k);
        }
        for (int k : c.second) {
            flipFormatBit(m, symbol.side, 1, k);
        }
        const FormatFit fit = readFormatInformation(m, symbol.side);
        if (c.distance < 0) {
            EXPECT_EQ(fit.format, -1) << c.name;
        } else {
            EXPECT_EQ(fit.format, clean.format) << c.name;
            EXPECT_EQ(fit.distance, c.distance) << c.name;
        }
    }
    // Each copy alone: four bits wrong in the first leave only the second.
    ModuleMatrix m = symbol.modules;
    for (int k : {0, 4, 8, 12}) {
        flipFormatBit(m, symbol.side, 0, k);
    }
    flipFormatBit(m, symbol.side, 1, 3);
    EXPECT_EQ(readFormatCopy(m, symbol.side, 0).format, -1);
    EXPECT_EQ(readFormatCopy(m, symbol.side, 1).format, clean.format);
    EXPECT_EQ(readFormatCopy(m, symbol.side, 1).distance, 1);
}

TEST(SymbolInformation, VersionFromEitherCopy) {
    for (int version : {7, 21, 40}) {
        const test::MatrixSymbol symbol = test::encodeFullSymbol(version, 0, 1);
        const int n = symbol.side;
        ModuleMatrix m = symbol.modules;
        EXPECT_EQ(readVersionInformation(m, n).version, version);
        // The top-right copy ruined (six modules of it), the bottom-left one with three errors.
        for (int i = 0; i < 6; ++i) {
            m[moduleIndex(n - 11 + i % 3, i)] ^= 1;
        }
        m[moduleIndex(0, n - 11)] ^= 1;
        m[moduleIndex(3, n - 10)] ^= 1;
        m[moduleIndex(5, n - 9)] ^= 1;
        const VersionFit fit = readVersionInformation(m, n);
        EXPECT_EQ(fit.version, version);
        EXPECT_EQ(fit.distance, 3);
        // Both ruined: none.
        m[moduleIndex(1, n - 11)] ^= 1;
        m[moduleIndex(2, n - 11)] ^= 1;
        m[moduleIndex(4, n - 11)] ^= 1;
        EXPECT_EQ(readVersionInformation(m, n).version, 0) << version;
    }
}

}  // namespace
}  // namespace glyphor
