/*
 * Checks the SVG text built for a symbol and the file written from it. A patterned matrix goes
 * through buildSymbolSvg, the text is searched for its fixed attributes, and test::readSvgModules
 * turns the drawing back into a grid that is compared module by module with the matrix, shifted by
 * the quiet zone. Bad sizes have to give an empty string, and a refused write has to leave the
 * earlier file as it was.
 */
#include "image/svg_file_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/module_grid.h"
#include "support/process.h"

namespace glyphor {
namespace {

// The formula treats x and y differently, so a drawing with swapped axes does not match; y == 0
// adds one unbroken dark row across the full width.
ModuleMatrix patternMatrix(int n) {
    ModuleMatrix m{};
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            m[moduleIndex(x, y)] = ((x * 3 + y * y) % 5) < 2 || y == 0;
        }
    }
    return m;
}

TEST(SvgFileWriterTest, OnePathDrawsExactlyTheDarkModules) {
    for (int n : {21, 177}) {
        const ModuleMatrix m = patternMatrix(n);
        // Colours are 0x00BBGGRR while SVG wants #RRGGBB: 0x00302010 has to come out as #102030.
        const std::string svg = buildSymbolSvg(m, n, 3, 0x00302010u, 0x00FFEEDDu);
        const int total = n + 8;
        const std::string t = std::to_string(total), px = std::to_string(total * 3);
        EXPECT_THAT(svg, testing::HasSubstr("width=\"" + px + "\" height=\"" + px + "\""));
        EXPECT_THAT(svg, testing::HasSubstr("viewBox=\"0 0 " + t + " " + t + "\""));
        EXPECT_THAT(svg, testing::HasSubstr("shape-rendering=\"crispEdges\""));
        EXPECT_THAT(svg, testing::HasSubstr("<rect width=\"" + t + "\" height=\"" + t +
                                            "\" fill=\"#DDEEFF\"/>"));
        EXPECT_THAT(svg, testing::HasSubstr("<path fill=\"#102030\" d=\""));
        // Five tags whatever the number of dark modules: a path or rect per module would raise the
        // count.
        EXPECT_EQ(std::count(svg.begin(), svg.end(), '<'), 5) << "xml, svg, rect, path, /svg";
        const test::ModuleGrid grid = test::readSvgModules(svg);
        ASSERT_EQ(grid.size(), static_cast<std::size_t>(total));
        for (int y = 0; y < total; ++y) {
            for (int x = 0; x < total; ++x) {
                const bool inside = x >= 4 && y >= 4 && x < n + 4 && y < n + 4;
                ASSERT_EQ(grid[y][x], inside && m[moduleIndex(x - 4, y - 4)]) << x << "," << y;
            }
        }
    }
}

TEST(SvgFileWriterTest, WidthAndHeightAreKeptApart) {
    const ModuleMatrix m = patternMatrix(43);
    // The quiet zone of 1 gives 43 + 2 = 45 by 9 + 2 = 11 units, and two pixels per module make
    // that 90 by 22.
    const std::string svg = buildSymbolSvg(m, 43, 9, 2, 0, 0xFFFFFF, 1);
    EXPECT_THAT(svg, testing::HasSubstr("width=\"90\" height=\"22\" viewBox=\"0 0 45 11\""));
    EXPECT_THAT(svg, testing::HasSubstr("<rect width=\"45\" height=\"11\""));
    const test::ModuleGrid grid = test::readSvgModules(svg);
    ASSERT_EQ(grid.size(), std::size_t{11});
    for (int y = 0; y < 11; ++y) {
        ASSERT_EQ(grid[y].size(), std::size_t{45});
        for (int x = 0; x < 45; ++x) {
            const bool inside = x >= 1 && y >= 1 && x < 44 && y < 10;
            ASSERT_EQ(grid[y][x], inside && m[moduleIndex(x - 1, y - 1)]) << x << "," << y;
        }
    }
    EXPECT_TRUE(buildSymbolSvg(m, 43, 0, 2, 0, 0xFFFFFF, 1).empty());
}

TEST(SvgFileWriterTest, RefusesBadSizesAndWritesThroughATemporary) {
    const ModuleMatrix m = patternMatrix(21);
    EXPECT_TRUE(buildSymbolSvg(m, 0, 4, 0, 0xFFFFFF).empty());
    EXPECT_TRUE(buildSymbolSvg(m, 178, 4, 0, 0xFFFFFF).empty());
    EXPECT_TRUE(buildSymbolSvg(m, 21, 0, 0, 0xFFFFFF).empty());
    test::TempDir dir;
    const std::string path = dir.file("s.svg");
    ASSERT_TRUE(writeSvgFile(path, m, 21, 4, 0, 0xFFFFFF));
    EXPECT_EQ(test::readFileBytes(path), buildSymbolSvg(m, 21, 4, 0, 0xFFFFFF));
    // Module size 0 is refused, and the bytes of the first write must survive it.
    EXPECT_FALSE(writeSvgFile(path, m, 21, 0, 0, 0xFFFFFF));
    EXPECT_EQ(test::readFileBytes(path), buildSymbolSvg(m, 21, 4, 0, 0xFFFFFF));
}

}  // namespace
}  // namespace glyphor
