#include "image/svg_file_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "support/process.h"

namespace glyphor {
namespace {

ModuleMatrix patternMatrix(int n) {
    ModuleMatrix m{};
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            m[moduleIndex(x, y)] = ((x * 3 + y * y) % 5) < 2 || y == 0;
        }
    }
    return m;
}

// Fills a grid from the path's row runs "Mx yhNv1h-Nz", failing on anything else.
std::vector<std::vector<int>> paintPath(const std::string& d, int total) {
    std::vector<std::vector<int>> grid(total, std::vector<int>(total, 0));
    const std::regex run(R"(M(\d+) (\d+)h(\d+)v1h-(\d+)z ?)");
    std::size_t consumed = 0;
    for (auto it = std::sregex_iterator(d.begin(), d.end(), run); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        EXPECT_EQ(static_cast<std::size_t>(m.position()), consumed) << "stray text in path";
        consumed += m.length();
        const int x = std::stoi(m[1]), y = std::stoi(m[2]), w = std::stoi(m[3]);
        EXPECT_EQ(m[3], m[4]);
        for (int i = 0; i < w; ++i) {
            EXPECT_EQ(grid[y][x + i], 0) << "overlap at " << x + i << "," << y;
            grid[y][x + i] = 1;
        }
    }
    EXPECT_EQ(consumed, d.size());
    return grid;
}

TEST(SvgFileWriterTest, OnePathDrawsExactlyTheDarkModules) {
    for (int n : {21, 177}) {
        const ModuleMatrix m = patternMatrix(n);
        const std::string svg = buildSymbolSvg(m, n, 3, 0x00302010u, 0x00FFEEDDu);
        const int total = n + 8;
        const std::string t = std::to_string(total), px = std::to_string(total * 3);
        EXPECT_THAT(svg, testing::HasSubstr("width=\"" + px + "\" height=\"" + px + "\""));
        EXPECT_THAT(svg, testing::HasSubstr("viewBox=\"0 0 " + t + " " + t + "\""));
        EXPECT_THAT(svg, testing::HasSubstr("shape-rendering=\"crispEdges\""));
        EXPECT_THAT(svg, testing::HasSubstr("<rect width=\"" + t + "\" height=\"" + t +
                                            "\" fill=\"#DDEEFF\"/>"));
        // std::regex recurses per character, so the long path is cut out by hand.
        const std::string open = "<path fill=\"#102030\" d=\"";
        const std::size_t start = svg.find(open);
        ASSERT_NE(start, std::string::npos);
        const std::size_t end = svg.find("\"/>", start + open.size());
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(std::count(svg.begin(), svg.end(), '<'), 5) << "xml, svg, rect, path, /svg";
        const std::string d = svg.substr(start + open.size(), end - start - open.size());
        const auto grid = paintPath(d, total);
        for (int y = 0; y < total; ++y) {
            for (int x = 0; x < total; ++x) {
                const bool inside = x >= 4 && y >= 4 && x < n + 4 && y < n + 4;
                ASSERT_EQ(grid[y][x], inside && m[moduleIndex(x - 4, y - 4)]) << x << "," << y;
            }
        }
    }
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
    EXPECT_FALSE(writeSvgFile(path, m, 21, 0, 0, 0xFFFFFF));
    EXPECT_EQ(test::readFileBytes(path), buildSymbolSvg(m, 21, 4, 0, 0xFFFFFF));
}

}  // namespace
}  // namespace glyphor
