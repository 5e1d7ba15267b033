#include "image/terminal_renderer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace glyphor {
namespace {

// Turns the rendering back into light (1) and dark (0) cells, two rows per line.
std::vector<std::vector<int>> readBack(const std::string& text, int total) {
    const std::string start = "\x1b[97;40m", end = "\x1b[0m";
    std::vector<std::vector<int>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.rfind(start, 0), 0u);
        EXPECT_EQ(line.substr(line.size() - end.size()), end);
        const std::string cells =
            line.substr(start.size(), line.size() - start.size() - end.size());
        std::vector<int> upper, lower;
        for (std::size_t i = 0; i < cells.size();) {
            static const std::pair<std::string, std::pair<int, int>> glyphs[] = {
                {"\u2588", {1, 1}}, {"\u2580", {1, 0}}, {"\u2584", {0, 1}}, {" ", {0, 0}}};
            bool matched = false;
            for (const auto& [glyph, halves] : glyphs) {
                if (cells.compare(i, glyph.size(), glyph) == 0) {
                    upper.push_back(halves.first);
                    lower.push_back(halves.second);
                    i += glyph.size();
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                ADD_FAILURE() << "unexpected byte at " << i;
                break;
            }
        }
        EXPECT_EQ(upper.size(), static_cast<std::size_t>(total));
        rows.push_back(upper);
        rows.push_back(lower);
    }
    return rows;
}

TEST(TerminalRendererTest, TwoModuleRowsPerLineWithTheQuietZone) {
    for (int n : {21, 25, 177}) {
        ModuleMatrix m{};
        for (int x = 0; x < n; ++x) {
            for (int y = 0; y < n; ++y) {
                m[moduleIndex(x, y)] = (x * 7 + y * 3 + x * y) % 4 == 0;
            }
        }
        const int total = n + 8;
        const std::string text = renderSymbolForTerminal(m, n);
        const auto rows = readBack(text, total);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(total + 1));  // odd: half a row extra
        for (int y = 0; y <= total; ++y) {
            for (int x = 0; x < total; ++x) {
                const bool inside = x >= 4 && y >= 4 && x < n + 4 && y < n + 4;
                const int light = inside ? m[moduleIndex(x - 4, y - 4)] == 0 : 1;
                ASSERT_EQ(rows[y][x], light) << "n=" << n << " " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(renderSymbolForTerminal(ModuleMatrix{}, 0).empty());
    EXPECT_TRUE(renderSymbolForTerminal(ModuleMatrix{}, 178).empty());
}

}  // namespace
}  // namespace glyphor
