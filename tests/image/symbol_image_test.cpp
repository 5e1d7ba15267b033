/*
 * Checks the way from a module matrix to the enlarged output picture. buildSymbolImage draws one
 * pixel per module with the quiet zone around, outputSide works out the final side in pixels, and
 * makeOutputImage or scaleSymbolImage enlarges by whole blocks. Loaded pictures are cropped to a
 * square first and then keep their size whatever the module size. Expected pixels are worked out
 * here from the matrix and the coordinates, and a symbol side out of range has to end in an empty
 * raster.
 */
#include "image/symbol_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

namespace glyphor {
namespace {

constexpr ColorRef kRed = 0x000000FFu;  // 0x00BBGGRR
constexpr ColorRef kPaleBlue = 0x00FFEEDDu;

// A matrix of side n whose modules are neither symmetric nor periodic, so that swapped axes or
// flipped rows show.
ModuleMatrix scrambledMatrix(int n) {
    ModuleMatrix m{};
    std::uint32_t state = 12345;
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            // A linear congruential generator in unsigned arithmetic, where overflow wraps by
            // definition, so each run builds the same matrix. The module takes bit 16, since the
            // low bits of such a generator repeat after short periods.
            state = state * 1103515245u + 12345u;
            m[moduleIndex(x, y)] = (state >> 16) & 1;
        }
    }
    // Fixed corners: the top two are dark and the bottom left is light, so a picture flipped top
    // to bottom fails. The checks of pixels (4, 4) and (n + 3, 4) rest on them.
    m[moduleIndex(0, 0)] = 1;
    m[moduleIndex(n - 1, 0)] = 1;
    m[moduleIndex(0, n - 1)] = 0;
    return m;
}

TEST(SymbolImageTest, ModulesSitInsideAFourModuleQuietZone) {
    for (int n : {21, 57, 177}) {
        const ModuleMatrix m = scrambledMatrix(n);
        const Raster image = buildSymbolImage(m, n, kRed, kPaleBlue);
        ASSERT_EQ(image.width(), n + 8);
        ASSERT_EQ(image.height(), n + 8);
        for (int y = 0; y < n + 8; ++y) {
            for (int x = 0; x < n + 8; ++x) {
                const bool inside = x >= 4 && y >= 4 && x < n + 4 && y < n + 4;
                const bool dark = inside && m[moduleIndex(x - 4, y - 4)] != 0;
                ASSERT_EQ(image.pixel(x, y), pixelFromColorRef(dark ? kRed : kPaleBlue))
                    << "n=" << n << " pixel " << x << "," << y;
            }
        }
        EXPECT_EQ(image.pixel(4, 4), pixelFromColorRef(kRed));
        EXPECT_EQ(image.pixel(n + 3, 4), pixelFromColorRef(kRed));
    }
}

// A strip wider than high, as rectangular symbols are: x stays x and y stays y, the quiet zone on
// every side, and scaling keeps the shape.
TEST(SymbolImageTest, WidthAndHeightAreKeptApart) {
    const ModuleMatrix m = scrambledMatrix(43);
    for (const auto& [w, h, quiet] :
         {std::tuple{43, 7, 2}, std::tuple{7, 43, 0}, std::tuple{21, 21, 4}}) {
        const Raster image = buildSymbolImage(m, w, h, kRed, kPaleBlue, quiet);
        ASSERT_EQ(image.width(), w + 2 * quiet);
        ASSERT_EQ(image.height(), h + 2 * quiet);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool inside = x >= quiet && y >= quiet && x < w + quiet && y < h + quiet;
                const bool dark = inside && m[moduleIndex(x - quiet, y - quiet)] != 0;
                ASSERT_EQ(image.pixel(x, y), pixelFromColorRef(dark ? kRed : kPaleBlue))
                    << w << "x" << h << " pixel " << x << "," << y;
            }
        }
        const Raster scaled = scaleSymbolImage(image, 3);
        ASSERT_EQ(scaled.width(), 3 * image.width());
        ASSERT_EQ(scaled.height(), 3 * image.height());
        // The last pixel of the first module's 3 x 3 block: with a quiet zone of 2 it is pixel 8,
        // and 8 / 3 = 2 leads back to image pixel 2.
        EXPECT_EQ(scaled.pixel(3 * quiet + 2, 3 * quiet + 2), image.pixel(quiet, quiet));
    }
    EXPECT_TRUE(buildSymbolImage(m, 43, 0, kRed, kPaleBlue, 4).empty());
    EXPECT_TRUE(buildSymbolImage(m, 178, 7, kRed, kPaleBlue, 4).empty());
    EXPECT_TRUE(scaleSymbolImage(Raster(), 3).empty());
    // The 7 x 7 picture itself is valid, so the empty result comes from the module size one past
    // the limit.
    EXPECT_TRUE(scaleSymbolImage(buildSymbolImage(m, 7, 7, kRed, kPaleBlue, 1), kMaxModuleSize + 1)
                    .empty());
}

TEST(SymbolImageTest, ForegroundEqualToBackgroundHidesTheSymbol) {
    const Raster image = buildSymbolImage(scrambledMatrix(21), 21, kRed, kRed);
    for (RasterPixel p : image.pixels()) {
        ASSERT_EQ(p, pixelFromColorRef(kRed));
    }
}

TEST(SymbolImageTest, SideOutsideTheMatrixGivesNoImage) {
    const ModuleMatrix m{};
    // 1 << 30 is positive and its square overflows int, so the range has to be checked before any
    // area is computed.
    for (int n : {0, -1, 178, 1 << 30}) {
        EXPECT_TRUE(buildSymbolImage(m, n, 0, 0xFFFFFF).empty()) << n;
    }
}

TEST(SymbolImageTest, OutputSide) {
    struct Case {
        int imageSide, moduleSize;
        bool loaded;
        int expected;
    };
    // The module size is held to 1..100: 0 and -5 count as 1, and 101 gives 29 * 100 = 2900. A
    // loaded picture keeps its side whatever the module size. 1 << 30 times 4 does not fit an int
    // and gives 0, as an empty picture does.
    const Case cases[] = {
        {29, 1, false, 29},     {29, 4, false, 116}, {185, 20, false, 3700}, {200, 20, true, 200},
        {200, 1, true, 200},    {29, -5, false, 29}, {29, 0, false, 29},     {29, 100, false, 2900},
        {29, 101, false, 2900}, {0, 4, false, 0},    {1 << 30, 4, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outputSide(c.imageSide, c.moduleSize, c.loaded), c.expected)
            << c.imageSide << " " << c.moduleSize << " " << c.loaded;
    }
}

TEST(SymbolImageTest, OutputImageMakesEveryModuleABlock) {
    struct Case {
        int n, moduleSize, expectedSide;
    };
    for (const Case& c : {Case{21, 1, 29}, Case{21, 4, 116}, Case{177, 20, 3700}}) {
        const Raster image = buildSymbolImage(scrambledMatrix(c.n), c.n, kRed, kPaleBlue);
        const int d = outputSide(image.width(), c.moduleSize, false);
        ASSERT_EQ(d, c.expectedSide);
        const Raster output = makeOutputImage(image, d);
        ASSERT_EQ(output.width(), d);
        ASSERT_EQ(output.height(), d);
        const int k = c.moduleSize;
        for (int y = 0; y < d; ++y) {
            for (int x = 0; x < d; ++x) {
                // Integer division finds the source module: at k = 4, output pixels 16 to 19 read
                // image pixel 4.
                ASSERT_EQ(output.pixel(x, y), image.pixel(x / k, y / k))
                    << "module size " << k << " pixel " << x << "," << y;
            }
        }
        // The quiet zone is 4k pixels wide: the first dark pixel of the top-left finder.
        EXPECT_EQ(output.pixel(4 * k - 1, 4 * k), pixelFromColorRef(kPaleBlue));
        EXPECT_EQ(output.pixel(4 * k, 4 * k), pixelFromColorRef(kRed));
    }
}

TEST(SymbolImageTest, LoadedPictureKeepsItsTopLeftSquareAtAnyModuleSize) {
    for (auto [w, h] : {std::pair{300, 200}, std::pair{200, 300}, std::pair{1, 1}}) {
        Raster picture(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                picture.setPixel(x, y, makePixel(x & 0xFF, y & 0xFF, (x * 7 + y) & 0xFF));
            }
        }
        const Raster image = buildLoadedImage(picture);
        // The crop is as wide as the shorter side: of 300 x 200 columns 200 to 299 fall away, of
        // 200 x 300 the lower 100 rows.
        const int s = std::min(w, h);
        ASSERT_EQ(image.width(), s);
        ASSERT_EQ(image.height(), s);
        for (int moduleSize : {1, 4, 20}) {
            const Raster output = makeOutputImage(image, outputSide(s, moduleSize, true));
            Raster expected(s, s);
            expected.copyFrom(picture, 0, 0, s, s, 0, 0);
            EXPECT_EQ(output, expected) << w << "x" << h << " module size " << moduleSize;
        }
    }
    EXPECT_TRUE(buildLoadedImage(Raster()).empty());
    EXPECT_TRUE(makeOutputImage(Raster(), 10).empty());
}

}  // namespace
}  // namespace glyphor
