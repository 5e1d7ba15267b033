// rMQR through the public library: the size chosen by height and width, drawn and read back
// saying its symbology and size, its names, and the settings it has no place for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glyphor/glyphor.h>

namespace {

using glyphor::Level;
using glyphor::Symbology;
using testing::HasSubstr;

// Height and width of 0 leave that dimension for the library to choose. The level defaults to M
// because rMQR has the levels M and H and refuses the other two, so a case that says nothing of
// the level is still valid.
glyphor::MakeOptions rmqrOptions(const std::string& text, int height, int width,
                                 Level level = Level::M) {
    glyphor::MakeOptions o;
    o.setText(text).setSymbology(Symbology::Rmqr).setHeight(height).setWidth(width).setLevel(level);
    return o;
}

// Each case goes the whole way round: options to symbol, symbol to PNG and BMP bytes, bytes back
// to a reading. The reading is compared with the case and with the symbol, so a fault in making,
// drawing or reading shows here.
TEST(RmqrApiTest, MadeInTheSizeAskedForAndReadBack) {
    struct Case {
        std::string text;
        int height;  // asked for; 0 any
        int width;
        Level level;
        int madeHeight;
        int madeWidth;
        // Versions count through the widths of one height before going on to the next height.
        // R13x27 is 17, R13x43 is 18 and R13x59 is 19; height 7 has no width 27, so R7x43 is 1 and
        // R7x59 is 2.
        int version;  // R7x43 1 ... R17x139 32
    };
    // The cases cover both dimensions free, one fixed and both fixed. With height 7 alone,
    // "ABC-0123" at level M goes to width 59, the next after 43; with width 139 alone, "12345"
    // gets the lowest height, 7. A size asked for in full is kept even where the text would fit a
    // smaller one, as with "x" in R11x27.
    const Case cases[] = {
        {"LOT 2026-12-22", 0, 0, Level::M, 13, 27, 17},
        {"example.com/rmqr", 13, 59, Level::H, 13, 59, 19},
        {"ABC-0123", 7, 0, Level::M, 7, 59, 2},
        {"12345", 0, 139, Level::H, 7, 139, 5},
        {"rectangular micro qr", 17, 139, Level::M, 17, 139, 32},
        {"x", 11, 27, Level::H, 11, 27, 11},
    };
    for (const Case& c : cases) {
        const glyphor::Symbol symbol =
            glyphor::makeSymbol(rmqrOptions(c.text, c.height, c.width, c.level));
        EXPECT_EQ(symbol.symbology(), Symbology::Rmqr);
        EXPECT_EQ(symbol.height(), c.madeHeight) << c.text;
        EXPECT_EQ(symbol.width(), c.madeWidth) << c.text;
        EXPECT_EQ(symbol.version(), c.version) << c.text;
        EXPECT_EQ(symbol.level(), c.level);
        // rMQR has a single mask pattern, reported as 0, and a symbol that is not square has no
        // side, so side() is 0 and callers must use width() and height().
        EXPECT_EQ(symbol.mask(), 0);
        EXPECT_EQ(symbol.side(), 0);
        // One entry per module, without the quiet zone: R13x27 gives 27 x 13 = 351. This is an
        // ASSERT because the checks after it look into the modules.
        ASSERT_EQ(symbol.modules().size(), static_cast<std::size_t>(c.madeWidth * c.madeHeight));
        EXPECT_TRUE(symbol.dark(0, 0));                               // the finder's corner
        EXPECT_TRUE(symbol.dark(c.madeWidth - 1, c.madeHeight - 1));  // the sub-finder's
        for (glyphor::FileType type : {glyphor::FileType::Png, glyphor::FileType::Bmp}) {
            // Two modules is the quiet zone rMQR calls for, half of the four that a QR code needs.
            const std::vector<std::uint8_t> file =
                glyphor::renderFile(symbol, type, glyphor::DrawOptions().setQuietZone(2));
            const glyphor::Readings read = glyphor::readSymbolsFromBytes(file.data(), file.size());
            // It has to be an ASSERT: the next line takes element 0, which an empty result does
            // not have.
            ASSERT_EQ(read.symbols().size(), 1u) << c.text;
            const glyphor::ReadResult& r = read.symbols()[0];
            EXPECT_EQ(r.text(), c.text);
            EXPECT_EQ(r.symbology(), Symbology::Rmqr);
            EXPECT_EQ(r.version(), c.version);
            EXPECT_EQ(r.level(), c.level);
            EXPECT_EQ(r.mask(), 0);
            EXPECT_EQ(r.width(), c.madeWidth);
            EXPECT_EQ(r.height(), c.madeHeight);
            // The identifier is the one of a QR code without ECI; rMQR shares the letter Q, so
            // symbology() is what tells the two apart.
            EXPECT_EQ(r.symbologyIdentifier(), "]Q1");
            // The grid read from the picture must match the one drawn, module for module, which
            // also catches a picture that is mirrored or shifted yet still decodes.
            EXPECT_EQ(r.modules(), symbol.modules());
        }
    }
}

TEST(RmqrApiTest, SvgAndTextDrawingsAreWidthByHeight) {
    // The smallest height makes the drawing far wider than high, so swapped dimensions cannot pass
    // unnoticed.
    const glyphor::Symbol symbol = glyphor::makeSymbol(rmqrOptions("strip", 7, 43));
    const std::vector<std::uint8_t> svg = glyphor::renderFile(
        symbol, glyphor::FileType::Svg, glyphor::DrawOptions().setModuleSize(2).setQuietZone(2));
    // The view box counts modules, not pixels: 43 + 2 x 2 = 47 across and 7 + 2 x 2 = 11 down. The
    // module size of 2 does not enter into it.
    EXPECT_THAT(std::string(svg.begin(), svg.end()), HasSubstr("viewBox=\"0 0 47 11\""));
    const std::vector<std::uint8_t> text = glyphor::renderFile(
        symbol, glyphor::FileType::Text, glyphor::DrawOptions().setQuietZone(2));
    // Two module rows a line: 7 + 2 x 2 rows are 6 lines.
    const std::string lines(text.begin(), text.end());
    // The 11 rows are an odd number, so five lines hold two rows each and the sixth holds the one
    // left over; rounding down would lose the bottom row.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 6);
}

TEST(RmqrApiTest, SizeNames) {
    struct Case {
        std::string name;
        bool parsed;
        int height;
        int width;
    };
    // Parsing checks the form of a name, not whether the size exists: R8x43 is accepted here and
    // refused later by makeSymbol. The letters may be in either case, but a missing number, a
    // sign, a trailing space, a third number or four digits make the name invalid.
    const Case cases[] = {
        {"R13x59", true, 13, 59}, {"r7X43", true, 7, 43},   {"R8x43", true, 8, 43},
        {"R13", false, 0, 0},     {"R13x", false, 0, 0},    {"13x59", false, 0, 0},
        {"Rx59", false, 0, 0},    {"R+1x59", false, 0, 0},  {"R13x59 ", false, 0, 0},
        {"R1234x5", false, 0, 0}, {"R13x5x9", false, 0, 0}, {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Both start at 0 for every name, so a refused name must leave 0 in them and no half-read
        // number, such as the 13 of "R13x".
        int height = 0;
        int width = 0;
        EXPECT_EQ(glyphor::parseRmqrSize(c.name, height, width), c.parsed) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
    }
    EXPECT_EQ(glyphor::rmqrSizeName(17, 139), "R17x139");
}

TEST(RmqrApiTest, SettingsRmqrHasNoPlaceForSayWhy) {
    struct Case {
        glyphor::MakeOptions options;
        glyphor::ErrorKind kind;
        std::string message;
    };
    // These two carry a height or a width without being rMQR. They must be refused rather than
    // have the dimension silently ignored.
    glyphor::MakeOptions qrWithHeight;
    qrWithHeight.setText("1").setHeight(13);
    glyphor::MakeOptions microWithWidth;
    microWithWidth.setText("1").setSymbology(Symbology::MicroQr).setWidth(43);
    // Usage marks settings that contradict each other or rMQR, Encode a text that cannot be put
    // in. For the eleven digits in R7x43, the mode takes 3 bits, the count 4, three groups of
    // three digits 30 and the last two digits 7, together 44 against the 24 available. When one
    // dimension is free, the message names the fixed one instead of a size.
    const Case cases[] = {
        {rmqrOptions("1", 0, 0, Level::L), glyphor::ErrorKind::Usage, "levels M and H only"},
        {rmqrOptions("1", 0, 0, Level::Q), glyphor::ErrorKind::Usage, "levels M and H only"},
        {rmqrOptions("1", 8, 43), glyphor::ErrorKind::Usage, "R8x43 is no rMQR size"},
        {rmqrOptions("1", 7, 27), glyphor::ErrorKind::Usage, "R7x27 is no rMQR size"},
        {rmqrOptions("1", 12, 0), glyphor::ErrorKind::Usage, "height is 7, 9, 11, 13, 15 or 17"},
        {rmqrOptions("1", 0, 50), glyphor::ErrorKind::Usage, "width is 27, 43, 59, 77, 99 or 139"},
        {rmqrOptions("1", 0, 0).setVersion(3), glyphor::ErrorKind::Usage, "not by version"},
        {rmqrOptions("1", 0, 0).setMask(2), glyphor::ErrorKind::Usage, "one mask pattern"},
        {rmqrOptions("1", 0, 0).setHanzi(true), glyphor::ErrorKind::Usage, "no Hanzi mode"},
        {qrWithHeight, glyphor::ErrorKind::Usage, "choose an rMQR size"},
        {microWithWidth, glyphor::ErrorKind::Usage, "choose an rMQR size"},
        {rmqrOptions("", 0, 0), glyphor::ErrorKind::Encode, "empty"},
        {rmqrOptions("12345678901", 7, 43, Level::H), glyphor::ErrorKind::Encode,
         "does not fit R7x43 at level H: its data take 44 bits, R7x43 holds 24; R13x27 is the "
         "smallest that holds it"},
        {rmqrOptions("ABCDEFGHIJ", 7, 43, Level::H), glyphor::ErrorKind::Encode,
         "does not fit R7x43 at level H; R11x43 is the smallest that holds it"},
        {rmqrOptions(std::string(60, 'a'), 7, 0), glyphor::ErrorKind::Encode,
         "does not fit rMQR of height 7 at level M; R15x77 is the smallest"},
        {rmqrOptions(std::string(60, 'a'), 0, 43), glyphor::ErrorKind::Encode,
         "does not fit rMQR of width 43 at level M"},
        {rmqrOptions(std::string(200, 'a'), 0, 0, Level::H), glyphor::ErrorKind::Encode,
         "too long for rMQR at level H even in R17x139"},
    };
    for (const Case& c : cases) {
        try {
            glyphor::makeSymbol(c.options);
            // Reached when nothing was thrown; without it, options wrongly accepted would pass the
            // test.
            ADD_FAILURE() << "made: " << c.message;
        } catch (const glyphor::Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
    // A set of two symbols is refused as well, although these eight digits are themselves valid
    // rMQR content.
    EXPECT_THROW(glyphor::makeSymbolSet(rmqrOptions("12345678", 0, 0), 2), glyphor::Error);
}

}  // namespace
