/*
 * Checks PNG writing in memory and to disk by decoding the result with libpng and comparing it
 * with the picture that went in. The first test also looks at fixed byte positions of the header
 * to see which colour type was chosen. The second checks that a failed write reports false and
 * leaves an earlier file as it was.
 */
#include "image/png_file_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>

#include "support/process.h"

namespace glyphor {
namespace {

// Reads a PNG back through libpng as RGB, independent of the writer's own choices.
Raster decodePng(const std::vector<std::uint8_t>& file) {
    // libpng's simplified interface requires the struct to be zeroed and its version set before
    // the first call.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
        // An empty raster stands for failure; the pictures compared have pixels, so it cannot pass
        // as equal.
        return {};
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        return {};
    }
    Raster image(static_cast<int>(png.width), static_cast<int>(png.height));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * image.width() + x) * 3];
            image.setPixel(x, y, makePixel(p[0], p[1], p[2]));
        }
    }
    return image;
}

TEST(PngFileWriterTest, RoundTripsAndPicksGreyOrRgb) {
    struct Case {
        RasterPixel a, b;
        int colourType;  // IHDR: 0 grey, 2 RGB
    };
    const Case cases[] = {
        {makePixel(0, 0, 0), makePixel(255, 255, 255), 0},
        {makePixel(0x80, 0x80, 0x80), makePixel(0x10, 0x10, 0x10), 0},
        {makePixel(0, 0, 0x80), makePixel(255, 255, 255), 2},
        {makePixel(0x12, 0x34, 0x56), makePixel(0xFE, 0xDC, 0xBA), 2},
    };
    for (const Case& c : cases) {
        Raster image(7, 5, c.b);  // odd sizes: no row padding may leak in
        // A diagonal makes the rows differ, and the last column shows a shifted or dropped row
        // end.
        for (int i = 0; i < 5; ++i) {
            image.setPixel(i, i, c.a);
            image.setPixel(6, i, c.a);
        }
        const std::vector<std::uint8_t> file = encodePngFile(image);
        // The signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, together 33.
        // Stopping here keeps the reads at 24 and 25 inside the file.
        ASSERT_GT(file.size(), 33u);
        EXPECT_EQ(std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ(file[24], 8) << "bit depth";
        EXPECT_EQ(file[25], c.colourType);
        EXPECT_EQ(decodePng(file), image) << std::hex << c.a << " " << c.b;
    }
    EXPECT_TRUE(encodePngFile(Raster()).empty());
}

TEST(PngFileWriterTest, WritesTheFileOrLeavesTheTarget) {
    test::TempDir dir;
    const Raster image(3, 3, makePixel(1, 2, 3));
    const std::string path = dir.file("a.png");
    ASSERT_TRUE(writePngFile(path, image));
    const std::string bytes = test::readFileBytes(path);
    EXPECT_EQ(decodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), image);

    // An empty picture fails on a path that already holds a file, whose bytes must survive.
    EXPECT_FALSE(writePngFile(path, Raster()));
    EXPECT_EQ(test::readFileBytes(path), bytes);
    EXPECT_FALSE(writePngFile(dir.file("no/such/folder.png"), image));
}

}  // namespace
}  // namespace glyphor
