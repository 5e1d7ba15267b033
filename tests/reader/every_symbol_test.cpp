// Every symbol of a picture, however many: grids of small symbols, and symbols of different
// sizes and turns side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/reading_text.h"
#include "reader/symbol_reader.h"
#include "support/photographs.h"
#include "support/symbol_fixtures.h"
#include "support/test_symbols.h"

namespace glyphor {
namespace {

std::vector<std::string> textsOf(const std::vector<SymbolReading>& readings) {
    std::vector<std::string> texts;
    for (const SymbolReading& r : readings) {
        texts.push_back(r.text);
    }
    return texts;
}

// n x n version-1 symbols at 4 pixels per module, quiet zones touching, in reading order.
TEST(EverySymbol, GridsOfSmallSymbols) {
    for (int n : {4, 10, 20}) {
        SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n));
        const int cell = (21 + 8) * 4;
        Raster canvas(n * cell, n * cell, makePixel(255, 255, 255));
        std::vector<std::string> texts;
        for (int k = 0; k < n * n; ++k) {
            texts.push_back("cell " + std::to_string(k));
            const test::MadeSymbol made = test::makeSymbolImage(texts.back(), 1, 1, -1, 4);
            ASSERT_TRUE(made.ok);
            canvas.copyFrom(made.image, k % n * cell, k / n * cell, made.image.width(),
                            made.image.height(), 0, 0);
        }
        EXPECT_EQ(textsOf(readAllSymbols(canvas)), texts);
    }
}

TEST(EverySymbol, SizesAndTurnsSideBySide) {
    struct Placed {
        std::string text;
        int version;
        int moduleSize;
        double degrees;
        int x;
        int y;
    };
    const Placed placed[] = {
        {"small upright", 1, 3, 0, 20, 20},     {"version 5 turned", 5, 4, 25, 200, 10},
        {"version 10 large", 10, 5, 0, 700, 0}, {"tiny", 2, 2, 0, 40, 420},
        {"turned far", 3, 4, -40, 260, 400},    {"version 7 turned", 7, 3, 60, 700, 420},
    };
    Raster canvas(1300, 800, makePixel(255, 255, 255));
    std::vector<std::string> texts;
    for (const Placed& p : placed) {
        const test::MadeSymbol made = test::makeSymbolImage(p.text, 1, p.version, -1, p.moduleSize);
        ASSERT_TRUE(made.ok);
        const Raster turned =
            p.degrees == 0 ? made.image : test::rotateByDegrees(made.image, p.degrees);
        ASSERT_LE(p.x + turned.width(), canvas.width()) << p.text;
        ASSERT_LE(p.y + turned.height(), canvas.height()) << p.text;
        canvas.copyFrom(turned, p.x, p.y, turned.width(), turned.height(), 0, 0);
        texts.push_back(p.text);
    }
    std::vector<std::string> read = textsOf(readAllSymbols(canvas));
    std::sort(read.begin(), read.end());
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(read, texts);
}

// A small symbol printed over the middle of a larger one whose error correction covers it:
// each holds a text of its own, and both are read, whichever path reads the outer one.
TEST(EverySymbol, ASymbolInsideAnother) {
    struct Case {
        const char* name;
        double degrees;
    };
    for (const Case c : {Case{"upright", 0}, Case{"turned", 20}}) {
        SCOPED_TRACE(c.name);
        const test::MadeSymbol outer = test::makeSymbolImage("the outer symbol", 3, 6, -1, 6);
        const test::MadeSymbol inner = test::makeSymbolImage("inside", 0, 1, -1, 2);
        ASSERT_TRUE(outer.ok && inner.ok);
        Raster nested = outer.image;
        nested.copyFrom(inner.image, (nested.width() - inner.image.width()) / 2,
                        (nested.height() - inner.image.height()) / 2, inner.image.width(),
                        inner.image.height(), 0, 0);
        if (c.degrees != 0) {
            nested = test::rotateByDegrees(nested, c.degrees);
        }
        std::vector<std::string> read = textsOf(readAllSymbols(nested));
        std::sort(read.begin(), read.end());
        const std::vector<std::string> both{"inside", "the outer symbol"};
        EXPECT_EQ(read, both);
        // Alone, the first read of either.
        EXPECT_NE(std::find(both.begin(), both.end(), readSymbol(nested).text), both.end());
    }
}

// The photograph of two such symbols: the inner one holds the text written beside it.
TEST(EverySymbol, ThePhotographOfASymbolInsideAnother) {
    const std::string folder = test::photographFolder();
    if (folder.empty()) {
        GTEST_SKIP() << "the shared photographs (../shared/realworld-dev beside the source tree) "
                        "are not there";
    }
    for (const test::Photograph& p : test::loadPhotographs(folder)) {
        if (p.name != "qrcode-2-16") {
            continue;
        }
        for (int turns = 0; turns < 4; ++turns) {
            SCOPED_TRACE(90 * turns);
            const test::GreyPicture picture = test::turned(p.picture, turns);
            const std::vector<SymbolReading> readings = readAllSymbols(GreyImage::over(
                picture.pixels.data(), picture.width, picture.height, picture.width));
            ASSERT_EQ(readings.size(), 2u);
            EXPECT_EQ(std::count_if(
                          readings.begin(), readings.end(),
                          [&](const SymbolReading& r) { return test::sameText(r.text, p.text); }),
                      1);
            // The outer one mixes Kanji mode with half-width katakana in 8-bit mode.
            for (const SymbolReading& r : readings) {
                if (!test::sameText(r.text, p.text)) {
                    ReadResult result;
                    chooseText(r.text, r.content, TextCharset::Auto, result);
                    EXPECT_NE(result.text().find("*ﾀﾞﾌﾞﾙQR*"), std::string::npos) << result.text();
                    EXPECT_EQ(result.charsetName(), "shift_jis");
                }
            }
        }
        return;
    }
    GTEST_SKIP() << "qrcode-2-16 is not among the shared photographs";
}

}  // namespace
}  // namespace glyphor
