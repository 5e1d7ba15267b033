#include <gtest/gtest.h>

#include "decoder/glyphor_image.h"

namespace glyphor {
namespace {

GlyphorImage binarised(Raster picture) {
    GlyphorImage image(std::move(picture));
    image.makeBinary();
    return image;
}

TEST(BinarisationTest, FractionBitsFollowTheLargerSide) {
    struct Case {
        int width, height, fractionBits;
    } cases[] = {{200, 200, 23}, {255, 10, 23},   {10, 256, 22},    {300, 300, 22},
                 {640, 480, 21}, {1279, 100, 21}, {1280, 1024, 20}, {2560, 4, 19},
                 {4351, 4, 19},  {4352, 4, 18},   {6656, 4, 17}};
    for (const Case& c : cases) {
        EXPECT_EQ(binarised(Raster(c.width, c.height)).fractionBits, c.fractionBits)
            << c.width << "x" << c.height;
    }
}

TEST(BinarisationTest, GreyLevelAgainstTheAreaMiddle) {
    // One colour against black in an area: dark when below (0 + grey) / 2, which needs the
    // weighted grey level of the colour.
    struct Case {
        RasterPixel colour;
        int grey;
    } cases[] = {{makePixel(255, 255, 255), 255},
                 {makePixel(255, 0, 0), 76},
                 {makePixel(0, 255, 0), 150},
                 {makePixel(0, 0, 255), 28}};
    for (const Case& c : cases) {
        // A 4 x 4 picture: every area is one pixel, so each threshold is its own grey level
        // and every pixel is light.
        GlyphorImage flat = binarised(Raster(4, 4, c.colour));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(flat.binaryPixels.at(x, y), 0);
            }
        }
        // An 8 x 4 picture has areas of 2 x 1. Beside a grey two levels lighter the colour
        // is dark only when its level is at most c.grey; beside one two levels darker the
        // grey is dark only when the colour's level is at least c.grey.
        for (int offset : {2, -2}) {
            const int level = c.grey + offset;
            if (level > 255) {
                continue;
            }
            Raster r(8, 4, makePixel(255, 255, 255));
            r.setPixel(0, 0, c.colour);
            r.setPixel(1, 0, makePixel(level, level, level));
            GlyphorImage pair = binarised(std::move(r));
            EXPECT_EQ(pair.binaryPixels.at(0, 0), offset > 0 ? 1 : 0) << c.grey << offset;
            EXPECT_EQ(pair.binaryPixels.at(1, 0), offset > 0 ? 0 : 1) << c.grey << offset;
        }
    }
}

TEST(BinarisationTest, ThresholdEqualToGreyIsLight) {
    // Area of the levels 0, 127 and 255: threshold 127; black dark, 127 and white light.
    Raster r(8, 8, makePixel(255, 255, 255));
    r.setPixel(0, 0, 0);
    r.setPixel(1, 0, makePixel(127, 127, 127));
    GlyphorImage image = binarised(std::move(r));
    EXPECT_EQ(image.binaryPixels.at(0, 0), 1);
    EXPECT_EQ(image.binaryPixels.at(1, 0), 0);
    EXPECT_EQ(image.binaryPixels.at(1, 1), 0);
}

TEST(BinarisationTest, EachAreaHasItsOwnThreshold) {
    // Left half dim (levels 20 and 60), right half bright (180 and 240): a global middle
    // would make the whole left half dark and the whole right half light.
    Raster r(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool darkModule = (x + y) % 2 == 0;
            const int level = x < 8 ? (darkModule ? 20 : 60) : (darkModule ? 180 : 240);
            r.setPixel(x, y, makePixel(level, level, level));
        }
    }
    GlyphorImage image = binarised(std::move(r));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(image.binaryPixels.at(x, y), (x + y) % 2 == 0 ? 1 : 0) << x << "," << y;
        }
    }
}

TEST(BinarisationTest, PixelsOutsideTheAreasTakeTheNearestThreshold) {
    // 10 x 10: areas of 2 x 2 cover columns and rows 0 to 7. A black pixel in area (3, 3)
    // sets its threshold to 127; rows and columns 8 and 9 follow that threshold.
    Raster r(10, 10, makePixel(255, 255, 255));
    r.setPixel(7, 7, 0);
    r.setPixel(9, 9, makePixel(100, 100, 100));
    r.setPixel(8, 0, makePixel(100, 100, 100));  // area (3, 0) is all white: threshold 255
    GlyphorImage image = binarised(std::move(r));
    EXPECT_EQ(image.binaryPixels.at(7, 7), 1);
    EXPECT_EQ(image.binaryPixels.at(9, 9), 1);
    EXPECT_EQ(image.binaryPixels.at(8, 0), 1);
    EXPECT_EQ(image.binaryPixels.at(9, 8), 0);
}

TEST(BinarisationTest, TinyPicturesAreAllLight) {
    for (auto [w, h] : {std::pair{3, 100}, std::pair{100, 3}, std::pair{1, 1}}) {
        Raster r(w, h, 0);
        GlyphorImage image = binarised(std::move(r));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(image.binaryPixels.at(x, y), 0);
            }
        }
    }
}

}  // namespace
}  // namespace glyphor
