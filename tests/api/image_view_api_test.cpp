// Reading from views of pixels in memory, as a program holding camera frames or OpenCV
// matrices does: each pixel format, padded rows, parts of a larger picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <glyphor/glyphor.h>

namespace {

using glyphor::ImageView;
using glyphor::PixelFormat;

constexpr int kScale = 4;
// With four bytes a pixel the stride is then no multiple of the pixel size, so code that steps by
// whole pixels instead of by the stride lands on the wrong bytes.
constexpr int kPadding = 9;

glyphor::Symbol made(const std::string& text) {
    glyphor::MakeOptions o;
    o.setText(text);
    return glyphor::makeSymbol(o);
}

// Two symbols side by side in one picture of the given format, dark blue on yellow, rows
// padded with bytes that would read as dark.
struct TwoSymbols {
    std::vector<std::uint8_t> bytes;
    // Points into bytes without owning them. Moving the struct keeps the buffer and so the view,
    // but a copy's view would still point into the source's vector.
    ImageView view;
    int leftSide = 0;  // the left symbol's width and height in pixels, with its quiet zone
    int rightSide = 0;
};

// The quiet zone is four modules on either side, hence side() + 8: a symbol of 21 modules takes
// (21 + 8) * 4 = 116 pixels. The larger symbol sets the height, and the area under the smaller one
// is drawn light.
TwoSymbols twoSymbols(const glyphor::Symbol& left, const glyphor::Symbol& right,
                      PixelFormat format) {
    TwoSymbols t;
    t.leftSide = (left.side() + 8) * kScale;
    t.rightSide = (right.side() + 8) * kScale;
    const int width = t.leftSide + t.rightSide;
    const int height = std::max(t.leftSide, t.rightSide);
    const int n = glyphor::bytesPerPixel(format);
    const int stride = width * n + kPadding;
    // The drawing loop overwrites the bytes of the pixels, so these zeros remain in the padding
    // alone. The cast makes the product a size_t before it can overflow an int.
    t.bytes.assign(static_cast<std::size_t>(stride) * height, 0);
    const auto put = [&](int x, int y, bool dark) {
        const std::uint8_t r = dark ? 20 : 250, g = dark ? 30 : 230, b = dark ? 140 : 40;
        std::uint8_t* p = &t.bytes[static_cast<std::size_t>(y) * stride + x * n];
        switch (format) {
            case PixelFormat::Grey:
                p[0] = dark ? 30 : 230;
                break;
            case PixelFormat::Rgb:
                p[0] = r, p[1] = g, p[2] = b;
                break;
            case PixelFormat::Bgr:
                p[0] = b, p[1] = g, p[2] = r;
                break;
            case PixelFormat::Rgba:
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
                break;
            case PixelFormat::Bgra:
                p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
                break;
        }
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inRight = x >= t.leftSide;
            const glyphor::Symbol& s = inRight ? right : left;
            // Pixels 0 to 15 of a symbol's area give modules -4 to -1, the quiet zone, and pixel
            // 16 gives module 0. The range checks in the next line come before s.dark, so it is
            // never asked for a module outside the symbol.
            const int mx = (inRight ? x - t.leftSide : x) / kScale - 4, my = y / kScale - 4;
            put(x, y, mx >= 0 && my >= 0 && mx < s.side() && my < s.side() && s.dark(mx, my));
        }
    }
    t.view = ImageView(t.bytes.data(), width, height, format, stride);
    return t;
}

TEST(ImageViewApiTest, EveryFormatReadsWithPaddedRowsAndInParts) {
    const glyphor::Symbol left = made("left of the picture");
    const glyphor::Symbol right = made("https://example.org/right");
    for (const PixelFormat format : {PixelFormat::Grey, PixelFormat::Rgb, PixelFormat::Bgr,
                                     PixelFormat::Rgba, PixelFormat::Bgra}) {
        SCOPED_TRACE(static_cast<int>(format));
        const TwoSymbols t = twoSymbols(left, right, format);
        glyphor::ReadOptions all;
        // Asks for both symbols; by default a picture of two gives a single reading, as the next
        // test expects.
        all.setAll(true);
        std::vector<std::string> texts;
        for (const glyphor::ReadResult& r : glyphor::readSymbols(t.view, all)) {
            texts.push_back(r.text());
        }
        EXPECT_THAT(texts, testing::UnorderedElementsAre("left of the picture",
                                                         "https://example.org/right"));

        const ImageView leftPart = t.view.cropped(0, 0, t.leftSide, t.leftSide);
        const std::vector<glyphor::ReadResult> l = glyphor::readSymbols(leftPart);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(l[0].text(), "left of the picture");
        EXPECT_EQ(l[0].modules(), left.modules());

        // The right part starts within a row: its corners are its own, not the picture's.
        const ImageView rightPart = t.view.cropped(t.leftSide, 0, t.rightSide, t.rightSide);
        const std::vector<glyphor::ReadResult> r = glyphor::readSymbols(rightPart);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].text(), "https://example.org/right");
        // The first corner is expected at module 4, pixel 16, give or take one module. Coordinates
        // counted from the whole picture would have leftSide added to x and fail.
        EXPECT_NEAR(r[0].corners()[0].x, 4 * kScale, kScale);
        EXPECT_NEAR(r[0].corners()[0].y, 4 * kScale, kScale);
        EXPECT_EQ(glyphor::locateSymbol(rightPart).modules(), right.modules());
    }
}

// The same symbol stands on both sides, so whichever one a call picks, text and modules agree
// between the two forms.
TEST(ImageViewApiTest, TheChannelFormReadsAsAViewOfItsRows) {
    const glyphor::Symbol s = made("channels");
    for (const auto& [channels, format] :
         {std::pair{1, PixelFormat::Grey}, std::pair{3, PixelFormat::Rgb},
          std::pair{4, PixelFormat::Rgba}}) {
        const TwoSymbols t = twoSymbols(s, s, format);
        // Without the padding: the channel form has none.
        std::vector<std::uint8_t> tight;
        const int rowBytes = t.view.width() * channels;
        for (int y = 0; y < t.view.height(); ++y) {
            // The step is the stride but the copy is rowBytes long, so the nine padding bytes of a
            // row are left behind.
            const std::uint8_t* row = t.view.pixels() + y * t.view.rowStride();
            tight.insert(tight.end(), row, row + rowBytes);
        }
        const ImageView view(tight.data(), t.view.width(), t.view.height(), format);
        EXPECT_EQ(view.rowStride(), rowBytes);
        const auto a = glyphor::readSymbols(tight.data(), view.width(), view.height(), channels);
        const auto b = glyphor::readSymbols(view);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(a[0].text(), b[0].text());
        EXPECT_EQ(a[0].modules(), b[0].modules());
    }
}

TEST(ImageViewApiTest, BadViewsAndRectanglesAreRefusedWithoutReadingPixels) {
    const std::uint8_t pixel[4] = {};
    const ImageView small(pixel, 2, 2, PixelFormat::Grey);
    // Turns the outcome into one string to compare: the message for a Usage error, a prefixed
    // message for another kind, "no error" if nothing was thrown. A wrong kind therefore fails
    // just like a wrong text.
    const auto usage = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const glyphor::Error& e) {
            return e.kind() == glyphor::ErrorKind::Usage ? std::string(e.what())
                                                         : "not Usage: " + std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(usage([&] { small.cropped(1, 1, 2, 1); }),
              "the rectangle 2 x 1 at (1, 1) is not inside the 2 x 2 picture");
    EXPECT_EQ(usage([&] { small.cropped(0, 0, 0, 1); }),
              "the rectangle 0 x 1 at (0, 0) is not inside the 2 x 2 picture");
    EXPECT_EQ(usage([&] { small.cropped(-1, 0, 1, 1); }),
              "the rectangle 1 x 1 at (-1, 0) is not inside the 2 x 2 picture");
    // 2147483600 + 100 passes the largest int, 2147483647, so a check that adds x and width as int
    // would overflow; the rectangle must still be refused.
    EXPECT_EQ(usage([&] { small.cropped(2147483600, 0, 100, 1); }),
              "the rectangle 100 x 1 at (2147483600, 0) is not inside the 2 x 2 picture");
    EXPECT_EQ(usage([&] { ImageView().cropped(0, 0, 1, 1); }), "the picture has no pixels");
    EXPECT_EQ(usage([&] { glyphor::readSymbols(ImageView()); }), "the picture has no pixels");
    // Two Rgb pixels need 2 * 3 = 6 bytes. The view is built inside the call, so the check holds
    // whether building or reading it throws.
    EXPECT_EQ(usage([&] { glyphor::locateSymbol(ImageView(pixel, 2, 2, PixelFormat::Rgb, 5)); }),
              "the row stride of 5 bytes is shorter than a row of 2 pixels (6 bytes)");
    // A size no picture file may have is refused before its pixels are looked at.
    try {
        // 1 << 20 is 1048576 a side, while pixel holds four bytes, so reading the claimed pixels
        // would run past the array. The kind is Picture here, not Usage as for the malformed views
        // above.
        glyphor::readSymbols(ImageView(pixel, 1 << 20, 1 << 20, PixelFormat::Grey));
        ADD_FAILURE() << "no error";
    } catch (const glyphor::Error& e) {
        EXPECT_EQ(e.kind(), glyphor::ErrorKind::Picture);
    }
}

}  // namespace
