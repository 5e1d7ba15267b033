// ECI, structured append, FNC1, Kanji and Hanzi from our encoder: read back by our decoder and
// by zxing-cpp to the same text.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "content/content_decoder.h"
#include "encoder/symbol_encoder.h"
#include "support/module_picture.h"
#include "support/process.h"
#include "text/charset_conversion.h"
#include "text/eci_text.h"

namespace glyphor {
namespace {

using Extensions = SymbolEncoder::Extensions;

// Returns null when the encoder refuses the input, so tests for invalid extensions check for null
// while the others must assert the pointer before using it. The -1 leaves the choice of mask to
// the encoder, and version 0 leaves the choice of size to it.
std::unique_ptr<SymbolEncoder> encoded(const std::string& bytes, const Extensions& e,
                                       int ecLevel = 1, int version = 0) {
    auto encoder = std::make_unique<SymbolEncoder>();
    encoder->extensions = e;
    if (!encoder->encode(ecLevel, version, true, -1, std::string_view(bytes))) {
        return nullptr;
    }
    return encoder;
}

// The decoder gets the module matrix directly, without an image in between, so a failure here
// concerns the content and not the detection of the symbol.
std::unique_ptr<ContentDecoder> decoded(const SymbolEncoder& encoder) {
    auto decoder = std::make_unique<ContentDecoder>();
    decoder->decode(encoder.version, encoder.modules, encoder.side);
    return decoder;
}

// What zxing-cpp's reader says of the symbol: its text (UTF-8) and symbology identifier.
struct PeerReading {
    std::string text;
    std::string identifier;
    bool hasEci = false;
};
// Writes the symbol as a PGM image, runs the reader on it as a separate process and picks the
// labelled lines out of its output. A non-zero exit code gives nullopt. The temporary directory
// has to outlive the process, which reads the image from it.
std::optional<PeerReading> readWithZxing(const SymbolEncoder& encoder) {
    test::TempDir dir;
    const std::string path = dir.file("symbol.pgm");
    test::writeFileBytes(path, test::modulePgm(encoder.modules, encoder.side));
    const test::ProcessResult r = test::runProcess({ZXINGREADER, "-format", "QRCode", path});
    if (r.exitCode != 0) {
        return std::nullopt;
    }
    PeerReading reading;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // The text lies between the first and the last quote of the line, so quotes inside the
        // text itself are kept.
        if (line.starts_with("Text:") && line.find('"') != std::string::npos) {
            const auto open = line.find('"');
            reading.text = line.substr(open + 1, line.rfind('"') - open - 1);
        } else if (line.starts_with("HasECI:")) {
            reading.hasEci = line.find("true") != std::string::npos;
        } else if (line.starts_with("Identifier:")) {
            reading.identifier = line.substr(line.find(']'));
        }
    }
    return reading;
}

TEST(EncoderExtensions, EciCharsetsReadBackByUsAndByZxing) {
    struct Case {
        int eci;
        std::string utf8;
    } cases[] = {
        {26, "二维码 UTF-8 ✓"}, {3, "Grüße aus Köln"},    {4, "Zażółć gęślą jaźń"},
        {7, "Съешь же ещё"},    {20, "日本語のテキスト"}, {22, "Привет, мир"},
        {23, "Café €5"},        {25, "中文 UTF-16"},      {28, "繁體中文"},
        {29, "中文 GB 18030"},  {30, "한국어"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eci);
        // The symbol carries the bytes of the charset, not UTF-8, so the text is converted before
        // encoding. The decoder must return those same bytes in text and the converted form in
        // utf8Text.
        const std::optional<std::string> bytes = utf8ToEciBytes(c.utf8, c.eci);
        ASSERT_TRUE(bytes);
        Extensions e;
        e.eci = c.eci;
        const auto encoder = encoded(*bytes, e);
        ASSERT_TRUE(encoder);
        const auto decoder = decoded(*encoder);
        EXPECT_EQ(decoder->text, *bytes);
        EXPECT_EQ(decoder->eci, c.eci);
        EXPECT_EQ(decoder->utf8Text, c.utf8);
        EXPECT_EQ(decoder->symbologyIdentifier(), "]Q2");
        const std::optional<PeerReading> peer = readWithZxing(*encoder);
        ASSERT_TRUE(peer);
        EXPECT_EQ(peer->text, c.utf8);
        // Its identifier stays ]Q1 with an ECI; ISO/IEC 18004 gives ]Q2 to such a symbol.
        EXPECT_TRUE(peer->hasEci);
    }
}

TEST(EncoderExtensions, EciDesignatorInOneTwoOrThreeBytes) {
    // Mode 0111, then the designator: 0 and 7 bits, 10 and 14 bits, 110 and 21 bits.
    const std::pair<int, std::string> cases[] = {
        {0,
         "0111"
         "00000000"},
        {127,
         "0111"
         "01111111"},
        {128,
         "0111"
         "10000000"
         "10000000"},
        {16383,
         "0111"
         "10111111"
         "11111111"},
        {16384,
         "0111"
         "11000000"
         "01000000"
         "00000000"},
        {999999,
         "0111"
         "11001111"
         "01000010"
         "00111111"},
    };
    for (const auto& [eci, bits] : cases) {
        SCOPED_TRACE(eci);
        Extensions e;
        e.eci = eci;
        const auto encoder = encoded("A", e);
        ASSERT_TRUE(encoder);
        std::string written;
        for (std::size_t k = 0; k < bits.size(); ++k) {
            // Bits are read from the most significant end of each byte: k = 0 is the top bit of
            // byte 0 and k = 8 the top bit of byte 1. The conditional binds more loosely than &,
            // so one character is appended for each bit.
            written += (encoder->dataCodewordBuf[k / 8] >> (7 - k % 8)) & 1 ? '1' : '0';
        }
        EXPECT_EQ(written, bits);
    }
    Extensions e;
    // The limit is 999999, not the size of the field: 21 bits would hold values up to 2097151, but
    // the encoder must refuse the next number.
    e.eci = 1000000;
    EXPECT_FALSE(encoded("A", e));
}

TEST(EncoderExtensions, Gs1ReadBackByUsAndByZxing) {
    // Two element strings with a group separator between them, '%' kept as it is.
    const std::string text =
        "01095011010209171719050810ABCD1234\x1D"
        "10%AB";
    Extensions e;
    e.fnc1First = true;
    const auto encoder = encoded(text, e);
    ASSERT_TRUE(encoder);
    const auto decoder = decoded(*encoder);
    EXPECT_EQ(decoder->text, text);
    EXPECT_EQ(decoder->fnc1, Fnc1::First);
    EXPECT_EQ(decoder->symbologyIdentifier(), "]Q3");
    const std::optional<PeerReading> peer = readWithZxing(*encoder);
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->identifier, "]Q3");
    EXPECT_EQ(peer->text, text);
}

TEST(EncoderExtensions, KanjiAndHanziModesRoundTrip) {
    const std::string japanese = "漢字とかな、ASCII 123 と ｶﾅ";
    const std::string chinese = "二维码生成器：中文文本，GB 2312 汉字。";
    // Each text mixes double-byte characters with ASCII, so the encoder has to change modes within
    // one symbol. ECI 20 is used only to convert the Japanese text; the eci extension stays unset,
    // so the value checked on the first run comes from the Kanji segment itself.
    struct Case {
        const char* name;
        std::string bytes;
        bool kanji;
        std::string peerText;
    } cases[] = {
        {"kanji", *utf8ToEciBytes(japanese, 20), true, japanese},
        {"hanzi", Utf8ToAnsi(chinese), false, chinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conditional below yields a reference to one of the two flags, so exactly one mode is
        // switched on in each case.
        Extensions e;
        (c.kanji ? e.kanji : e.hanzi) = true;
        const auto encoder = encoded(c.bytes, e);
        ASSERT_TRUE(encoder);
        // The same bytes without the extension are the baseline. Text that reads back correctly
        // would not prove that the compact mode was used, but a smaller bit count does.
        const auto plain = encoded(c.bytes, {});
        // 13 bits a character instead of 16.
        EXPECT_LT(encoder->dataBitCount, plain->dataBitCount);
        const auto decoder = decoded(*encoder);
        EXPECT_EQ(decoder->text, c.bytes);
        if (c.kanji) {
            // The Kanji segments say Shift JIS; ASCII and half-width kana stay unnamed bytes.
            EXPECT_EQ(decoder->runs.front().eci, 20);
        }
        const std::optional<PeerReading> peer = readWithZxing(*encoder);
        ASSERT_TRUE(peer);
        EXPECT_EQ(peer->text, c.peerText);
    }
}

TEST(EncoderExtensions, StructuredAppendHeaderAndItsLimits) {
    // The structured append header is combined with an ECI to show that both survive in one
    // symbol.
    Extensions e;
    e.saPosition = 2;
    e.saTotal = 5;
    e.saParity = 0xA7;
    e.eci = 26;
    const auto encoder = encoded("part", e);
    ASSERT_TRUE(encoder);
    const auto decoder = decoded(*encoder);
    EXPECT_EQ(decoder->text, "part");
    EXPECT_EQ(decoder->structuredAppend.position, 2);
    EXPECT_EQ(decoder->structuredAppend.total, 5);
    EXPECT_EQ(decoder->structuredAppend.parity, 0xA7);
    EXPECT_EQ(decoder->eci, 26);
    // Positions count from zero, so position 5 of 5 is already past the end. A total of 17 exceeds
    // the limit of 16 symbols, and a total of 0 is refused as well.
    for (auto [position, total] : {std::pair{5, 5}, {0, 17}, {0, 0}}) {
        Extensions bad;
        bad.saPosition = position;
        bad.saTotal = total;
        EXPECT_FALSE(encoded("part", bad));
    }
}

TEST(EncoderExtensions, WithoutExtensionsTheSymbolIsUnchanged) {
    // Extensions that do not apply to the text leave it as the plain encoder makes it.
    const std::string text = "Plain text 12345 HELLO";
    // The text is pure ASCII and gives neither mode a double-byte character to take. Comparing
    // whole matrices also covers the version and the mask, not just the data bits.
    const auto plain = encoded(text, {});
    Extensions e;
    e.kanji = true;
    const auto kanji = encoded(text, e);
    e = {};
    e.hanzi = true;
    const auto hanzi = encoded(text, e);
    ASSERT_TRUE(plain && kanji && hanzi);
    EXPECT_EQ(kanji->modules, plain->modules);
    EXPECT_EQ(hanzi->modules, plain->modules);
}

}  // namespace
}  // namespace glyphor
