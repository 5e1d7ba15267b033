/*
 * Reads rendered symbols back into rows of 0 and 1, 1 being dark, from SVG path text or from
 * coloured terminal lines, and draws such grids as rasters. The two readers are strict: unexpected
 * input is reported as a test failure at the spot, and they return what they have so far, so a
 * caller may get an empty or partly filled grid.
 */
#include "support/module_grid.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace glyphor::test {

ModuleGrid readSvgModules(const std::string& svg) {
    std::smatch m;
    const std::regex viewBox("viewBox=\"0 0 (\\d+) (\\d+)\"");
    // Only the short head goes through std::regex, which recurses per character.
    const std::string head = svg.substr(0, 512);
    // The whole viewBox must lie within the first 512 characters.
    if (!std::regex_search(head, m, viewBox)) {
        ADD_FAILURE() << "no viewBox";
        return {};
    }
    const int totalWidth = std::stoi(m[1]);
    const int totalHeight = std::stoi(m[2]);
    ModuleGrid grid(totalHeight, std::vector<int>(totalWidth, 0));
    // The leading space keeps an attribute such as id=" from matching.
    const std::string open = " d=\"";
    const std::size_t start = svg.find(open);
    // A missing start is passed on as npos, so the one check below covers both a missing path and
    // an unclosed one.
    const std::size_t end = start == std::string::npos ? start : svg.find('"', start + open.size());
    if (end == std::string::npos) {
        ADD_FAILURE() << "no path";
        return grid;
    }
    const std::string d = svg.substr(start + open.size(), end - start - open.size());
    // A run is a rectangle one module high: M4 2h3v1h-3z darkens x 4 to 6 in row 2.
    const std::regex run(R"(M(\d+) (\d+)h(\d+)v1h-(\d+)z ?)");
    std::size_t consumed = 0;
    for (auto it = std::sregex_iterator(d.begin(), d.end(), run); it != std::sregex_iterator();
         ++it) {
        const std::smatch& r = *it;
        // The iterator silently skips text that doesn't match, so each run must begin where the
        // last one ended.
        EXPECT_EQ(static_cast<std::size_t>(r.position()), consumed) << "stray text in path";
        consumed = r.position() + r.length();
        const int x = std::stoi(r[1]), y = std::stoi(r[2]), w = std::stoi(r[3]);
        // The way back must be as long as the way out, or the shape isn't a rectangle.
        EXPECT_EQ(r[3], r[4]);
        for (int i = 0; i < w; ++i) {
            if (y >= totalHeight || x + i >= totalWidth) {
                ADD_FAILURE() << "run outside the viewBox at " << x + i << "," << y;
                return grid;
            }
            // A module may be drawn only once.
            EXPECT_EQ(grid[y][x + i], 0) << "overlap at " << x + i << "," << y;
            grid[y][x + i] = 1;
        }
    }
    // Catches text left after the last run, or a path where no run matched.
    EXPECT_EQ(consumed, d.size());
    return grid;
}

ModuleGrid readTerminalModules(const std::string& text) {
    const std::string start = "\x1b[97;40m", end = "\x1b[0m";
    // Each glyph gives its upper and lower module. The escape sets white on black, so the drawn
    // part is light and the blank part dark: a space is two dark modules.
    static const std::pair<std::string, std::pair<int, int>> kGlyphs[] = {
        {"\u2588", {0, 0}}, {"\u2580", {0, 1}}, {"\u2584", {1, 0}}, {" ", {1, 1}}};
    ModuleGrid rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The length test keeps the two escapes from overlapping and the subtraction below from
        // wrapping round.
        if (line.rfind(start, 0) != 0 || line.size() < start.size() + end.size() ||
            line.compare(line.size() - end.size(), end.size(), end) != 0) {
            ADD_FAILURE() << "line without its colour escapes";
            return rows;
        }
        const std::string cells =
            line.substr(start.size(), line.size() - start.size() - end.size());
        std::vector<int> upper, lower;
        for (std::size_t i = 0; i < cells.size();) {
            bool matched = false;
            for (const auto& [glyph, dark] : kGlyphs) {
                if (cells.compare(i, glyph.size(), glyph) == 0) {
                    upper.push_back(dark.first);
                    lower.push_back(dark.second);
                    // Block glyphs take three bytes in UTF-8 and the space one, so the step
                    // depends on the glyph.
                    i += glyph.size();
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                ADD_FAILURE() << "unexpected byte at " << i;
                return rows;
            }
        }
        // Each line gives two rows, so the count is always even, and a symbol of odd height comes
        // with one extra row.
        rows.push_back(upper);
        rows.push_back(lower);
    }
    return rows;
}

Raster rasterFromModules(const ModuleGrid& grid, int scale) {
    const int h = static_cast<int>(grid.size());
    const int w = h == 0 ? 0 : static_cast<int>(grid[0].size());
    Raster image(w * scale, h * scale, makePixel(255, 255, 255));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < static_cast<int>(grid[y].size()); ++x) {
            if (grid[y][x]) {
                // At scale 4, module (2, 1) covers x 8 to 11 and y 4 to 7; light modules keep the
                // white background.
                image.fillRect(x * scale, y * scale, scale, scale, 0);
            }
        }
    }
    return image;
}

}  // namespace glyphor::test
