#include <gtest/gtest.h>

#include <string>

#include "text/charset_guess.h"
#include "text/eci_text.h"

namespace glyphor {
namespace {

TEST(CharsetGuess, PicksTheCharsetTextWasWrittenIn) {
    struct Case {
        const char* name;
        std::string utf8;  // the text, converted to `eci` for the stored bytes
        int eci;
    } cases[] = {
        {"ASCII", "Plain ASCII, with digits 0123 and signs $%&.", 26},
        {"UTF-8 Chinese", "二维码生成器，中文文本。", 26},
        {"GBK Chinese", "二维码生成器，中文文本。", 29},
        {"GBK Chinese in ASCII", "Glyphor 二维码 v1.0 说明书", 29},
        {"GBK, two characters", "中文", 29},
        {"Shift JIS Japanese", "日本語のテキストです。カタカナも。", 20},
        {"Shift JIS, kanji only", "東京都千代田区", 20},
        {"Shift JIS with ASCII", "QRコード 2024年", 20},
        {"Latin-1 German", "Grüße aus Köln, schöne Straße", 3},
        {"Latin-1 French", "Le café à côté de l'hôtel était fermé.", 3},
        {"Latin-1 Spanish", "¿Dónde está el niño? Mañana.", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> bytes = utf8ToEciBytes(c.utf8, c.eci);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(guessCharset(*bytes), c.eci);
    }
}

// Half-width katakana read as GB 18030 hanzi on their own; beside Kanji mode's Shift JIS they
// are Shift JIS, while bytes that Shift JIS lacks keep the plain guess.
TEST(CharsetGuess, BytesBesideKanjiModeAreShiftJisWhenTheyCanBe) {
    const std::string halfWidth = "\xC0\xDE\xCC\xDE\xD9QR";  // ﾀﾞﾌﾞﾙQR
    EXPECT_EQ(guessCharset(halfWidth), 29);
    EXPECT_EQ(guessCharset(halfWidth, 20), 20);
    // 你好世界 in GB 18030 ends on a Shift JIS lead byte.
    EXPECT_EQ(guessCharset("\xC4\xE3\xBA\xC3\xCA\xC0\xBD\xE7", 20), 29);
    EXPECT_EQ(guessCharset("caf\xC3\xA9", 20), 26);
}

TEST(EciText, ConvertsBothWaysAndRefusesWhatACharsetLacks) {
    struct Case {
        int eci;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {3, "é", "\xE9"},
        {1, "ÿ", "\xFF"},
        {4, "ł", "\xB3"},                        // ISO-8859-2
        {7, "Ж", "\xB6"},                        // ISO-8859-5
        {18, "ș", "\xBA"},                       // ISO-8859-16
        {20, "漢字\\~", "\x8A\xBF\x8E\x9A\\~"},  // backslash and tilde stay ASCII
        {21, "ą", "\xB9"},                       // windows-1250
        {22, "Ж", "\xC6"},                       // windows-1251
        {23, "€", "\x80"},                       // windows-1252
        {24, "ع", "\xDA"},                       // windows-1256
        {25, "中A", std::string("\x4E\x2D\x00\x41", 4)},
        {26, "中", "\xE4\xB8\xAD"},
        {27, "ABC", "ABC"},
        {28, "中", "\xA4\xA4"},  // Big5
        {29, "中", "\xD6\xD0"},
        {30, "한", "\xC7\xD1"},  // EUC-KR
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eci);
        EXPECT_EQ(utf8ToEciBytes(c.utf8, c.eci), c.bytes);
        EXPECT_EQ(eciBytesToUtf8(c.bytes, c.eci), c.utf8);
    }
    EXPECT_EQ(utf8ToEciBytes("中", 3), std::nullopt);
    EXPECT_EQ(utf8ToEciBytes("é", 27), std::nullopt);
    EXPECT_EQ(utf8ToEciBytes("\xFF", 26), std::nullopt);
    EXPECT_EQ(utf8ToEciBytes("a", 14), std::nullopt);
    // Invalid sequences read as U+FFFD, and the rest goes on.
    EXPECT_EQ(eciBytesToUtf8("a\xFF"
                             "b",
                             20),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(eciBytesToUtf8(std::string("\xD8\x00\x00\x41", 4), 25),
              "\xEF\xBF\xBD"
              "A");
}

}  // namespace
}  // namespace glyphor
