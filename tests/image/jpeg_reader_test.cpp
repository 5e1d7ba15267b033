#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "image/picture_error.h"
#include "image/raster.h"
#include "support/picture_files.h"
#include "support/process.h"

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

// The first scan's data stops half-way and the end mark follows: libjpeg would fill in the
// rest of the picture in grey.
std::string withScanCutShort(const std::string& file) {
    const std::size_t sos = file.find("\xFF\xDA");
    const std::size_t data =
        sos + 2 + (std::uint8_t(file[sos + 2]) << 8 | std::uint8_t(file[sos + 3]));
    std::size_t end = data;
    while (file[end] != '\xFF' || file[end + 1] == '\0') {
        end += file[end] == '\xFF' ? 2 : 1;
    }
    std::size_t cut = (data + end) / 2;
    cut += file[cut - 1] == '\xFF';
    return file.substr(0, cut) + "\xFF\xD9";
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
        {"scan cut short by the end mark", withScanCutShort(good),
         "JPEG file: Corrupt JPEG data: premature end of data segment"},
        {"progressive scan cut short",
         withScanCutShort(encodeJpeg(blockPicture(false), {.progressive = true})),
         "JPEG file: Corrupt JPEG data: premature end of data segment"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(test::pictureErrorOf(c.file), testing::HasSubstr(c.message)) << c.what;
    }
}

// Small files that ask for much work: each scan of a progressive file is a pass over the whole
// picture, and the coefficients of all of it are held until the last one.
TEST(JpegReaderCostTest, ScansBeyondTheLimitAreRefused) {
    const Raster picture = blockPicture(true);
    EXPECT_EQ(
        test::pictureErrorOf(encodeJpeg(picture, {.colours = JpegLayout::kGrey, .scans = 100})),
        "(read)");
    EXPECT_EQ(
        test::pictureErrorOf(encodeJpeg(picture, {.colours = JpegLayout::kGrey, .scans = 101})),
        "JPEG file: more than 100 scans");
}

TEST(JpegReaderCostTest, CostlyFilesAreRefusedBeforeTheyAllocate) {
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        // 966 bytes claiming 16384 x 3906 pixels in CMYK: 489 MiB of coefficients alone.
        {"progressive-cmyk-16384x3906-966b.jpg",
         "JPEG picture of 16384 x 3906 pixels needs 733 MiB to decode, more than 512 MiB"},
        // Within the memory bound, but a hundred scans over 64 million pixels of nothing.
        {"arithmetic-100-scans-16384x3906.jpg",
         "JPEG file: Corrupt JPEG data: bad arithmetic code"},
    };
    for (const auto& c : cases) {
        const std::string bytes =
            test::readFileBytes(std::string(GLYPHOR_TEST_DATA_DIR) + "/jpeg/" + c.file);
        EXPECT_EQ(test::pictureErrorOf(bytes), c.message) << c.file;
    }
}

}  // namespace
}  // namespace glyphor
