/*
 * Draws symbols as terminal text and reads them back with test::readTerminalModules, which yields
 * two module rows for each text line. The rows are compared with the matrix plus its quiet zone,
 * for square symbols and for a strip wider than high. An odd number of rows leaves half a line
 * over, which has to read as light, and sides of 0 and 178 give no text.
 */
#include "image/terminal_renderer.h"

#include <gtest/gtest.h>

#include "support/module_grid.h"

namespace glyphor {
namespace {

TEST(TerminalRendererTest, TwoModuleRowsPerLineWithTheQuietZone) {
    for (int n : {21, 25, 177}) {
        ModuleMatrix m{};
        for (int x = 0; x < n; ++x) {
            for (int y = 0; y < n; ++y) {
                m[moduleIndex(x, y)] = (x * 7 + y * 3 + x * y) % 4 == 0;
            }
        }
        const int total = n + 8;
        const test::ModuleGrid rows = test::readTerminalModules(renderSymbolForTerminal(m, n));
        // For n = 21 the 29 rows take 15 lines, which read back as 30 rows.
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(total + 1));  // odd: half a row extra
        for (int y = 0; y <= total; ++y) {
            ASSERT_EQ(rows[y].size(), static_cast<std::size_t>(total));
            for (int x = 0; x < total; ++x) {
                const bool inside = x >= 4 && y >= 4 && x < n + 4 && y < n + 4;
                const int dark = inside ? m[moduleIndex(x - 4, y - 4)] != 0 : 0;
                ASSERT_EQ(rows[y][x], dark) << "n=" << n << " " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(renderSymbolForTerminal(ModuleMatrix{}, 0).empty());
    EXPECT_TRUE(renderSymbolForTerminal(ModuleMatrix{}, 178).empty());
}

TEST(TerminalRendererTest, WidthAndHeightAreKeptApart) {
    ModuleMatrix m{};
    for (int x = 0; x < 43; ++x) {
        for (int y = 0; y < 9; ++y) {
            m[moduleIndex(x, y)] = (x * 5 + y * 3 + x * y) % 3 == 0;
        }
    }
    const test::ModuleGrid rows = test::readTerminalModules(renderSymbolForTerminal(m, 43, 9, 1));
    ASSERT_EQ(rows.size(), std::size_t{12});  // 11 rows, and half a row of border
    // Only the 11 drawn rows are compared; the twelfth is counted above but not looked at.
    for (int y = 0; y < 11; ++y) {
        ASSERT_EQ(rows[y].size(), std::size_t{45});
        for (int x = 0; x < 45; ++x) {
            const bool inside = x >= 1 && y >= 1 && x < 44 && y < 10;
            ASSERT_EQ(rows[y][x], inside ? m[moduleIndex(x - 1, y - 1)] != 0 : 0) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace glyphor
