/*
 * Checks that greyOfView yields the same grey levels from a view of raw bytes as GreyImage yields
 * from a Raster with the same pixels. pictureIn writes one picture into both forms, and
 * expectSameLevels compares the two results, for the whole picture and for a crop of it. Two
 * further tests fix that grey bytes are read in place rather than copied, and that a malformed
 * view ends in an Error with a given kind and message.
 */
#include "api/image_view_grey.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glyphor/error.h"
#include "image/grey_image.h"
#include "image/raster.h"

namespace glyphor {
namespace {

constexpr int kWidth = 7;
constexpr int kHeight = 5;
constexpr int kPadding = 5;  // bytes after each row, filled with what no pixel holds

// A small picture of distinct colours, some partly transparent.
std::uint8_t channel(int x, int y, int c) {
    // The sum wraps at 256: channel(6, 4, 2) is 222 + 364 + 106 = 692, which gives 180. The three
    // factors differ, so mixed-up columns, rows or channels change the value.
    return static_cast<std::uint8_t>((x * 37 + y * 91 + c * 53) % 256);
}

// The picture in `format` with padded rows, and the same pixels as a Raster, which the file
// readers hand over: every format must give the levels the Raster does.
struct Picture {
    std::vector<std::uint8_t> bytes;
    // Points into bytes, so it holds only while that buffer lives. Moving a Picture keeps the
    // buffer; a copy's view would still point into the source's bytes.
    ImageView view;
    Raster raster{kWidth, kHeight};
};

Picture pictureIn(PixelFormat format) {
    const int n = bytesPerPixel(format);
    const int stride = kWidth * n + kPadding;
    Picture p;
    p.bytes.assign(static_cast<std::size_t>(stride) * kHeight, 0xA5);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t r = channel(x, y, 0), g = channel(x, y, 1), b = channel(x, y, 2);
            // Column 3 alone is partly transparent, and only the four-byte formats store this
            // value.
            const std::uint8_t a = static_cast<std::uint8_t>(x == 3 ? 128 : 255);
            // For Rgb the stride is 7 * 3 + 5 = 26, so pixel (2, 1) starts at byte 26 + 6 = 32.
            std::uint8_t* out = &p.bytes[static_cast<std::size_t>(y) * stride + x * n];
            switch (format) {
                case PixelFormat::Grey:
                    out[0] = r;
                    p.raster.setPixel(x, y, makePixel(r, r, r));
                    // Goes on to the next x, past the shared setPixel below, which would put the
                    // three-channel colour over the grey one.
                    continue;
                case PixelFormat::Rgb:
                    out[0] = r, out[1] = g, out[2] = b;
                    break;
                case PixelFormat::Bgr:
                    out[0] = b, out[1] = g, out[2] = r;
                    break;
                case PixelFormat::Rgba:
                    out[0] = r, out[1] = g, out[2] = b, out[3] = a;
                    break;
                case PixelFormat::Bgra:
                    out[0] = b, out[1] = g, out[2] = r, out[3] = a;
                    break;
            }
            // The Raster gets its channels as r, g, b whatever their order in the bytes, with
            // alpha already blended over white.
            p.raster.setPixel(x, y, n == 4 ? makePixelOverWhite(r, g, b, a) : makePixel(r, g, b));
        }
    }
    p.view = ImageView(p.bytes.data(), kWidth, kHeight, format, stride);
    return p;
}

// Pixel (x, y) of got must equal (x + left, y + top) of want. The loops run over got's size, so an
// empty got passes unnoticed; check the dimensions first.
void expectSameLevels(const GreyImage& got, const GreyImage& want, int left, int top) {
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            ASSERT_EQ(got.at(x, y), want.at(x + left, y + top)) << x << ", " << y;
            ASSERT_EQ(got.row(y)[x], got.at(x, y));
        }
    }
}

TEST(ImageViewGreyTest, EveryFormatWithPaddedRowsGivesTheRastersLevels) {
    for (const PixelFormat format : {PixelFormat::Grey, PixelFormat::Rgb, PixelFormat::Bgr,
                                     PixelFormat::Rgba, PixelFormat::Bgra}) {
        SCOPED_TRACE(static_cast<int>(format));
        const Picture p = pictureIn(format);
        const GreyImage grey = greyOfView(p.view);
        ASSERT_EQ(grey.width(), kWidth);
        ASSERT_EQ(grey.height(), kHeight);
        expectSameLevels(grey, GreyImage(p.raster), 0, 0);
        // A copy of the levels stands on its own.
        const GreyImage copy = grey;
        expectSameLevels(copy, GreyImage(p.raster), 0, 0);

        // Columns 2 to 5 and rows 1 to 3: the crop takes in the transparent column, and its rows
        // still lie a full picture's stride apart.
        const GreyImage part = greyOfView(p.view.cropped(2, 1, 4, 3));
        ASSERT_EQ(part.width(), 4);
        ASSERT_EQ(part.height(), 3);
        expectSameLevels(part, GreyImage(p.raster), 2, 1);
    }
}

// Equal addresses, not just equal levels, show that no copy was made, so p must outlive the grey
// images.
TEST(ImageViewGreyTest, GreyIsReadWhereItLies) {
    const Picture p = pictureIn(PixelFormat::Grey);
    const GreyImage grey = greyOfView(p.view);
    for (int y = 0; y < kHeight; ++y) {
        EXPECT_EQ(grey.row(y), p.bytes.data() + y * p.view.rowStride());
    }
    const GreyImage part = greyOfView(p.view.cropped(1, 2, 3, 3));
    // With a stride of 12, the crop's first pixel is byte 2 * 12 + 1 = 25.
    EXPECT_EQ(part.row(0), p.bytes.data() + 2 * p.view.rowStride() + 1);
}

TEST(ImageViewGreyTest, BadViewsAreRefusedBeforeAnyPixelIsRead) {
    const std::uint8_t pixel[4] = {};
    struct Case {
        ImageView view;
        ErrorKind kind;
        const char* message;
    };
    // These are built outside the try, so ImageView must accept bad values and leave the refusal
    // to greyOfView. The last message assumes a 64-bit ptrdiff_t.
    const Case cases[] = {
        {ImageView(nullptr, 4, 4, PixelFormat::Grey), ErrorKind::Usage,
         "the picture has no pixels"},
        {ImageView(pixel, 0, 4, PixelFormat::Grey), ErrorKind::Usage, "the picture has no pixels"},
        {ImageView(pixel, 4, -1, PixelFormat::Rgb), ErrorKind::Usage, "the picture has no pixels"},
        {ImageView(pixel, 4, 4, static_cast<PixelFormat>(9)), ErrorKind::Usage,
         "the pixel format is none of grey, RGB, BGR, RGBA and BGRA"},
        {ImageView(pixel, 4, 4, PixelFormat::Bgra, 15), ErrorKind::Usage,
         "the row stride of 15 bytes is shorter than a row of 4 pixels (16 bytes)"},
        {ImageView(pixel, 4, 4, PixelFormat::Grey, -4), ErrorKind::Usage,
         "the row stride of -4 bytes is shorter than a row of 4 pixels (4 bytes)"},
        {ImageView(pixel, 4, 4, PixelFormat::Grey, PTRDIFF_MAX / 2), ErrorKind::Usage,
         "the row stride of 4611686018427387903 bytes is larger than any picture in memory"},
    };
    for (const Case& c : cases) {
        try {
            greyOfView(c.view);
            // Reached only when nothing was thrown; being non-fatal, it lets the remaining cases
            // run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace glyphor
