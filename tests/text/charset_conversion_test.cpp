#include "text/charset_conversion.h"

#include <gtest/gtest.h>

namespace glyphor {
namespace {

TEST(CharsetConversionTest, RoundTripsBetweenCodePage936AndUtf8) {
    struct Case {
        std::string ansi, utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"plain ASCII 0123 ~!@#", "plain ASCII 0123 ~!@#"},
        {"\xD6\xD0", "\xE4\xB8\xAD"},  // U+4E2D
        {"\xD6\xD0\xCE\xC4 QR \xB6\xFE\xCE\xAC\xC2\xEB",
         "\xE4\xB8\xAD\xE6\x96\x87 QR \xE4\xBA\x8C\xE7\xBB\xB4\xE7\xA0\x81"},  // 中文 QR 二维码
        {"\xCC\xE1\xCA\xBE\xD0\xC5\xCF\xA2\xA3\xBA",
         "\xE6\x8F\x90\xE7\xA4\xBA\xE4\xBF\xA1\xE6\x81\xAF\xEF\xBC\x9A"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},  // NUL does not end the text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
    }
}

TEST(CharsetConversionTest, ByteOrderMark) {
    EXPECT_EQ(Utf8ToAnsi("\xEF\xBB\xBF\xE4\xB8\xAD"), "\xD6\xD0");
    EXPECT_EQ(Utf8ToAnsi("\xEF\xBB\xBF"), "");
    EXPECT_EQ(AnsiToUtf8("\xD6\xD0").rfind("\xEF\xBB\xBF", 0), std::string::npos);
}

TEST(CharsetConversionTest, InvalidAndUnrepresentableInputBecomesQuestionMarks) {
    struct Case {
        std::string input, expected;
    };
    const Case fromAnsi[] = {
        {"\xFF", "?"},
        {"a\xFF"
         "b",
         "a?b"},
        {"\xD6", "?"},  // lead byte cut off at the end
        {"x\xD6\xD0\xD6", "x\xE4\xB8\xAD?"},
    };
    for (const Case& c : fromAnsi) {
        EXPECT_EQ(AnsiToUtf8(c.input), c.expected);
    }
    const Case fromUtf8[] = {
        {"\xC3\x28", "?("},           // bad continuation
        {"\xC0\xAF", "??"},           // overlong
        {"\xE4\xB8", "?"},            // cut off at the end
        {"\xED\xA0\x80z", "???z"},    // surrogate
        {"\xF0\x9F\x98\x80!", "?!"},  // U+1F600 is not in the code page
        {"\xE4\xB8\xAD\xF0\x9F\x98\x80\xE4\xB8\xAD", "\xD6\xD0?\xD6\xD0"},
    };
    for (const Case& c : fromUtf8) {
        EXPECT_EQ(Utf8ToAnsi(c.input), c.expected);
    }
    // A long invalid run neither loops nor grows without bound.
    EXPECT_EQ(Utf8ToAnsi(std::string(100000, '\xFF')), std::string(100000, '?'));
    EXPECT_EQ(AnsiToUtf8(std::string(100000, '\xFF')), std::string(100000, '?'));
}

}  // namespace
}  // namespace glyphor
