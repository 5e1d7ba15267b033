// Micro QR through the public library: made at every version and level, drawn into every
// file type, read back saying its symbology, and the settings Micro QR has no place for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glyphor/glyphor.h>

namespace {

using glyphor::Level;
using glyphor::Symbology;
using testing::HasSubstr;

// A version of 0 leaves the choice of version to the library, which the refusal cases further down
// use.
glyphor::MakeOptions microOptions(const std::string& text, int version, Level level) {
    glyphor::MakeOptions o;
    o.setText(text).setSymbology(Symbology::MicroQr).setVersion(version).setLevel(level);
    return o;
}

TEST(MicroApiTest, MadeAndReadAtEveryVersionAndLevel) {
    struct Case {
        std::string text;
        int version;
        Level level;
    };
    // The texts suit what a version can hold: digits in M1, capitals and digits in M2, lower case
    // not before M3, as it needs the byte mode.
    const Case cases[] = {{"12345", 1, Level::L},   {"MQR 42", 2, Level::L},
                          {"A1", 2, Level::M},      {"micro", 3, Level::L},
                          {"QR", 3, Level::M},      {"Micro QR", 4, Level::L},
                          {"label 7", 4, Level::M}, {"Q level", 4, Level::Q}};
    for (const Case& c : cases) {
        const glyphor::Symbol symbol =
            glyphor::makeSymbol(microOptions(c.text, c.version, c.level));
        EXPECT_EQ(symbol.symbology(), Symbology::MicroQr);
        EXPECT_EQ(symbol.version(), c.version);
        EXPECT_EQ(symbol.level(), c.level);
        // Gives 11, 13, 15 and 17 modules for versions 1 to 4.
        EXPECT_EQ(symbol.width(), 9 + 2 * c.version);
        EXPECT_EQ(symbol.height(), symbol.width());
        EXPECT_EQ(symbol.side(), symbol.width());
        for (glyphor::FileType type : {glyphor::FileType::Png, glyphor::FileType::Bmp}) {
            // Micro QR needs a quiet zone of two modules, where QR Code needs four.
            const std::vector<std::uint8_t> file =
                glyphor::renderFile(symbol, type, glyphor::DrawOptions().setQuietZone(2));
            const glyphor::Readings read = glyphor::readSymbolsFromBytes(file.data(), file.size());
            ASSERT_EQ(read.symbols().size(), 1u) << c.text;
            const glyphor::ReadResult& r = read.symbols()[0];
            EXPECT_EQ(r.text(), c.text);
            EXPECT_EQ(r.symbology(), Symbology::MicroQr);
            EXPECT_EQ(r.version(), c.version);
            EXPECT_EQ(r.level(), c.level);
            EXPECT_EQ(r.mask(), symbol.mask());
            EXPECT_EQ(r.width(), symbol.width());
            // The same identifier as for an ordinary QR symbol without an ECI, so symbology() is
            // what tells the two apart.
            EXPECT_EQ(r.symbologyIdentifier(), "]Q1");
            EXPECT_EQ(r.modules(), symbol.modules());
        }
    }
}

// One options object is carried through the first four symbols made, so a setting stays in force
// until it is changed: the mask of 2 also applies to the fourth.
TEST(MicroApiTest, SmallestVersionMaskAndTextDrawings) {
    glyphor::MakeOptions o;
    o.setText("123").setSymbology(Symbology::MicroQr).setLevel(Level::L);
    EXPECT_EQ(glyphor::makeSymbol(o).version(), 1);
    o.setText("hello");
    // Lower-case letters rule out M1 and M2, which have no byte mode, so the five letters land in
    // M3.
    EXPECT_EQ(glyphor::makeSymbol(o).version(), 3);
    o.setMask(2);
    EXPECT_EQ(glyphor::makeSymbol(o).mask(), 2);
    // Eight digits are more than the five M1 holds, so with extension allowed the symbol grows to
    // M2, within the maximum of 4.
    o.setVersion(1).setAutoExtend(true).setMaxVersion(4).setText("12345678");
    EXPECT_EQ(glyphor::makeSymbol(o).version(), 2);
    const glyphor::Symbol m3 = glyphor::makeSymbol(microOptions("abc", 3, Level::M));
    const std::vector<std::uint8_t> svg = glyphor::renderFile(
        m3, glyphor::FileType::Svg, glyphor::DrawOptions().setModuleSize(2).setQuietZone(2));
    // 15 modules plus 2 * 2 of quiet zone make 19; the viewBox counts modules, so the module size
    // of 2 does not enter it.
    EXPECT_THAT(std::string(svg.begin(), svg.end()), HasSubstr("viewBox=\"0 0 19 19\""));
    const std::vector<std::uint8_t> png = glyphor::renderFile(
        m3, glyphor::FileType::Png, glyphor::DrawOptions().setModuleSize(3).setQuietZone(2));
    const glyphor::ReadResult read =
        glyphor::readSymbolsFromBytes(png.data(), png.size()).symbols().at(0);
    EXPECT_EQ(read.text(), "abc");
}

TEST(MicroApiTest, SettingsMicroQrHasNoPlaceForSayWhy) {
    struct Case {
        glyphor::MakeOptions options;
        glyphor::ErrorKind kind;
        std::string message;
    };
    // Usage marks a setting Micro QR cannot express, Encode a text, version and level that do not
    // go together. Auto-extension is off in two cases so that the version asked for is not
    // exchanged for a larger one. The 36 digits are one more than M4 holds at level L.
    const Case cases[] = {
        {microOptions("1", 0, Level::H), glyphor::ErrorKind::Usage, "levels L, M and Q"},
        {microOptions("1", 5, Level::L), glyphor::ErrorKind::Usage, "1 to 4 (M1 to M4)"},
        {microOptions("1", 0, Level::L).setMask(4), glyphor::ErrorKind::Usage,
         "mask must be 0 to 3"},
        {microOptions("1", 0, Level::L).setEci(26), glyphor::ErrorKind::Usage, "no ECI"},
        {microOptions("1", 0, Level::L).setGs1(true), glyphor::ErrorKind::Usage, "GS1"},
        {microOptions("1", 1, Level::M).setAutoExtend(false), glyphor::ErrorKind::Encode,
         "M1 has no level M"},
        {microOptions("abc", 2, Level::L).setAutoExtend(false), glyphor::ErrorKind::Encode,
         "does not fit M2"},
        {microOptions(std::string(36, '7'), 0, Level::L), glyphor::ErrorKind::Encode,
         "too long for Micro QR at level L even in M4"},
        {microOptions("", 0, Level::L), glyphor::ErrorKind::Encode, "empty"},
    };
    for (const Case& c : cases) {
        try {
            glyphor::makeSymbol(c.options);
            ADD_FAILURE() << "made: " << c.message;
        } catch (const glyphor::Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
    // Eight digits fit one symbol, so the refusal comes from asking for a set: Micro QR has no
    // structured append.
    EXPECT_THROW(glyphor::makeSymbolSet(microOptions("12345678", 0, Level::L), 2), glyphor::Error);
}

}  // namespace
