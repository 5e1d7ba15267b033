// Micro QR through the whole reader: the peer makers' symbols at small and large scales, turned,
// in perspective, with noise and blur, light on dark; every text read is the one made.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "encoder/symbol_encoder.h"
#include "reader/symbol_reader.h"
#include "support/micro_peers.h"
#include "support/picture_generator.h"
#include "symbology/decode_error.h"
#include "symbology/micro_tables.h"

namespace glyphor {
namespace {

struct Made {
    std::string maker;
    std::string text;
    int version;
    test::MatrixSymbol symbol;
};

// Each maker's symbols of every version, at the levels each version has.
const std::vector<Made>& madeSymbols() {
    static const std::vector<Made> made = [] {
        std::vector<Made> m;
        const std::pair<std::string, int> texts[] = {
            {"12345", 1},     {"HELLO", 2},    {"24680", 2},       {"micro", 3},
            {"MQR-2024 ", 3}, {"Micro QR", 4}, {"123456789012", 4}};
        int k = 0;
        for (const auto& [text, version] : texts) {
            const int level = version == 1 ? 0 : k % (version == 4 ? 3 : 2);
            m.push_back({"zint", text, version, test::zintMicro(text, version, level, -1)});
            m.push_back({"segno", text, version, test::segnoMicro(text, version, level, k % 4)});
            m.push_back({"qrencode", text, version, test::qrencodeMicro(text, version, level)});
            ++k;
        }
        return m;
    }();
    return made;
}

// What the reader gives for the picture: the text, or empty when it reads nothing. A reading
// must say it is Micro QR of the right version.
std::string readText(const test::GreyPicture& picture, const Made& made) {
    try {
        const SymbolReading r = readSymbol(test::toRaster(picture));
        EXPECT_EQ(r.symbology, Symbology::MicroQr) << made.maker << " '" << made.text << "'";
        EXPECT_EQ(r.version, made.version) << made.maker << " '" << made.text << "'";
        EXPECT_EQ(r.text, made.text) << made.maker << " M" << made.version;
        return r.text;
    } catch (const DecodeError&) {
        return {};
    }
}

struct Tally {
    int tried = 0;
    int read = 0;
};

Tally readAll(const test::View& view, const std::function<void(test::GreyPicture&)>& effect = {}) {
    Tally t;
    for (const Made& m : madeSymbols()) {
        if (m.symbol.side == 0) {
            continue;
        }
        test::GreyPicture picture = test::viewPicture(m.symbol, view);
        if (effect) {
            effect(picture);
        }
        ++t.tried;
        t.read += !readText(picture, m).empty();
    }
    return t;
}

test::View view(double moduleSize, double degrees = 0) {
    test::View v;
    v.moduleSize = moduleSize;
    v.degrees = degrees;
    v.style.quietZone = 2;
    return v;
}

TEST(MicroReaderTest, EveryMakerMadeEveryVersion) {
    for (const Made& m : madeSymbols()) {
        EXPECT_EQ(m.symbol.side, microSide(m.version)) << m.maker << " '" << m.text << "'";
    }
}

TEST(MicroReaderTest, ReadsAtOneToEightPixelsPerModule) {
    // Fractions of a pixel below two per module blur the modules into their neighbours; zxing-cpp
    // reads hardly any of those either.
    for (double size : {1.0, 2.0, 2.5, 3.0, 4.0, 5.5, 8.0}) {
        const Tally t = readAll(view(size));
        EXPECT_EQ(t.read, t.tried) << size << " px";
    }
}

TEST(MicroReaderTest, ReadsTurnedEveryFifteenDegrees) {
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const Tally t = readAll(view(4, degrees));
        EXPECT_EQ(t.read, t.tried) << degrees << " degrees";
    }
}

TEST(MicroReaderTest, ReadsInPerspectiveWithNoiseBlurAndLightOnDark) {
    test::View tilted = view(5, 20);
    tilted.cornerShifts = {test::PicturePoint{0.05, 0.02}, test::PicturePoint{-0.04, 0.06},
                           test::PicturePoint{0.03, -0.05}, test::PicturePoint{0.0, 0.0}};
    Tally t = readAll(tilted);
    EXPECT_EQ(t.read, t.tried) << "perspective";
    t = readAll(view(5, 10), [](test::GreyPicture& p) { test::addGaussianNoise(p, 25, 7); });
    EXPECT_EQ(t.read, t.tried) << "noise";
    t = readAll(view(5, 35), [](test::GreyPicture& p) { test::gaussianBlur(p, 1.2); });
    EXPECT_EQ(t.read, t.tried) << "blur";
    t = readAll(view(4, 50), [](test::GreyPicture& p) { test::invert(p); });
    EXPECT_EQ(t.read, t.tried) << "light on dark";
    test::View mirrored = view(4, 70);
    mirrored.mirrored = true;
    t = readAll(mirrored);
    EXPECT_EQ(t.read, t.tried) << "mirrored";
}

// QR Code and Micro QR side by side: every symbol once, each saying its symbology.
TEST(MicroReaderTest, AllFindsQrCodeAndMicroQrInOnePicture) {
    auto qr = std::make_unique<SymbolEncoder>();
    ASSERT_TRUE(qr->encode(1, 2, false, -1, "QR Code beside Micro QR"));
    test::MatrixSymbol qrSymbol;
    qrSymbol.modules = qr->modules;
    qrSymbol.side = qr->side;
    const test::MatrixSymbol first = test::zintMicro("first", 3, 0, -1);
    const test::MatrixSymbol second = test::zintMicro("SECOND 2", 4, 1, -1);
    test::GreyPicture canvas(420, 200);
    test::paste(canvas, test::viewPicture(qrSymbol, view(4)), 10, 10);
    test::paste(canvas, test::viewPicture(first, view(5, 20)), 180, 20);
    test::paste(canvas, test::viewPicture(second, view(4, -10)), 300, 60);
    const std::vector<SymbolReading> all = readAllSymbols(test::toRaster(canvas));
    std::map<std::string, Symbology> found;
    for (const SymbolReading& r : all) {
        EXPECT_TRUE(found.emplace(r.text, r.symbology).second) << "twice: " << r.text;
    }
    EXPECT_EQ(found,
              (std::map<std::string, Symbology>{{"QR Code beside Micro QR", Symbology::QrCode},
                                                {"first", Symbology::MicroQr},
                                                {"SECOND 2", Symbology::MicroQr}}));
}

// Pictures with finder-like squares and clutter but no symbol read nothing, and fast.
TEST(MicroReaderTest, NoSymbolNoReading) {
    test::GreyPicture picture(300, 200);
    test::addClutter(picture, 11);
    test::drawFinderLike(picture, 40, 40, 4);
    test::drawFinderLike(picture, 200, 100, 3);
    EXPECT_THROW(readSymbol(test::toRaster(picture)), DecodeError);
}

}  // namespace
}  // namespace glyphor
