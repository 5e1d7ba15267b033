/*
 * Checks how a picture is turned into modules in two steps: buildSamplingGrid lays column and row
 * lines from the finder and alignment centres, and sampleModules reads the binary pixel where each
 * pair of lines crosses. The grid is split into areas that share their boundary lines, and both
 * steps meet in the image's samplingGrid. Some tests run the real geometry, while others write the
 * lines by hand to test the reading alone. The image needs makeBinary before its pixels are set or
 * sampled, and the alignment needs its logical centres before any located ones.
 */
#include "decoder/sampling_grid.h"

#include <gtest/gtest.h>

#include "symbology/decode_error.h"
#include "decoder/glyphor_image.h"

namespace glyphor {
namespace {

// The value 1.0 in fixed point with 23 fraction bits. It must agree with the fractionBits of the
// image, the finder and the alignment.
constexpr int kOne = 1 << 23;

// The unrotated version-1 example of 10-pixel modules in a 250 x 250 picture, with the
// located fourth corner (165, 166).
struct VersionOneExample {
    GlyphorImage image{Raster(250, 250)};
    FinderPattern finder;
    AlignmentPattern alignment;

    // The alignment holds pointers to this object's own finder and pixels, so a copy of the
    // example would still point into the original.
    VersionOneExample() {
        image.makeBinary();
        finder.version = 1;
        finder.fractionBits = 23;
        finder.cosine = kOne;
        finder.moduleWidths = {10 * kOne, 10 * kOne, 10 * kOne};
        // A finder centre is the middle of module 3, so module 0 lies at 55 - 30 = 25 and module
        // 20 at 225. The centres are 14 modules, or 140 pixels, apart.
        finder.centres = {{55, 55}, {195, 55}, {55, 195}};
        alignment.fractionBits = 23;
        alignment.binaryPixels = &image.binaryPixels;
        alignment.width = 250;
        alignment.height = 250;
        alignment.finderPattern = &finder;
        alignment.buildLogicalCentres();
        alignment.findCentres();
    }
};

TEST(SamplingGridTest, VersionOneWorkedExample) {
    VersionOneExample ex;
    ASSERT_EQ(ex.image.fractionBits, 23);
    // The fourth corner would ideally be at 25 + 14 * 10 = 165 in both directions. It was located
    // one pixel lower, which is what makes the right edge differ from the left one.
    ASSERT_EQ(ex.alignment.centre(1, 1), (Point{165, 166}));
    ex.image.buildSamplingGrid(ex.finder, ex.alignment);
    const SamplingGrid& grid = ex.image.samplingGrid;
    ASSERT_EQ(grid.areaCount, 1);
    const GridArea& area = grid.area(0, 0);
    ASSERT_EQ(area.columnCount, 21);
    ASSERT_EQ(area.rowCount, 21);
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(grid.columnLine(0, 0, i), Line(25 + 10 * i, 25, 25 + 10 * i, 225)) << i;
        // The right edge runs to (225, 226), but 20 steps of its pitch come to 200 pixels.
        EXPECT_EQ(grid.rowLine(0, 0, i), Line(25, 25 + 10 * i, 225, 25 + 10 * i)) << i;
    }
    // The pitch is 10.05 pixels, cut to 84305510 in fixed point. Twenty such steps come to 8 less
    // than 201 << 23, so dropping the fraction gives 200 and not 201.
    EXPECT_EQ(ex.image.edgePitch({225, 25}, {225, 226}, 20), static_cast<int>((201LL << 23) / 20));
}

TEST(SamplingGridTest, VersionOneReadsEveryModuleAtItsCrossing) {
    VersionOneExample ex;
    ex.image.buildSamplingGrid(ex.finder, ex.alignment);
    // Every pixel dark except the crossing points, which carry a pattern.
    const auto expected = [](int u, int v) { return (u * 7 + v * 3) % 5 == 0 ? 1 : 0; };
    // With all other pixels dark, a reading even one pixel off its crossing returns 1. The pattern
    // is 1 only where u and v leave the same remainder by 5, so such a slip shows at all the other
    // modules.
    for (int y = 0; y < 250; ++y) {
        for (int x = 0; x < 250; ++x) {
            ex.image.binaryPixels.set(x, y, 1);
        }
    }
    for (int u = 0; u < 21; ++u) {
        for (int v = 0; v < 21; ++v) {
            ex.image.binaryPixels.set(25 + 10 * u, 25 + 10 * v, expected(u, v));
        }
    }
    ex.image.sampleModules();
    ASSERT_EQ(ex.image.moduleGridSide, 21);
    for (int u = 0; u < 21; ++u) {
        for (int v = 0; v < 21; ++v) {
            EXPECT_EQ(ex.image.module(u, v), expected(u, v)) << u << "," << v;
        }
    }
}

TEST(SamplingGridTest, AreaCountsFollowTheBoundaries) {
    // Neighbouring areas both count their common line, so the counts add up to more than the side:
    // 23 + 23 - 1 = 45 for version 7, and 31 + 4 * 29 + 35 - 5 = 177 for version 40.
    struct Case {
        int version;
        std::vector<int> lines;  // per area column (and row)
    } cases[] = {{1, {21}}, {6, {41}}, {7, {23, 23}}, {40, {31, 29, 29, 29, 29, 35}}};
    for (const Case& c : cases) {
        // Only the geometry is tested here and no pixel is sampled, so a picture of one pixel is
        // enough.
        GlyphorImage image(Raster(1, 1));
        image.fractionBits = 20;  // as for a picture of 1280 to 2559 pixels
        FinderPattern f;
        f.version = c.version;
        f.fractionBits = image.fractionBits;
        f.cosine = 1 << image.fractionBits;
        f.moduleWidths = {10 << image.fractionBits, 0, 0};
        // The finder centres are side - 7 modules apart, at 10 pixels each: 140 for version 1,
        // 1700 for version 40.
        const int far = 10 * (17 + 4 * c.version - 7);
        f.centres = {{100, 100}, {100 + far, 100}, {100, 100 + far}};
        AlignmentPattern a;
        a.finderPattern = &f;
        a.buildLogicalCentres();
        // Put every located centre on its ideal spot instead of searching.
        a.centreCount = a.logicalCount;
        a.centres.clear();
        // With the finder centre, module 3, at 100, module 0 lies at 70 and module m at 70 + 10 *
        // m.
        for (const Point& p : a.logicalCentres) {
            a.centres.push_back({70 + 10 * p.x, 70 + 10 * p.y});
        }
        image.buildSamplingGrid(f, a);
        const int n = static_cast<int>(c.lines.size());
        ASSERT_EQ(image.samplingGrid.areaCount, n) << c.version;
        int offset = 0;
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(image.samplingGrid.area(k, 0).columnCount, c.lines[k]) << c.version;
            EXPECT_EQ(image.samplingGrid.area(0, k).rowCount, c.lines[k]) << c.version;
            // Each area's first column line lies on its first module column.
            EXPECT_EQ(image.samplingGrid.columnLine(k, 0, 0).x1, 70 + 10 * offset) << c.version;
            // One less than the count, because the next area starts on this area's last line. For
            // version 7 the offsets are 0, 22 and finally 44.
            offset += c.lines[k] - 1;
        }
        EXPECT_EQ(offset + 1, 17 + 4 * c.version);
    }
}

// A 2 x 2 grid over a version-7 layout whose two areas put their lines one pixel apart:
// module m of area column 0 at x = 2m, of area column 1 at x = 2m + 1 (rows likewise).
void twoByTwoGrid(GlyphorImage& image) {
    SamplingGrid& grid = image.samplingGrid;
    grid.init(2);
    const int bounds[3] = {0, 22, 44};
    for (int ax = 0; ax < 2; ++ax) {
        for (int ay = 0; ay < 2; ++ay) {
            GridArea& area = grid.area(ax, ay);
            area.allocate(23, 23);
            for (int i = 0; i < 23; ++i) {
                // Module 22 belongs to both area columns, at x = 44 in the first and x = 45 in the
                // second. An even coordinate therefore means area 0 and an odd one area 1. The
                // largest, 89, still lies inside the 100-pixel picture.
                const int x = 2 * (bounds[ax] + i) + ax;
                area.columnLines[i] = Line(x, 0, x, 99);
            }
            for (int j = 0; j < 23; ++j) {
                const int y = 2 * (bounds[ay] + j) + ay;
                area.rowLines[j] = Line(0, y, 99, y);
            }
        }
    }
}

TEST(SamplingGridTest, SharedModulesKeepTheLastWrite) {
    // The pixel functions turn the parity of a coordinate into the value read, so the module tells
    // which area wrote it last. For the corner cases the value is 1 only if both area indices are
    // 1: module (22, 22) ends with that area's write, while row 21 belongs to the upper areas
    // alone and stays 0.
    struct Case {
        const char* name;
        int (*pixel)(int x, int y);
        int u, v, value;
    } cases[] = {
        {"shared column", [](int x, int) { return x % 2; }, 22, 5, 1},
        {"left of it", [](int x, int) { return x % 2; }, 21, 5, 0},
        {"shared row", [](int, int y) { return y % 2; }, 5, 22, 1},
        {"shared corner", [](int x, int y) { return x % 2 & y % 2; }, 22, 22, 1},
        {"corner row", [](int x, int y) { return x % 2 & y % 2; }, 22, 21, 0},
    };
    for (const Case& c : cases) {
        GlyphorImage image(Raster(100, 100));
        image.makeBinary();
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                image.binaryPixels.set(x, y, static_cast<std::uint8_t>(c.pixel(x, y)));
            }
        }
        twoByTwoGrid(image);
        image.sampleModules();
        ASSERT_EQ(image.moduleGridSide, 45);
        EXPECT_EQ(image.module(c.u, c.v), c.value) << c.name;
    }
}

TEST(SamplingGridTest, CrossingsOutsideThePictureOrParallelLinesFail) {
    // A null message means that sampling must succeed, as with the crossing at (50, 99) on the
    // last pixel row. The nearly parallel pair has slopes 98/99 and 97/99 and meets at (198, 196).
    // A line whose two ends coincide has no direction, so it counts as not crossing.
    struct Case {
        Line column, row;
        const char* message;
    } cases[] = {
        {Line(50, 0, 50, 99), Line(0, 99, 99, 99), nullptr},
        {Line(-1, 0, -1, 99), Line(0, 50, 99, 50), "Sampling grid pointed out of image"},
        {Line(50, 0, 50, 99), Line(0, -3, 99, -3), "Sampling grid pointed out of image"},
        {Line(100, 0, 100, 99), Line(0, 50, 99, 50), "Sampling grid pointed out of image"},
        {Line(50, 0, 50, 99), Line(0, 100, 99, 100), "Sampling grid pointed out of image"},
        // Nearly parallel: both segments inside, their crossing far outside.
        {Line(0, 0, 99, 98), Line(0, 2, 99, 99), "Sampling grid pointed out of image"},
        {Line(50, 0, 50, 99), Line(20, 0, 20, 99), "Sampling grid lines do not cross"},
        {Line(50, 50, 50, 50), Line(0, 50, 99, 50), "Sampling grid lines do not cross"},
    };
    for (const Case& c : cases) {
        GlyphorImage image(Raster(100, 100));
        image.makeBinary();
        image.samplingGrid.init(1);
        GridArea& area = image.samplingGrid.area(0, 0);
        area.allocate(21, 21);
        for (int k = 0; k < 21; ++k) {
            area.columnLines[k] = Line(2 + k, 0, 2 + k, 99);
            area.rowLines[k] = Line(0, 2 + k, 99, 2 + k);
        }
        // The other 20 lines each way cross inside the picture, so a failure can only come from
        // the last column or row line.
        area.columnLines[20] = c.column;
        area.rowLines[20] = c.row;
        std::string outcome = "ok";
        try {
            image.sampleModules();
        } catch (const DecodeError& e) {
            outcome = e.what();
        }
        EXPECT_EQ(outcome, c.message ? c.message : "ok")
            << c.column.x1 << "," << c.column.y1 << " " << c.row.x1 << "," << c.row.y1;
    }
}

}  // namespace
}  // namespace glyphor
