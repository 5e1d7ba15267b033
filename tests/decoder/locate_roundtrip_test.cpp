// Symbols drawn at many sizes and turns are sampled back to exactly the modules they were
// drawn from.
#include <gtest/gtest.h>

#include "decoder/decode_error.h"
#include "decoder/glyphor_image.h"
#include "support/picture_files.h"
#include "support/process.h"
#include "support/symbol_fixtures.h"

namespace glyphor {
namespace {

constexpr int kCanvasWidth = 1280;
constexpr int kCanvasHeight = 1024;

// "ok" when the picture samples back to exactly `at`, else what went wrong.
template <typename ModuleAt>
std::string sampledBack(GlyphorImage& image, int version, int side, ModuleAt at) {
    try {
        image.decode();
    } catch (const DecodeError& e) {
        return e.what();
    }
    if (image.finderPattern->version != version || image.moduleGridSide != side) {
        return "version " + std::to_string(image.finderPattern->version);
    }
    int wrong = 0;
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            wrong += image.module(x, y) != at(x, y);
        }
    }
    return wrong == 0 ? "ok" : std::to_string(wrong) + " modules wrong";
}

std::string sampledBack(GlyphorImage& image, const test::MatrixSymbol& m) {
    return sampledBack(image, m.version(), m.side,
                       [&](int x, int y) { return m.modules[moduleIndex(x, y)]; });
}

std::string sampledBack(Raster picture, const test::MatrixSymbol& m) {
    GlyphorImage image(std::move(picture));
    return sampledBack(image, m);
}

// Off-centre on the canvas when it fits there, else on its own.
Raster offCentre(const Raster& picture, int seed) {
    if (picture.width() > kCanvasWidth - 40 || picture.height() > kCanvasHeight - 40) {
        return picture;
    }
    const int x = 7 + (seed * 131) % (kCanvasWidth - picture.width() - 14);
    const int y = 5 + (seed * 71) % (kCanvasHeight - picture.height() - 10);
    return test::placeOnCanvas(picture, kCanvasWidth, kCanvasHeight, x, y);
}

class OurSymbolTest : public testing::TestWithParam<int> {};

// The algorithm needs 3 pixels per module in general: at 2 the alignment search, which adds
// a pixel downward to its prediction and walks its squares down and right, leaves the
// 2-pixel centre module from version 7 on; at 1 the finder ratio test and the module widths
// have no room for the half-pixel errors of the centres. At those sizes the stages may fail
// or sample a wrong matrix (which the data decoding then refuses), but must end normally.
TEST_P(OurSymbolTest, EveryModuleSizeUpright) {
    const int version = GetParam();
    const test::MatrixSymbol s = test::encodeFullSymbol(version, version % 4, version);
    ASSERT_EQ(s.side, 17 + 4 * version);
    for (int ppm = 1; ppm <= 10; ++ppm) {
        const std::string outcome = sampledBack(test::symbolPicture(s, ppm), s);
        const bool mustRead = ppm >= 3 || (ppm == 2 && version <= 6);
        if (mustRead) {
            EXPECT_EQ(outcome, "ok") << "version " << version << " at " << ppm << " px";
        } else {
            EXPECT_FALSE(outcome.empty());
        }
    }
}

TEST_P(OurSymbolTest, QuarterTurnsOffCentre) {
    const int version = GetParam();
    for (int ecLevel : {(version + 1) % 4, (version + 2) % 4}) {
        const test::MatrixSymbol s = test::encodeFullSymbol(version, ecLevel, version * 7);
        ASSERT_EQ(s.side, 17 + 4 * version);
        const int ppm = 3 + (version + ecLevel) % 8;
        const Raster upright = test::symbolPicture(s, ppm);
        for (int turns = 0; turns < 4; ++turns) {
            const Raster picture = offCentre(test::rotateQuarterTurns(upright, turns), turns);
            EXPECT_EQ(sampledBack(picture, s), "ok")
                << "version " << version << " level " << ecLevel << " at " << ppm << " px, "
                << turns << " quarter turns";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, OurSymbolTest, testing::Range(1, 41));

// Another maker's symbols, from its own files and from the same picture re-saved.
class QrencodeSymbolTest : public testing::TestWithParam<int> {};

TEST_P(QrencodeSymbolTest, ReadFromPngBmpAndJpegFiles) {
    const int version = GetParam();
    const char level = "LMQH"[version % 4];
    const int ppm = 3 + version % 5;
    const std::string text = test::sampleText(version * 3, version);
    const test::MatrixSymbol m = test::qrencodeMatrix(
        {"-8", "-v", std::to_string(version), "-l", std::string(1, level)}, text);
    ASSERT_EQ(m.side, 17 + 4 * version);
    test::TempDir dir;
    const std::string png = dir.file("symbol.png");
    const test::ProcessResult made =
        test::runProcess({QRENCODE, "-t", "PNG", "-8", "-s", std::to_string(ppm), "-m", "4", "-v",
                          std::to_string(version), "-l", std::string(1, level), "-o", png},
                         text);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const Raster picture = test::readPictureBytes(test::readFileBytes(png));
    test::writeFileBytes(dir.file("symbol.bmp"), test::encodeBmp(picture, {}));
    test::writeFileBytes(dir.file("symbol.jpg"), test::encodeJpeg(picture, {.quality = 85}));
    test::writeFileBytes(dir.file("grey.jpg"),
                         test::encodeJpeg(picture, {.colours = test::JpegLayout::kGrey}));
    for (const char* name : {"symbol.png", "symbol.bmp", "symbol.jpg", "grey.jpg"}) {
        GlyphorImage image(dir.file(name));
        EXPECT_EQ(sampledBack(image, m), "ok") << name << " version " << version;
    }
}

TEST_P(QrencodeSymbolTest, QuarterTurnsOffCentre) {
    const int version = GetParam();
    const char level = "LMQH"[(version + 1) % 4];
    const test::MatrixSymbol m = test::qrencodeFullSymbol(QRENCODE, version, level, version);
    ASSERT_EQ(m.side, 17 + 4 * version);
    const int ppm = 3 + version % 8;
    const Raster upright = test::symbolPicture(m, ppm);
    for (int turns = 0; turns < 4; ++turns) {
        EXPECT_EQ(
            sampledBack(offCentre(test::rotateQuarterTurns(upright, turns), version + turns), m),
            "ok")
            << "version " << version << " at " << ppm << " px, " << turns << " quarter turns";
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, QrencodeSymbolTest, testing::Range(1, 41));

}  // namespace
}  // namespace glyphor
