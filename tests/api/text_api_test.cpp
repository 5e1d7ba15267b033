#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <glyphor/glyphor.h>

namespace {

using glyphor::Charset;

// UTF-8 to code page 936 and back: what the code page holds comes back as it was, a
// character it lacks becomes one '?', and the loss is told beforehand.
TEST(TextApiTest, CodePage936RoundTrip) {
    const std::string text = "中文 ABC ￥ 한 😀";
    const std::string ansi = glyphor::encodeText(text, Charset::Ansi);
    EXPECT_EQ(ansi.substr(0, 4), "\xD6\xD0\xCE\xC4");  // 中文 in two bytes each
    EXPECT_EQ(glyphor::decodeText(ansi, Charset::Ansi), "中文 ABC ￥ ? ?");
    EXPECT_TRUE(glyphor::losesCharacters(text, Charset::Ansi));
    const std::string kept = "中文 ABC ￥ 〇";
    EXPECT_EQ(glyphor::decodeText(glyphor::encodeText(kept, Charset::Ansi), Charset::Ansi), kept);
    EXPECT_FALSE(glyphor::losesCharacters(kept, Charset::Ansi));
    // UTF-8 goes in unchanged.
    EXPECT_EQ(glyphor::encodeText(text, Charset::Utf8), text);
    EXPECT_EQ(glyphor::decodeText(text, Charset::Utf8), text);
}

std::string form(const char* name, const char* phone, const char* note) {
    return std::string("->姓名：") + name + "\r\n->电话：" + phone +
           "\r\n->公司：\r\n->职位：\r\n->邮箱：\r\n->地址：\r\n->备注：" + note;
}

// The business card form and its MECARD string, each from the other, in UTF-8 and in code
// page 936; a text that is no form, or no MECARD of a name, is none.
TEST(TextApiTest, BusinessCardFormAndMecard) {
    EXPECT_EQ(glyphor::businessCardForm(Charset::Utf8), form("", "", ""));
    EXPECT_EQ(glyphor::businessCardForm(Charset::Ansi),
              glyphor::encodeText(form("", "", ""), Charset::Ansi));

    struct Case {
        std::string form;
        std::string mecard;
    };
    for (const Case& c : {
             Case{form("张三", "123", ""), "MECARD:N:张三;TEL:123;"},
             Case{form("Ann", "", "a\r\nb"), "MECARD:N:Ann;NOTE:ab;"},
             Case{form("", "", ""), "MECARD:"},
         }) {
        EXPECT_EQ(glyphor::composeMecard(c.form, Charset::Utf8), c.mecard) << c.mecard;
        const std::optional<std::string> ansi =
            glyphor::composeMecard(glyphor::encodeText(c.form, Charset::Ansi), Charset::Ansi);
        ASSERT_TRUE(ansi.has_value());
        EXPECT_EQ(glyphor::decodeText(*ansi, Charset::Ansi), c.mecard);
    }
    EXPECT_EQ(glyphor::composeMecard("姓名：张三\r\n->电话：1", Charset::Utf8), std::nullopt);

    const std::string card = "MECARD:N:张三;TEL:123;EMAIL:z@example.org;;";
    const std::optional<std::string> parsed = glyphor::parseMecard(card, Charset::Utf8);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, "->姓名：张三\r\n->电话：123\r\n->邮箱：z@example.org;");
    EXPECT_EQ(glyphor::composeMecard(*parsed, Charset::Utf8), card);
    EXPECT_EQ(glyphor::parseMecard(glyphor::encodeText(card, Charset::Ansi), Charset::Ansi),
              glyphor::encodeText(*parsed, Charset::Ansi));
    for (const char* other : {"MECARD:TEL:123;;", "https://example.org", "MECARD:N:", ""}) {
        EXPECT_EQ(glyphor::parseMecard(other, Charset::Utf8), std::nullopt) << other;
    }
}

}  // namespace
