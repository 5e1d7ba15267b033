#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glyphor/glyphor.h>

#include "support/process.h"

namespace {

using glyphor::ErrorKind;
using testing::HasSubstr;

glyphor::Symbol made(const std::string& text, glyphor::Level level = glyphor::Level::M) {
    glyphor::MakeOptions o;
    o.text = text;
    o.level = level;
    return glyphor::makeSymbol(o);
}

// The symbol drawn at `scale` pixels per module with a four-module quiet zone, as grey or as
// RGB pixels in the given dark colour on white.
std::vector<std::uint8_t> pixelsOf(const glyphor::Symbol& s, int scale, int channels,
                                   std::uint32_t dark, int& side) {
    side = (s.side + 8) * scale;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * channels, 255);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int mx = x / scale - 4, my = y / scale - 4;
            if (mx < 0 || my < 0 || mx >= s.side || my >= s.side || !s.dark(mx, my)) {
                continue;
            }
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * side + x) * channels];
            for (int c = 0; c < channels; ++c) {
                p[c] = channels == 1 ? 0 : (dark >> (8 * (2 - c))) & 0xFF;
            }
        }
    }
    return pixels;
}

ErrorKind kindOf(const std::function<void()>& call, std::string& message) {
    try {
        call();
    } catch (const glyphor::Error& e) {
        message = e.what();
        return e.kind();
    }
    ADD_FAILURE() << "no glyphor::Error thrown";
    return ErrorKind::Usage;
}

// Rows come first in Symbol::modules: the always-dark module beside the lower-left format
// information is at column 8, row side - 8, and reading hands back the same layout.
TEST(GlyphorApiTest, FilesOfEveryRasterTypeReadBackAsMade) {
    glyphor::test::TempDir dir;
    const glyphor::Symbol symbol = made("Glyphor API 1234567890", glyphor::Level::Q);
    ASSERT_EQ(symbol.side, 17 + 4 * symbol.version);
    ASSERT_EQ(symbol.modules.size(), static_cast<std::size_t>(symbol.side * symbol.side));
    EXPECT_TRUE(symbol.dark(8, symbol.side - 8));
    EXPECT_FALSE(symbol.dark(7, 7));  // the separator beside the top-left finder
    for (const auto type :
         {glyphor::FileType::Bmp, glyphor::FileType::MonoBmp, glyphor::FileType::Png}) {
        const std::string path = dir.file("s" + std::to_string(static_cast<int>(type)));
        glyphor::DrawOptions draw;
        draw.moduleSize = 3;
        glyphor::writeFile(path, symbol, type, draw);
        const std::vector<glyphor::ReadResult> results = glyphor::readSymbols(path);
        ASSERT_EQ(results.size(), 1u);
        const glyphor::ReadResult& r = results.front();
        EXPECT_EQ(r.data, "Glyphor API 1234567890");
        EXPECT_EQ(r.text, r.data);
        EXPECT_EQ(r.level, glyphor::Level::Q);
        EXPECT_EQ(r.version, symbol.version);
        EXPECT_EQ(r.mask, symbol.mask);
        EXPECT_EQ(r.side, symbol.side);
        EXPECT_EQ(r.modules, symbol.modules);
    }
}

TEST(GlyphorApiTest, PixelsInMemoryReadInGreyRgbAndRgba) {
    const glyphor::Symbol symbol = made("pixels in memory");
    for (const int channels : {1, 3, 4}) {
        int side = 0;
        const auto pixels = pixelsOf(symbol, 4, channels, 0x203060, side);
        const auto results = glyphor::readSymbols(pixels.data(), side, side, channels);
        ASSERT_EQ(results.size(), 1u) << channels;
        EXPECT_EQ(results[0].data, "pixels in memory") << channels;
        EXPECT_EQ(results[0].modules, symbol.modules) << channels;
    }
}

TEST(GlyphorApiTest, AnsiStoresCodePage936AndReadsBack) {
    glyphor::MakeOptions o;
    o.text = "中文";
    o.charset = glyphor::Charset::Ansi;
    int side = 0;
    const auto pixels = pixelsOf(glyphor::makeSymbol(o), 4, 1, 0, side);
    const glyphor::ReadResult r = glyphor::readSymbols(pixels.data(), side, side, 1).front();
    EXPECT_EQ(r.data, "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(glyphor::decodeText(r.data, glyphor::Charset::Ansi), "中文");
    EXPECT_EQ(glyphor::decodeText("\xEF\xBB\xBF"
                                  "a\xFF",
                                  glyphor::Charset::Utf8),
              "a\xEF\xBF\xBD");
}

TEST(GlyphorApiTest, EveryFailureIsAnErrorOfItsKind) {
    glyphor::test::TempDir dir;
    const glyphor::Symbol symbol = made("x");
    const std::string text = dir.file("not-a-picture.png");
    glyphor::test::writeFileBytes(text, "just some text");
    const std::vector<std::uint8_t> white(64 * 64, 255);
    const auto makeWith = [](std::function<void(glyphor::MakeOptions&)> set) {
        return [set] {
            glyphor::MakeOptions o;
            o.text = "x";
            set(o);
            glyphor::makeSymbol(o);
        };
    };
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
        std::string message;
    } cases[] = {
        {makeWith([](auto& o) { o.version = 41; }), ErrorKind::Usage, "version"},
        {makeWith([](auto& o) { o.mask = 8; }), ErrorKind::Usage, "mask"},
        {makeWith([](auto& o) { o.text.clear(); }), ErrorKind::Encode, "nothing to encode"},
        {makeWith([](auto& o) { o.text.assign(3000, 'a'); }), ErrorKind::Encode,
         "(3000 bytes) is too long for level M even at version 40"},
        {makeWith([](auto& o) { o.text.assign(1u << 20, 'a'); }), ErrorKind::Encode,
         "more than 65536 bytes"},
        {makeWith([](auto& o) {
             o.text.assign(100, 'a');
             o.version = 2;
             o.autoExtend = false;
         }),
         ErrorKind::Encode, "(100 bytes) needs version 6 at level M, more than version 2"},
        {drawWith([](auto& o) { o.moduleSize = 0; }), ErrorKind::Usage, "module size"},
        {drawWith([](auto& o) { o.moduleSize = 21; }), ErrorKind::Usage, "module size"},
        {drawWith([](auto& o) { o.foreground = 0x1000000; }), ErrorKind::Usage, "colour"},
        {[] { glyphor::renderFile(glyphor::Symbol{}, glyphor::FileType::Svg, {}); },
         ErrorKind::Usage, "modules"},
        {[&] { glyphor::readSymbols(text); }, ErrorKind::Picture, ""},
        {[&] { glyphor::readSymbols(dir.file("missing.png")); }, ErrorKind::Picture, ""},
        {[&] { glyphor::readSymbols(white.data(), 64, 64, 1); }, ErrorKind::Locate, ""},
        {[&] { glyphor::readSymbols(white.data(), 0, 64, 1); }, ErrorKind::Usage, ""},
        {[&] { glyphor::readSymbols(white.data(), 64, 64, 2); }, ErrorKind::Usage, "channels"},
        {[&] { glyphor::readSymbols(white.data(), 20000, 20000, 1); }, ErrorKind::Picture, "20000"},
        {[&] { glyphor::writeFile(dir.file("no/such/x.png"), symbol, glyphor::FileType::Png); },
         ErrorKind::Write, "cannot write"},
        {[] { glyphor::fileTypeForPath("symbol.gif"); }, ErrorKind::Usage, ".gif"},
    };
    for (const auto& c : cases) {
        std::string message;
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
    broken.modules.pop_back();
    EXPECT_THROW(glyphor::writeFile(path, broken, glyphor::FileType::Svg), glyphor::Error);
    EXPECT_EQ(glyphor::test::readFileBytes(path), "old");
}

TEST(GlyphorApiTest, FileTypesByExtension) {
    EXPECT_EQ(glyphor::fileTypeForPath("a.BMP"), glyphor::FileType::Bmp);
    EXPECT_EQ(glyphor::fileTypeForPath("dir.v2/a.png"), glyphor::FileType::Png);
    EXPECT_EQ(glyphor::fileTypeForPath("a.svg"), glyphor::FileType::Svg);
    EXPECT_EQ(glyphor::fileTypeForPath("a.txt"), glyphor::FileType::Text);
    EXPECT_THROW(glyphor::fileTypeForPath("dir.png/a"), glyphor::Error);
}

}  // namespace
