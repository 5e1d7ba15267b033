// The whole reader: our own files at every module size the dialog offers, read back; the
// picture pipeline's readings and messages kept; every symbol of a picture in reading order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "image/bitmap_file_writer.h"
#include "reader/symbol_reader.h"
#include "support/grey_picture.h"
#include "support/made_symbols.h"
#include "support/picture_generator.h"
#include "support/process.h"
#include "support/symbol_fixtures.h"
#include "support/test_symbols.h"
#include "symbology/decode_error.h"

namespace glyphor {
namespace {

#ifdef GLYPHOR_SANITIZE
// The large pictures cost most under the sanitizers; the sizes kept still reach both paths.
const std::vector<int> kModuleSizes = {1, 2, 3, 5, 8};
#else
const std::vector<int> kModuleSizes = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                       11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
#endif

TEST(WholeReader, OwnFilesAtEveryModuleSize) {
    test::TempDir dir;
    for (int version : {1, 7, 20, 40}) {
        const std::string text = test::sampleText(version == 1 ? 10 : 40, version);
        for (int moduleSize : kModuleSizes) {
            SCOPED_TRACE("version " + std::to_string(version) + ", " + std::to_string(moduleSize) +
                         " px");
            const test::MadeSymbol made = test::makeSymbolImage(text, 1, version, -1, moduleSize);
            ASSERT_TRUE(made.ok);
            const std::string path = dir.file("symbol.bmp");
            ASSERT_TRUE(writeBitmapFile(path, made.image, true));
            try {
                const SymbolReading reading = readSymbolFile(path);
                EXPECT_EQ(reading.text, text);
                EXPECT_EQ(reading.version, version);
                EXPECT_EQ(reading.maskPattern, made.maskPattern);
                // The symbol's corners lie where its quiet zone ends.
                EXPECT_NEAR(reading.corners[0].x, 4.0 * moduleSize, 1.5 * moduleSize);
                EXPECT_NEAR(reading.corners[2].y, made.image.height() - 4.0 * moduleSize,
                            1.5 * moduleSize);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
}

TEST(WholeReader, PicturePipelineFirstAndItsMessageLast) {
    // A clean upright symbol: both readers give the same reading.
    const test::MadeSymbol clean = test::makeSymbolImage("first pipeline", 2, 3, -1, 4);
    ASSERT_TRUE(clean.ok);
    const SymbolReading fast = readSymbolFast(clean.image);
    const SymbolReading whole = readSymbol(clean.image);
    EXPECT_EQ(whole.text, fast.text);
    EXPECT_EQ(whole.modules, fast.modules);

    // Turned and tiny: only the second path reads it, and the fast reader keeps its message.
    const Raster turned = test::rotateByDegrees(clean.image, 30);
    EXPECT_THROW(readSymbolFast(turned), DecodeError);
    EXPECT_EQ(readSymbol(turned).text, "first pipeline");
    const test::MadeSymbol tiny = test::makeSymbolImage("one pixel", 1, 2, -1, 1);
    EXPECT_EQ(readSymbol(tiny.image).text, "one pixel");

    // Nothing to read: the picture pipeline's message.
    const Raster blank(200, 200, makePixel(255, 255, 255));
    EXPECT_EQ(test::thrownMessage([&] { readSymbol(blank); }),
              "Invalid number of Finder Pattern detected");
    EXPECT_EQ(test::thrownMessage([&] { readSymbol(Raster()); }), "The picture has no pixels");
}

// Light modules on a dark ground read as the same symbol printed dark on light, upright (where
// the picture pipeline reads the other) and turned, alone and among every symbol.
TEST(WholeReader, LightOnDarkAsDarkOnLight) {
    MakeOptions o;
    o.setText("light on dark");
    o.setLevel(Level::Q);
    o.setVersion(7);
    const test::MatrixSymbol symbol = test::matrixOf(makeSymbol(o));
    for (double moduleSize : {3.0, 4.0, 6.0}) {
        for (double degrees : {0.0, 30.0}) {
            SCOPED_TRACE(std::to_string(moduleSize) + " px, " + std::to_string(degrees) + " deg");
            test::View view;
            view.moduleSize = moduleSize;
            view.degrees = degrees;
            test::GreyPicture picture = test::viewPicture(symbol, view);
            const SymbolReading dark = readSymbol(test::toRaster(picture));
            test::invert(picture);
            const Raster light = test::toRaster(picture);
            try {
                const SymbolReading r = readSymbol(light);
                EXPECT_EQ(r.text, dark.text);
                EXPECT_EQ(r.version, dark.version);
                EXPECT_EQ(r.ecLevel, dark.ecLevel);
                EXPECT_EQ(r.maskPattern, dark.maskPattern);
                // Turned, the two are sampled in different binary pixels: a module or two
                // may differ before correction.
                if (degrees == 0) {
                    EXPECT_EQ(r.modules, dark.modules);
                }
                for (int k = 0; k < 4; ++k) {
                    EXPECT_NEAR(r.corners[k].x, dark.corners[k].x, moduleSize);
                    EXPECT_NEAR(r.corners[k].y, dark.corners[k].y, moduleSize);
                }
                const std::vector<SymbolReading> all = readAllSymbols(light);
                ASSERT_EQ(all.size(), 1u);
                EXPECT_EQ(all[0].text, dark.text);
            } catch (const DecodeError& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
}

TEST(WholeReader, EverySymbolOnceInReadingOrder) {
    const char* texts[] = {"top left", "top right", "bottom left", "bottom right"};
    Raster canvas(700, 560, makePixel(255, 255, 255));
    for (int k = 0; k < 4; ++k) {
        const test::MadeSymbol made = test::makeSymbolImage(texts[k], 1, 2, -1, 5 + k % 2);
        ASSERT_TRUE(made.ok);
        // The right-hand ones a little higher, so that rows are not simply equal heights.
        const Raster turned = test::rotateByDegrees(made.image, 10.0 * k);
        canvas.copyFrom(turned, 40 + (k % 2) * 340, 30 + (k / 2) * 270 - (k % 2) * 12,
                        turned.width(), turned.height(), 0, 0);
    }
    const std::vector<SymbolReading> readings = readAllSymbols(canvas);
    ASSERT_EQ(readings.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(readings[k].text, texts[k]);
    }
    EXPECT_EQ(test::thrownMessage([&] { readAllSymbols(Raster(90, 90, makePixel(0, 0, 0))); }),
              "Invalid number of Finder Pattern detected");
}

}  // namespace
}  // namespace glyphor
