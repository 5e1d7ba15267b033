// Symbols made by the qrencode tool, read as module matrices (no picture involved).
#include <gtest/gtest.h>

#include <string>

#include "content/content_decoder.h"
#include "symbology/decode_error.h"
#include "symbology/decoder_tables.h"
#include "support/qrencode.h"
#include "support/test_symbols.h"

namespace glyphor {
namespace {

using test::kLevelNames;
using test::MatrixSymbol;
using test::qrencodeMatrix;
using test::qrencodeStructured;

// Takes the decoder from the caller, so that a test can also check the level, version, runs or
// structured append fields that decoding leaves in it.
std::string decodeMatrix(const MatrixSymbol& symbol, ContentDecoder& decoder) {
    decoder.decode(symbol.version(), symbol.modules, symbol.side);
    return decoder.text;
}

// A text that makes qrencode switch between numeric, alphanumeric and 8-bit segments.
std::string mixedText(int length) {
    static const std::string pattern =
        "31415926535897932384 HELLO WORLD $%*+-./: 0123456789012 glyphor@example.org, "
        "\xE4\xBD\xA0\xE5\xA5\xBD ";
    std::string text;
    while (static_cast<int>(text.size()) < length) {
        text += pattern;
    }
    // The loop overshoots by up to one pattern, and this cuts the text to the exact length. The
    // cut may fall inside a multi-byte character, which does no harm because the tests compare
    // bytes, not characters.
    text.resize(length);
    return text;
}

class QrencodeEveryVersion : public testing::TestWithParam<int> {};

TEST_P(QrencodeEveryVersion, DecodesByteExact) {
    const int level = GetParam();
    for (int version = 1; version <= 40; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        // Half the data capacity as 8-bit bytes always fits the asked version.
        std::string text = mixedText(decoderVersionTable[version].dataCodewords[level] / 2);
        MatrixSymbol symbol =
            qrencodeMatrix({"-l", kLevelNames[level], "-v", std::to_string(version)}, text);
        // The tool may move to a larger version when a text does not fit, so this makes sure that
        // the version under test is the one decoded.
        ASSERT_EQ(symbol.version(), version);
        ContentDecoder decoder;
        EXPECT_EQ(decodeMatrix(symbol, decoder), text);
        EXPECT_EQ(decoder.ecLevel, level);
        EXPECT_EQ(decoder.version, version);
    }
}

// Range excludes its end, so the levels are 0 to 3. The lambda puts the level's name in the test
// name in place of an index.
INSTANTIATE_TEST_SUITE_P(Levels, QrencodeEveryVersion, testing::Range(0, 4),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kLevelNames[info.param]);
                         });

struct ModeCase {
    const char* name;
    std::vector<std::string> options;
    std::string text;
};

TEST(QrencodeModes, SingleModeSymbolsAcrossCountWidths) {
    std::string digits, upper, bytes;
    for (int i = 0; i < 3000; ++i) {
        // Steps of 7 modulo 10 give 0741852963 and repeat, so all ten digits occur and
        // neighbouring groups of three differ.
        digits += static_cast<char>('0' + (i * 7) % 10);
    }
    upper = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 $%*+-./:";
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    // The width of the character count changes at versions 10 and 27, so the cases lie on both
    // sides of those steps. The lengths also leave incomplete last groups: 400 and 1000 digits
    // leave one over, 401 and 2999 leave two, and the 63 characters of upper leave a single one
    // after the pairs.
    const ModeCase cases[] = {
        {"one digit", {"-v", "1"}, "7"},
        {"two digits", {"-v", "1"}, "42"},
        {"digits v9", {"-v", "9"}, digits.substr(0, 400)},
        {"digits v10", {"-v", "10"}, digits.substr(0, 401)},
        {"digits v27", {"-v", "27", "-l", "H"}, digits.substr(0, 1000)},
        {"digits v40", {"-v", "40"}, digits.substr(0, 2999)},
        {"alphanumeric v1", {"-v", "1"}, "HELLO WORLD"},
        {"alphanumeric odd v9", {"-v", "9"}, upper},
        {"alphanumeric v26", {"-v", "26", "-l", "Q"}, upper + upper + upper + upper + "X"},
        {"alphanumeric v40", {"-v", "40", "-l", "M"}, upper + upper},
        {"all bytes v9", {"-8", "-v", "9", "-l", "L"}, bytes},
        {"all bytes v10", {"-8", "-v", "10"}, bytes},
        {"all bytes v27", {"-8", "-v", "27", "-l", "H"}, bytes + bytes},
        {"lower case", {"-v", "3"}, "lower case text, 8-bit"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        MatrixSymbol symbol = qrencodeMatrix(c.options, c.text);
        // A side of 0 means there is no matrix to decode. ASSERT leaves the whole test, while the
        // EXPECT below lets the remaining cases run.
        ASSERT_NE(symbol.side, 0);
        ContentDecoder decoder;
        EXPECT_EQ(decodeMatrix(symbol, decoder), c.text);
    }
}

TEST(QrencodeModes, KanjiMode) {
    // Shift JIS "漢字の表" and a character from the second half of the table, with ASCII
    // around them: Kanji and 8-bit segments.
    const std::string text = "\x8A\xBF\x8E\x9A\x82\xCC\x95\x5C abc \xE0\x40";
    MatrixSymbol symbol = qrencodeMatrix({"-k"}, text);
    ASSERT_NE(symbol.side, 0);
    ContentDecoder decoder;
    EXPECT_EQ(decodeMatrix(symbol, decoder), text);
    // ECI 20 stands for Shift JIS. The first run must hold just the four two-byte characters; the
    // last of them ends in 5C, which alone would be an ASCII backslash.
    EXPECT_EQ(decoder.runs.front().eci, 20);
    EXPECT_EQ(decoder.runs.front().bytes, "\x8A\xBF\x8E\x9A\x82\xCC\x95\x5C");
}

TEST(QrencodeModes, StructuredAppendSet) {
    std::string text;
    for (int i = 0; i < 2; ++i) {
        text += "Structured append splits one message over several symbols. ";
    }
    // The text is 118 bytes, more than one version 3 symbol holds, so both versions have to split
    // it.
    for (const char* version : {"1", "3"}) {
        SCOPED_TRACE(version);
        const std::vector<MatrixSymbol> symbols = qrencodeStructured({"-v", version, "-8"}, text);
        ASSERT_GE(symbols.size(), 2u);
        int parity = 0;
        // The parity is the XOR of every byte of the whole message, so each symbol of the set
        // carries the same value. Reading through unsigned char keeps bytes above 127 from being
        // sign-extended.
        for (unsigned char c : text) {
            parity ^= c;
        }
        std::string joined;
        for (std::size_t k = 0; k < symbols.size(); ++k) {
            ContentDecoder decoder;
            joined += decodeMatrix(symbols[k], decoder);
            // Positions count from 0, and the parts are joined in that order.
            EXPECT_EQ(decoder.structuredAppend.position, static_cast<int>(k));
            EXPECT_EQ(decoder.structuredAppend.total, static_cast<int>(symbols.size()));
            EXPECT_EQ(decoder.structuredAppend.parity, parity);
        }
        EXPECT_EQ(joined, text);
    }
}

}  // namespace
}  // namespace glyphor
