// Symbols drawn at many sizes and turns are sampled back to exactly the modules they were
// drawn from.
#include <gtest/gtest.h>

#include "symbology/decode_error.h"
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

// From 3 pixels per module every version reads back. Below, the rules themselves give way
// (the alignment and finder tests show the steps): at 2 pixels the inner alignment
// predictions, one pixel below the second pixel of a measured 2-pixel centre, land on the
// light ring from version 7 on, and the square search steps onto the outer ring; at 1 pixel
// that added pixel is a whole module from version 2 on, and for version 1 (and others,
// depending on the data) the grouping of the scan lines loses a finder pattern. No version
// reads back at 1 pixel, none from version 7 at 2; the stages must still end normally.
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
            EXPECT_NE(outcome, "ok") << "version " << version << " at " << ppm
                                     << " px now reads back: the limits above have moved";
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

// Version 1 has no alignment pattern: its fourth grid corner is predicted, one pixel lower on
// screen, and pushed out six modules. At 3 pixels per module, turned by a half or three
// quarters (where "lower on screen" points outward and steps round the other way), that is
// enough to read the corner module (20, 20) from its neighbour. Nothing else may differ.
TEST(VersionOneTest, OnlyTheFarCornerModuleMayMissAtThreePixels) {
    for (int ecLevel = 0; ecLevel < 4; ++ecLevel) {
        const test::MatrixSymbol s = test::encodeFullSymbol(1, ecLevel, 11 + ecLevel);
        for (int turns = 0; turns < 4; ++turns) {
            GlyphorImage image(test::rotateQuarterTurns(test::symbolPicture(s, 3), turns));
            image.decode();
            ASSERT_EQ(image.moduleGridSide, 21);
            for (int x = 0; x < 21; ++x) {
                for (int y = 0; y < 21; ++y) {
                    if (turns < 2 || x != 20 || y != 20) {
                        EXPECT_EQ(image.module(x, y), s.modules[moduleIndex(x, y)])
                            << "level " << ecLevel << ", " << turns << " turns, module " << x << ","
                            << y;
                    }
                }
            }
        }
    }
}

// At 2 pixels per module, versions 1 to 6 turned by quarter turns: the far corner module
// (W - 1, W - 1) may be read from its neighbour. The grid's right and bottom edges end on
// that corner, but their lengths are cut to whole pixels and each step is rounded down, so
// turned (where those steps run left or up) the last lines stop a pixel short of it, which
// at 2 pixels is the neighbouring module. Nothing else may differ.
TEST(TwoPixelModulesTest, OnlyTheFarCornerModuleMayMissInQuarterTurns) {
    for (int version = 1; version <= 6; ++version) {
        for (int ecLevel = 0; ecLevel < 4; ++ecLevel) {
            const test::MatrixSymbol s =
                test::encodeFullSymbol(version, ecLevel, version + ecLevel);
            const int far = s.side - 1;
            for (int turns = 0; turns < 4; ++turns) {
                GlyphorImage image(test::rotateQuarterTurns(test::symbolPicture(s, 2), turns));
                image.decode();
                ASSERT_EQ(image.moduleGridSide, s.side);
                for (int x = 0; x < s.side; ++x) {
                    for (int y = 0; y < s.side; ++y) {
                        if (turns == 0 || x != far || y != far) {
                            EXPECT_EQ(image.module(x, y), s.modules[moduleIndex(x, y)])
                                << "version " << version << " level " << ecLevel << ", " << turns
                                << " turns, module " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
    // Version 2 turned once: the right edge runs from (56, 56) to the corner node (9, 57), 47
    // whole pixels; 24 steps of 47/24 come to 46, so the last row line ends at (10, 56), in
    // the far corner's neighbour (24, 23).
    const test::MatrixSymbol s = test::encodeFullSymbol(2, 2, 2);
    GlyphorImage image(test::rotateQuarterTurns(test::symbolPicture(s, 2), 1));
    image.decode();
    const GridArea& area = image.samplingGrid.area(0, 0);
    EXPECT_EQ(area.rowLines[0].endPoint(), (Point{56, 56}));
    EXPECT_EQ(area.columnLines[24].endPoint(), (Point{8, 56}));
    EXPECT_EQ(area.rowLines[24].endPoint(), (Point{10, 56}));
    EXPECT_NE(s.modules[moduleIndex(24, 24)], s.modules[moduleIndex(24, 23)]);
    EXPECT_EQ(image.module(24, 24), s.modules[moduleIndex(24, 23)]);
}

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
