#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "image/picture_error.h"
#include "image/raster.h"
#include "support/picture_files.h"

namespace glyphor {
namespace {

using test::encodeJpeg;
using test::JpegLayout;
using test::maxChannelDifference;
using test::readPictureBytes;

// 8 x 8 blocks of one colour each, so that even a lossy file keeps them close. In grey the
// colours become their grey levels.
Raster blockPicture(bool grey) {
    static const RasterPixel colours[] = {makePixel(0, 0, 0),     makePixel(255, 255, 255),
                                          makePixel(255, 0, 0),   makePixel(0, 255, 0),
                                          makePixel(0, 0, 255),   makePixel(200, 120, 40),
                                          makePixel(30, 90, 160), makePixel(128, 128, 128)};
    Raster r(40, 24);
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            RasterPixel p = colours[(x / 8 + 3 * (y / 8)) % 8];
            if (grey) {
                p = makePixel(pixelRed(p), pixelRed(p), pixelRed(p));
            }
            r.setPixel(x, y, p);
        }
    }
    return r;
}

struct JpegCase {
    const char* name;
    JpegLayout layout;
};

const JpegCase kCases[] = {
    {"rgb_baseline", {}},
    {"rgb_progressive", {.progressive = true}},
    {"grey", {.colours = JpegLayout::kGrey}},
    {"cmyk_adobe", {.colours = JpegLayout::kCmyk}},
    {"rgb_low_quality", {.quality = 60}},
};

class JpegReaderTest : public testing::TestWithParam<JpegCase> {};

TEST_P(JpegReaderTest, ReadsCloseToThePicture) {
    const JpegCase& c = GetParam();
    const Raster picture = blockPicture(c.layout.colours == JpegLayout::kGrey);
    const Raster read = readPictureBytes(encodeJpeg(picture, c.layout));
    EXPECT_LE(maxChannelDifference(read, picture), c.layout.quality == 100 ? 6 : 40);
}

// No prefix is read as a picture with a grey bottom: it is refused, or read whole.
TEST_P(JpegReaderTest, EveryPrefixIsRefusedOrReadWhole) {
    const JpegCase& c = GetParam();
    const std::string file =
        encodeJpeg(blockPicture(c.layout.colours == JpegLayout::kGrey), c.layout);
    const Raster whole = readPictureBytes(file);
    test::expectEveryPrefixRefusedOrWhole(file, whole, 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegReaderTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Replaces the width in the first frame header (FF C0 or FF C2: length, precision, height,
// width).
std::string withWidth(std::string file, unsigned width) {
    for (std::size_t i = 0; i + 9 < file.size(); ++i) {
        if (file[i] == '\xFF' && (file[i + 1] == '\xC0' || file[i + 1] == '\xC2')) {
            file[i + 7] = static_cast<char>(width >> 8);
            file[i + 8] = static_cast<char>(width);
            return file;
        }
    }
    throw std::runtime_error("no frame header");
}

TEST(JpegReaderMalformedTest, IsRefusedNamingTheFault) {
    const std::string good = encodeJpeg(blockPicture(false));
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    };
    const Case cases[] = {
        {"start mark only", good.substr(0, 3), "JPEG file: file is truncated"},
        {"cut in the tables", good.substr(0, good.size() / 4), "JPEG file: file is truncated"},
        {"cut in the scan", good.substr(0, good.size() - 30), "JPEG file: file is truncated"},
        {"too wide", withWidth(good, 20000), "JPEG picture of 20000 x 24 pixels is wider"},
        {"zero width", withWidth(good, 0), "JPEG file: Empty JPEG image"},
        {"garbage after the start", "\xFF\xD8\xFF" + std::string(50, '\x11'),
         "JPEG file: Unsupported marker"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(test::pictureErrorOf(c.file), testing::HasSubstr(c.message)) << c.what;
    }
}

}  // namespace
}  // namespace glyphor
