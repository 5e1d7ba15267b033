/*
 * Checks the conversion between a form of labelled Chinese lines and a MECARD string, in both
 * directions, and the byte replacement for code page 936 text. Expected texts with Chinese
 * characters are written as UTF-8 and passed through ansi, so the comparisons are made on code
 * page bytes. Both converters rewrite their argument in place and report the outcome by their
 * return value; a text they do not accept must come back unchanged.
 */
#include "text/business_card.h"

#include <gtest/gtest.h>

#include <string>

#include "text/ansi_literal.h"

namespace glyphor {
namespace {

// The form with the given values after the seven labels (UTF-8 in, code page 936 out).
std::string form(const char* name, const char* tel = "", const char* org = "", const char* til = "",
                 const char* email = "", const char* adr = "", const char* note = "") {
    // Empty values still leave their labels in place, and no break follows the last one, so
    // form("") is the bare template.
    return ansi(std::string("->姓名：") + name + "\r\n->电话：" + tel + "\r\n->公司：" + org +
                "\r\n->职位：" + til + "\r\n->邮箱：" + email + "\r\n->地址：" + adr +
                "\r\n->备注：" + note);
}

TEST(BusinessCard, TemplateIsTheSevenLabelsWithoutTrailingBreak) {
    EXPECT_EQ(cardTemplate(), form(""));
    EXPECT_EQ(cardTemplate().substr(cardTemplate().size() - 2), "\xA3\xBA");  // full-width colon
}

// Serves both directions: form is the input and mecard the result for CardToMecard, and the other
// way round for MecardToCard.
struct CardCase {
    const char* what;
    std::string form;
    std::string mecard;
};

TEST(BusinessCard, CardToMecardFollowsTheReplacementRules) {
    // Fields without a value drop out entirely. In the last case the second telephone label
    // follows the empty note label with no line break, so a label need not start a line to be
    // recognised.
    const CardCase cases[] = {
        {"untouched template", cardTemplate(), "MECARD:"},
        {"name and telephone", form("张三", "123"), ansi("MECARD:N:张三;TEL:123;")},
        {"no name", form("", "123"), "MECARD:TEL:123;"},
        {"every field", form("A", "1", "O", "T", "e@x", "Ad", "No"),
         "MECARD:N:A;TEL:1;ORG:O;TIL:T;EMAIL:e@x;ADR:Ad;NOTE:No;"},
        {"value over two lines is joined", form("A\r\nB"), "MECARD:N:AB;"},
        {"separators are not escaped", form("a;b:c", "1"), "MECARD:N:a;b:c;TEL:1;"},
        {"label typed twice gives two fields", form("A", "1") + ansi("->电话：2"),
         "MECARD:N:A;TEL:1;TEL:2;"},
    };
    for (const CardCase& c : cases) {
        std::string text = c.form;
        EXPECT_EQ(CardToMecard(text, InputType::BusinessCard), InputType::BusinessCard) << c.what;
        EXPECT_EQ(text, c.mecard) << c.what;
    }
}

// The name label is required even though its value may be empty: without it the result is Text and
// not a byte changes.
TEST(BusinessCard, FormWithoutNameLabelFallsBackToPlainText) {
    std::string text = ansi("->电话：123\r\n->公司：X");
    const std::string before = text;
    EXPECT_EQ(CardToMecard(text, InputType::BusinessCard), InputType::Text);
    EXPECT_EQ(text, before);
}

TEST(BusinessCard, PlainTextModeLeavesTheTextAlone) {
    std::string text = cardTemplate();
    EXPECT_EQ(CardToMecard(text, InputType::Text), InputType::Text);
    EXPECT_EQ(text, cardTemplate());
}

TEST(BusinessCard, MecardToCardFollowsTheReplacementRules) {
    // Only fields present in the string get a label. The final byte is removed whatever it is:
    // normally the closing semicolon, but "Abc" without one becomes "Ab". Of the two semicolons
    // after URL:x, one therefore stays.
    const CardCase cases[] = {
        {"own string", ansi("->姓名：张三\r\n->电话：123"), ansi("MECARD:N:张三;TEL:123;")},
        {"foreign fields stay in the line before", ansi("->姓名：Doe,John\r\n->电话：123;URL:x;"),
         "MECARD:N:Doe,John;TEL:123;URL:x;;"},
        {"no closing semicolon loses the last byte", ansi("->姓名：Ab"), "MECARD:N:Abc"},
        {"every field",
         ansi("->姓名：A\r\n->电话：1\r\n->公司：O\r\n->职位：T\r\n->邮箱：e\r\n->地址：D\r\n"
              "->备注：N"),
         "MECARD:N:A;TEL:1;ORG:O;TIL:T;EMAIL:e;ADR:D;NOTE:N;"},
    };
    for (const CardCase& c : cases) {
        std::string text = c.mecard;
        EXPECT_TRUE(MecardToCard(text)) << c.what;
        EXPECT_EQ(text, c.form) << c.what;
    }
}

TEST(BusinessCard, MecardToCardLeavesOtherTextsAsPlainText) {
    // In turn: no value after the name tag, no name field first, a lower-case prefix, a prefix
    // that is not at the start, and an empty text.
    for (std::string text :
         {std::string("MECARD:N:"), std::string("MECARD:TEL:123;"), std::string("mecard:N:abc;"),
          std::string("hello world, MECARD:N:x;"), std::string()}) {
        const std::string before = text;
        EXPECT_FALSE(MecardToCard(text));
        EXPECT_EQ(text, before);
    }
}

TEST(BusinessCard, CardSurvivesTheWayThereAndBack) {
    std::string text = ansi("MECARD:N:张三;TEL:123;");
    ASSERT_TRUE(MecardToCard(text));
    EXPECT_EQ(CardToMecard(text, InputType::BusinessCard), InputType::BusinessCard);
    EXPECT_EQ(text, ansi("MECARD:N:张三;TEL:123;"));
}

TEST(BusinessCard, ReplaceNeverMatchesOnATrailByte) {
    // 中张 is D6 D0 D5 C5; the bytes D0 D5 in its middle would spell 姓, but D0 is a trail byte.
    std::string text = "\xD6\xD0\xD5\xC5";
    EXPECT_EQ(replaceAnsi(text, "\xD0\xD5", "X"), 0);
    EXPECT_EQ(text, "\xD6\xD0\xD5\xC5");
    // D5 C5 begins on a character boundary, so here the same kind of search does match, and the
    // count returned is 1.
    EXPECT_EQ(replaceAnsi(text, "\xD5\xC5", "Z"), 1);
    EXPECT_EQ(text, "\xD6\xD0Z");
    std::string ascii = "aaaa";
    EXPECT_EQ(replaceAnsi(ascii, "aa", "b"), 2);  // non-overlapping, left to right
    EXPECT_EQ(ascii, "bb");
}

}  // namespace
}  // namespace glyphor
