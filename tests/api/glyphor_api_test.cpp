/*
 * Tests the library through its public header: symbols are made, drawn to files, bytes or raw
 * pixels, and read back to be compared with the original. made() supplies the symbols, pixelsOf()
 * paints them without the library's own drawing code, and kindOf() turns an expected exception
 * into a kind and a message. Later tests cover corner order, stored charsets, the kind and wording
 * of errors, and what happens to an existing file when a write fails. Each test that needs files
 * makes its own TempDir.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <glyphor/glyphor.h>

#include "support/process.h"

namespace {

using glyphor::ErrorKind;
using testing::HasSubstr;

// Options other than text and level keep their defaults, so the version and mask are the library's
// choice; tests compare with the returned symbol instead of assuming them.
glyphor::Symbol made(const std::string& text, glyphor::Level level = glyphor::Level::M) {
    glyphor::MakeOptions o;
    o.setText(text);
    o.setLevel(level);
    return glyphor::makeSymbol(o);
}

// The symbol drawn at `scale` pixels per module with a four-module quiet zone, as grey or as
// RGB pixels in the given dark colour on white.
std::vector<std::uint8_t> pixelsOf(const glyphor::Symbol& s, int scale, int channels,
                                   std::uint32_t dark, int& side) {
    // The 8 is the quiet zone on both sides: a version 1 symbol of 21 modules at scale 4 gives (21
    // + 8) * 4 = 116 pixels.
    side = (s.side() + 8) * scale;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * channels, 255);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Dividing before subtracting keeps the quiet zone negative: at scale 4, pixel 15
            // gives 3 - 4 = -1 and pixel 16 gives module 0. The range tests below come before
            // dark(), so it is asked only about modules inside the symbol.
            const int mx = x / scale - 4, my = y / scale - 4;
            if (mx < 0 || my < 0 || mx >= s.side() || my >= s.side() || !s.dark(mx, my)) {
                continue;
            }
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * side + x) * channels];
            for (int c = 0; c < std::min(channels, 3); ++c) {
                // The colour is 0xRRGGBB and the shift takes red first: 0x203060 gives 0x20, 0x30,
                // 0x60 for shifts of 16, 8 and 0. With one channel the colour is ignored and dark
                // is 0.
                p[c] = channels == 1 ? 0 : (dark >> (8 * (2 - c))) & 0xFF;
            }  // alpha stays 255
        }
    }
    return pixels;
}

// Runs the call and returns the kind of the glyphor::Error it throws, with its text in message. An
// exception of another type passes through and fails the test.
ErrorKind kindOf(const std::function<void()>& call, std::string& message) {
    try {
        call();
    } catch (const glyphor::Error& e) {
        message = e.what();
        return e.kind();
    }
    // The failure is recorded here because the Usage returned below is only a filler; without it,
    // a case that expects Usage would pass when nothing was thrown.
    ADD_FAILURE() << "no glyphor::Error thrown";
    return ErrorKind::Usage;
}

// Rows come first in Symbol::modules: the always-dark module beside the lower-left format
// information is at column 8, row side - 8, and reading hands back the same layout.
TEST(GlyphorApiTest, FilesOfEveryRasterTypeReadBackAsMade) {
    glyphor::test::TempDir dir;
    const glyphor::Symbol symbol = made("Glyphor API 1234567890", glyphor::Level::Q);
    // Each version adds four modules a side, from 21 at version 1 to 177 at version 40.
    ASSERT_EQ(symbol.side(), 17 + 4 * symbol.version());
    ASSERT_EQ(symbol.modules().size(), static_cast<std::size_t>(symbol.side() * symbol.side()));
    EXPECT_TRUE(symbol.dark(8, symbol.side() - 8));
    EXPECT_FALSE(symbol.dark(7, 7));  // the separator beside the top-left finder
    for (const auto type :
         {glyphor::FileType::Bmp, glyphor::FileType::MonoBmp, glyphor::FileType::Png}) {
        // The name has no extension, so writing must follow the type argument and reading must
        // recognise the format from the content.
        const std::string path = dir.file("s" + std::to_string(static_cast<int>(type)));
        glyphor::DrawOptions draw;
        draw.setModuleSize(3);
        glyphor::writeFile(path, symbol, type, draw);
        const std::vector<glyphor::ReadResult> results = glyphor::readSymbols(path);
        // An assertion rather than an expectation, since front() on an empty vector is undefined.
        ASSERT_EQ(results.size(), 1u);
        const glyphor::ReadResult& r = results.front();
        EXPECT_EQ(r.data(), "Glyphor API 1234567890");
        // The text is plain ASCII, so the stored bytes and the decoded text are the same.
        EXPECT_EQ(r.text(), r.data());
        EXPECT_EQ(r.level(), glyphor::Level::Q);
        EXPECT_EQ(r.version(), symbol.version());
        EXPECT_EQ(r.mask(), symbol.mask());
        EXPECT_EQ(r.side(), symbol.side());
        EXPECT_EQ(r.modules(), symbol.modules());
    }
}

// Encoded bytes in memory read as the same file from a path does, whatever their kind; cut
// short, they are refused saying so.
TEST(GlyphorApiTest, EncodedBytesInMemoryReadAsTheirFile) {
    glyphor::test::TempDir dir;
    const glyphor::Symbol symbol = made("bytes in memory");
    glyphor::DrawOptions draw;
    draw.setModuleSize(2);
    std::vector<std::string> files;
    for (const auto type : {glyphor::FileType::Bmp, glyphor::FileType::Png}) {
        const std::vector<std::uint8_t> bytes = glyphor::renderFile(symbol, type, draw);
        files.emplace_back(bytes.begin(), bytes.end());
    }
    // A plain PGM: the one kind simple enough to write here by hand.
    const int side = (symbol.side() + 8) * 2;
    // The header gives width, height and the largest grey value; the pixels follow as decimal
    // numbers separated by white space, with 0 as black.
    std::string pgm = "P2\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int mx = x / 2 - 4, my = y / 2 - 4;
            const bool dark = mx >= 0 && my >= 0 && mx < symbol.side() && my < symbol.side() &&
                              symbol.dark(mx, my);
            pgm += dark ? "0 " : "255 ";
        }
        pgm += '\n';
    }
    files.push_back(pgm);
    for (const std::string& file : files) {
        // The first two bytes tell the formats apart in a failure message: BM for BMP, P2 for the
        // PGM.
        SCOPED_TRACE(file.substr(0, 2));
        const auto fromMemory = glyphor::readSymbolsFromBytes(file.data(), file.size());
        // The same path is rewritten for each format, again without an extension to hint at the
        // type.
        const std::string path = dir.file("picture");
        glyphor::test::writeFileBytes(path, file);
        const auto fromPath = glyphor::readSymbols(path);
        ASSERT_EQ(fromMemory.size(), 1u);
        EXPECT_EQ(fromMemory.front().text(), "bytes in memory");
        EXPECT_EQ(fromMemory.front().modules(), fromPath.front().modules());
        // Corner 2 is the bottom-right one, opposite the symbol's first corner, so a difference in
        // scale or offset between the two routes would show in it.
        EXPECT_EQ(fromMemory.front().corners()[2].x, fromPath.front().corners()[2].x);

        std::string message;
        // Half the file still holds the format's opening bytes, so it is recognised and then runs
        // out of data; the error must say that and not call the format unknown.
        EXPECT_EQ(
            kindOf([&] { glyphor::readSymbolsFromBytes(file.data(), file.size() / 2); }, message),
            ErrorKind::Picture);
        EXPECT_THAT(message, HasSubstr("truncated"));
    }
    std::string message;
    // No bytes and unknown bytes are both Picture errors, told apart by their messages. The three
    // letters GIF alone do not count as a GIF file. A null pointer with a non-zero size is the
    // caller's mistake, hence Usage.
    EXPECT_EQ(kindOf([] { glyphor::readSymbolsFromBytes("", 0); }, message), ErrorKind::Picture);
    EXPECT_THAT(message, HasSubstr("empty"));
    EXPECT_EQ(kindOf([] { glyphor::readSymbolsFromBytes("GIF", 3); }, message), ErrorKind::Picture);
    EXPECT_THAT(message, HasSubstr("not a BMP, PNG, JPEG, GIF, WebP, TIFF or PNM picture"));
    EXPECT_EQ(kindOf([] { glyphor::readSymbolsFromBytes(nullptr, 10); }, message),
              ErrorKind::Usage);
}

// Every file type draws the quiet zone asked for: the SVG's view box, the terminal's lines
// (two module rows each) and the PNG's size, which still reads at two modules.
TEST(GlyphorApiTest, EveryFileTypeTakesTheQuietZone) {
    glyphor::test::TempDir dir;
    const glyphor::Symbol symbol = made("quiet zone");
    for (const int zone : {0, 2, 4, 11}) {
        glyphor::DrawOptions draw;
        draw.setQuietZone(zone);
        draw.setModuleSize(2);
        // The quiet zone is added on both sides: 21 modules with a zone of 2 make 25.
        const int total = symbol.side() + 2 * zone;
        const auto svg = glyphor::renderFile(symbol, glyphor::FileType::Svg, draw);
        EXPECT_THAT(std::string(svg.begin(), svg.end()),
                    HasSubstr("viewBox=\"0 0 " + std::to_string(total) + " " +
                              std::to_string(total) + "\""))
            << zone;
        const auto text = glyphor::renderFile(symbol, glyphor::FileType::Text, draw);
        // Rounded up because the total is odd, an odd side plus an even margin: 25 module rows
        // take 13 lines, the last one half used.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), (total + 1) / 2) << zone;
        const auto png = glyphor::renderFile(symbol, glyphor::FileType::Png, draw);
        // Guards the reads below, which go up to byte 23.
        ASSERT_GT(png.size(), 24u);
        // PNG stores integers with the high byte first. After the 8-byte signature and the 8 bytes
        // of chunk length and type, the width is at byte 16 and the height at byte 20.
        const auto be32 = [&](std::size_t at) {
            return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        };
        EXPECT_EQ(be32(16), 2 * total) << zone;  // IHDR width
        EXPECT_EQ(be32(20), 2 * total) << zone;
        // Reading back is tried only with a margin of two modules or more; for a zone of 0 just
        // the drawn size is checked.
        if (zone >= 2) {
            const std::string path = dir.file("z" + std::to_string(zone) + ".png");
            glyphor::writeFile(path, symbol, glyphor::FileType::Png, draw);
            EXPECT_EQ(glyphor::readSymbols(path).front().data(), "quiet zone") << zone;
        }
    }
}

// The same drawing is passed with one, three and four channels. The colour 0x203060 is dark
// without being black, so the RGB and RGBA rounds also check that colour is reduced to light and
// dark properly.
TEST(GlyphorApiTest, PixelsInMemoryReadInGreyRgbAndRgba) {
    const glyphor::Symbol symbol = made("pixels in memory");
    for (const int channels : {1, 3, 4}) {
        int side = 0;
        const auto pixels = pixelsOf(symbol, 4, channels, 0x203060, side);
        const auto results = glyphor::readSymbols(pixels.data(), side, side, channels);
        ASSERT_EQ(results.size(), 1u) << channels;
        EXPECT_EQ(results[0].data(), "pixels in memory") << channels;
        EXPECT_EQ(results[0].modules(), symbol.modules()) << channels;
    }
}

// A symbol on a transparent ground, as image libraries hand over RGBA: the light parts are
// transparent black, which only reads when they are put on white as a PNG file's are.
TEST(GlyphorApiTest, TransparentRgbaGroundReadsAsWhite) {
    const glyphor::Symbol symbol = made("transparent ground");
    int side = 0;
    auto pixels = pixelsOf(symbol, 4, 4, 0x000000, side);
    // One step is one RGBA pixel. The symbol is drawn in pure black, so a red value of 255 is
    // enough to mark a light pixel. Afterwards light and dark pixels are all black and differ only
    // in alpha, 0 against 255.
    for (std::size_t k = 0; k < pixels.size(); k += 4) {
        if (pixels[k] == 255) {
            pixels[k] = pixels[k + 1] = pixels[k + 2] = pixels[k + 3] = 0;
        }
    }
    const auto results = glyphor::readSymbols(pixels.data(), side, side, 4);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].data(), "transparent ground");
}

// A rotated picture keeps the corners in the symbol's own order: its top-left corner is
// where the picture's bottom-left was.
TEST(GlyphorApiTest, LocatedSymbolHasItsModulesAndCorners) {
    const glyphor::Symbol symbol = made("corners");
    int side = 0;
    const auto pixels = pixelsOf(symbol, 4, 1, 0, side);
    std::vector<std::uint8_t> turned(pixels.size());
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {  // a quarter turn clockwise
            // Pixel (x, y) moves to column side - 1 - y, row x, so the top-left pixel (0, 0) ends
            // up at the top right.
            turned[static_cast<std::size_t>(x) * side + (side - 1 - y)] = pixels[y * side + x];
        }
    }
    // The symbol starts 16 pixels in, four quiet modules of four pixels, and ends at far: for 21
    // modules 16 + 84 = 100 in a picture of 116.
    const int far = 16 + 4 * symbol.side();
    const struct {
        // A reference, so the table does not copy the pictures; both vectors outlive it.
        const std::vector<std::uint8_t>& pixels;
        std::array<glyphor::Corner, 4> corners;
    } cases[] = {
        {pixels, {{{16, 16}, {double(far), 16}, {double(far), double(far)}, {16, double(far)}}}},
        {turned,
         {{{double(side - 16), 16},
           {double(side - 16), double(far)},
           {double(side - far), double(far)},
           {double(side - far), 16}}}},
    };
    // Corners are expected clockwise from the symbol's own top-left. In the turned picture that
    // one lies at the top right, so the list starts there, and a result ordered by picture
    // position would fail. The tolerance of 2 pixels is half a module.
    for (const auto& c : cases) {
        const glyphor::LocatedSymbol located =
            glyphor::locateSymbol(c.pixels.data(), side, side, 1);
        EXPECT_EQ(located.version(), symbol.version());
        ASSERT_EQ(located.side(), symbol.side());
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(located.corners()[i].x, c.corners[i].x, 2.0) << i;
            EXPECT_NEAR(located.corners()[i].y, c.corners[i].y, 2.0) << i;
        }
    }
    glyphor::test::TempDir dir;
    const std::string path = dir.file("upright.png");
    glyphor::writeFile(path, symbol, glyphor::FileType::Png);
    // The overload that takes a path must find the same modules as were made, here with default
    // drawing options.
    EXPECT_EQ(glyphor::locateSymbol(path).modules(), symbol.modules());
}

TEST(GlyphorApiTest, AnsiStoresCodePage936AndReadsBack) {
    glyphor::MakeOptions o;
    o.setText("中文");
    o.setCharset(glyphor::Charset::Ansi);
    int side = 0;
    const auto pixels = pixelsOf(glyphor::makeSymbol(o), 4, 1, 0, side);
    const glyphor::ReadResult r = glyphor::readSymbols(pixels.data(), side, side, 1).front();
    // Code page 936 stores each of the two characters in two bytes, and data() hands them back
    // unconverted; decodeText() makes UTF-8 of them.
    EXPECT_EQ(r.data(), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(glyphor::decodeText(r.data(), glyphor::Charset::Ansi), "中文");
    // The literal is split because a hex escape takes every hex digit that follows, and the letter
    // a would be read as part of \xBF. The byte-order mark is dropped, and the invalid byte FF
    // becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(glyphor::decodeText("\xEF\xBB\xBF"
                                  "a\xFF",
                                  glyphor::Charset::Utf8),
              "a\xEF\xBF\xBD");
    // A leading byte-order mark is not counted as a loss. The emoji has no form in code page 936,
    // so it is lost with Ansi but kept with Utf8.
    EXPECT_FALSE(glyphor::losesCharacters("\xEF\xBB\xBF中文", glyphor::Charset::Ansi));
    EXPECT_TRUE(glyphor::losesCharacters("中文 \xF0\x9F\x98\x80", glyphor::Charset::Ansi));
    EXPECT_FALSE(glyphor::losesCharacters("中文 \xF0\x9F\x98\x80", glyphor::Charset::Utf8));
}

TEST(GlyphorApiTest, EveryFailureIsAnErrorOfItsKind) {
    glyphor::test::TempDir dir;
    const glyphor::Symbol symbol = made("x");
    const std::string text = dir.file("not-a-picture.png");
    glyphor::test::writeFileBytes(text, "just some text");
    // Holds 4096 bytes, enough for 64 x 64 grey pixels. The calls below that claim two channels or
    // 20000 x 20000 pixels describe more than that, so they have to be refused before the pixels
    // are looked at.
    const std::vector<std::uint8_t> white(64 * 64, 255);
    // Returns a call to be run later inside kindOf(), where its exception is caught. The setter is
    // captured by value because the argument is gone by then. Each call starts from default
    // options with a valid text, so only the changed setting can be at fault.
    const auto makeWith = [](std::function<void(glyphor::MakeOptions&)> set) {
        return [set] {
            glyphor::MakeOptions o;
            o.setText("x");
            set(o);
            glyphor::makeSymbol(o);
        };
    };
    // Works as makeWith does, for drawing. The symbol is captured by reference and lives until the
    // test ends.
    const auto drawWith = [&](std::function<void(glyphor::DrawOptions&)> set) {
        return [set, &symbol] {
            glyphor::DrawOptions o;
            set(o);
            glyphor::renderFile(symbol, glyphor::FileType::Png, o);
        };
    };
    const struct {
        std::function<void()> call;
        ErrorKind kind;
        // A part that the error text must contain. An empty string matches anything, so those rows
        // check the kind and that some message is given.
        std::string message;
    } cases[] = {
        {makeWith([](auto& o) { o.setVersion(41); }), ErrorKind::Usage, "version"},
        {makeWith([](auto& o) { o.setMask(8); }), ErrorKind::Usage, "mask"},
        {makeWith([](auto& o) { o.setText(""); }), ErrorKind::Encode, "nothing to encode"},
        {makeWith([](auto& o) { o.setText(std::string(3000, 'a')); }), ErrorKind::Encode,
         "(3000 bytes) is too long for level M even at version 40"},
        {makeWith([](auto& o) { o.setText(std::string(1u << 20, 'a')); }), ErrorKind::Encode,
         "more than 65536 bytes"},
        {makeWith([](auto& o) {
             // In byte mode the data are 4 bits of mode, 8 bits of length and 100 * 8 bits of
             // text, 812 in all. Extension is turned off so that the version asked for is a limit;
             // otherwise a larger one would be taken.
             o.setText(std::string(100, 'a'));
             o.setVersion(2);
             o.setAutoExtend(false);
         }),
         ErrorKind::Encode,
         "(100 bytes) needs version 6 at level M, more than version 2: its data take 812 bits, "
         "version 2 at level M holds 224"},
        {drawWith([](auto& o) { o.setModuleSize(0); }), ErrorKind::Usage, "module size"},
        {drawWith([](auto& o) { o.setModuleSize(101); }), ErrorKind::Usage, "module size"},
        // Version 1 at 100 pixels a module is 2500 pixels, version 40 would be 18500.
        {[] {
             glyphor::MakeOptions o;
             o.setText("x");
             // Version 40 has 177 modules a side; with four quiet modules on each side and 100
             // pixels a module that is (177 + 8) * 100 = 18500. The module size is in range by
             // itself, so only the total can be refused.
             o.setVersion(40);
             glyphor::DrawOptions d;
             d.setModuleSize(100);
             glyphor::renderFile(glyphor::makeSymbol(o), glyphor::FileType::Png, d);
         },
         ErrorKind::Usage, "the picture would be 18500 pixels a side, more than 16384"},
        {drawWith([](auto& o) { o.setForeground(0x1000000); }), ErrorKind::Usage, "colour"},
        {drawWith([](auto& o) { o.setQuietZone(-1); }), ErrorKind::Usage, "quiet zone"},
        {drawWith([](auto& o) { o.setQuietZone(41); }), ErrorKind::Usage, "quiet zone"},
        {[] { glyphor::renderFile(glyphor::Symbol{}, glyphor::FileType::Svg, {}); },
         ErrorKind::Usage, "modules"},
        {[&] { glyphor::readSymbols(text); }, ErrorKind::Picture, ""},
        {[&] { glyphor::readSymbols(dir.file("missing.png")); }, ErrorKind::Picture, ""},
        {[&] { glyphor::readSymbols(white.data(), 0, 64, 1); }, ErrorKind::Usage, ""},
        {[&] { glyphor::readSymbols(white.data(), 64, 64, 2); }, ErrorKind::Usage, "channels"},
        {[&] { glyphor::readSymbols(white.data(), 20000, 20000, 1); }, ErrorKind::Picture, "20000"},
        {[&] { glyphor::writeFile(dir.file("no/such/x.png"), symbol, glyphor::FileType::Png); },
         ErrorKind::Write, "cannot write"},
        {[] { glyphor::fileTypeForPath("symbol.gif"); }, ErrorKind::Usage, ".gif"},
        // The name must not be cut short at a NUL and land on another file.
        {[&] {
             // The length is given because a plain C string would end at its leading NUL and add
             // nothing. The part before the NUL names an existing file, which a shortened path
             // would overwrite.
             glyphor::writeFile(text + std::string("\0.png", 5), symbol, glyphor::FileType::Png);
         },
         ErrorKind::Usage, "NUL"},
        {[&] { glyphor::readSymbols(text + std::string("\0x", 2)); }, ErrorKind::Usage, "NUL"},
        {[&] { glyphor::locateSymbol(text + std::string("\0x", 2)); }, ErrorKind::Usage, "NUL"},
    };
    for (const auto& c : cases) {
        std::string message;
        // The call runs while the comparison is evaluated, so message is already filled when it is
        // printed on a mismatch.
        EXPECT_EQ(kindOf(c.call, message), c.kind) << message;
        EXPECT_THAT(message, HasSubstr(c.message));
        EXPECT_FALSE(message.empty());
    }
}

TEST(GlyphorApiTest, AFailedWriteKeepsTheFileThere) {
    glyphor::test::TempDir dir;
    const std::string path = dir.file("kept.svg");
    glyphor::test::writeFileBytes(path, "old");
    glyphor::Symbol broken = made("x");
    std::vector<std::uint8_t> modules = broken.modules();
    // One module fewer than the side calls for, which makes the symbol impossible to draw.
    modules.pop_back();
    broken.setModules(modules);
    EXPECT_THROW(glyphor::writeFile(path, broken, glyphor::FileType::Svg), glyphor::Error);
    // The write was refused, and the earlier content must still be there in full, neither emptied
    // nor partly replaced.
    EXPECT_EQ(glyphor::test::readFileBytes(path), "old");
}

TEST(GlyphorApiTest, FileTypesByExtension) {
    // Upper and lower case count the same, and only the last dot of the file name matters, so the
    // one in dir.v2 is passed over.
    EXPECT_EQ(glyphor::fileTypeForPath("a.BMP"), glyphor::FileType::Bmp);
    EXPECT_EQ(glyphor::fileTypeForPath("dir.v2/a.png"), glyphor::FileType::Png);
    EXPECT_EQ(glyphor::fileTypeForPath("a.svg"), glyphor::FileType::Svg);
    EXPECT_EQ(glyphor::fileTypeForPath("a.txt"), glyphor::FileType::Text);
    // The dot belongs to the directory and the file itself has no extension, so no type can be
    // derived.
    EXPECT_THROW(glyphor::fileTypeForPath("dir.png/a"), glyphor::Error);
}

}  // namespace
