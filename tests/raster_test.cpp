/*
 * Exercises the pixel grid: colour packing, clipping at the edges, scaling and copying. The
 * rasters hold small whole numbers instead of real colours, so a wrong pixel is easy to trace.
 */
#include "image/raster.h"

#include <gtest/gtest.h>

namespace glyphor {
namespace {

TEST(RasterTest, ColourConversionsSwapRedAndBlue) {
    EXPECT_EQ(pixelFromColorRef(0x00112233u), 0x00332211u);
    EXPECT_EQ(colorRefFromPixel(0x00332211u), 0x00112233u);
    EXPECT_EQ(makePixel(0x33, 0x22, 0x11), 0x00332211u);
}

TEST(RasterTest, OutOfRangeAccessIsClipped) {
    Raster r(3, 2, 7);
    r.setPixel(-1, 0, 1);
    r.setPixel(3, 0, 1);
    r.setPixel(0, 2, 1);
    EXPECT_EQ(r.pixel(-1, 0), 0u);
    EXPECT_EQ(r.pixel(2, 1), 7u);
    r.fillRect(-5, -5, 100, 100, 9);
    for (RasterPixel p : r.pixels()) {
        EXPECT_EQ(p, 9u);
    }
}

TEST(RasterTest, StretchByWholeFactorMakesBlocks) {
    Raster src(2, 2);
    src.setPixel(0, 0, 1);
    src.setPixel(1, 0, 2);
    src.setPixel(0, 1, 3);
    src.setPixel(1, 1, 4);
    Raster dst(6, 6);
    dst.stretchFrom(src, 0, 0, 6, 6, 0, 0, 2, 2);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Two source pixels stretched over six give blocks of three: columns 0 to 2 show
            // source column 0, columns 3 to 5 source column 1.
            EXPECT_EQ(dst.pixel(x, y), src.pixel(x / 3, y / 3)) << x << "," << y;
        }
    }
}

TEST(RasterTest, CopyClipsAgainstBothRasters) {
    Raster src(4, 4, 5);
    Raster dst(3, 3, 1);
    dst.copyFrom(src, 1, 1, 10, 10, 0, 0);
    EXPECT_EQ(dst.pixel(0, 0), 1u);
    EXPECT_EQ(dst.pixel(1, 1), 5u);
    EXPECT_EQ(dst.pixel(2, 2), 5u);
    // The copy spans destination columns -2 to 0, so only column 0 is written.
    dst.copyFrom(src, -2, 0, 3, 1, 0, 0);
    EXPECT_EQ(dst.pixel(0, 0), 5u);
}

}  // namespace
}  // namespace glyphor
