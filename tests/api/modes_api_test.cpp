// The public API's ECI, Kanji, Hanzi and structured-append making and reading.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glyphor/glyphor.h>

#include "support/process.h"

namespace {

using glyphor::ErrorKind;
using testing::HasSubstr;

// What the call throws: its kind and message.
std::pair<ErrorKind, std::string> failureOf(const glyphor::MakeOptions& o, int setOf = 0) {
    // A positive setOf makes a set of that many symbols, otherwise one symbol is made; the result
    // is dropped, as the error alone matters.
    try {
        if (setOf > 0) {
            glyphor::makeSymbolSet(o, setOf);
        } else {
            glyphor::makeSymbol(o);
        }
    } catch (const glyphor::Error& e) {
        return {e.kind(), e.what()};
    }
    // No case expects Write, so a call that succeeds fails the caller's comparison of kinds.
    return {ErrorKind::Write, "no error"};
}

TEST(ModesApiTest, SettingsThatCannotBeMetSayWhy) {
    struct Case {
        const char* name;
        glyphor::MakeOptions options;
        int setOf;
        ErrorKind kind;
        std::string message;
    };
    // Starts a case from a text of Chinese and Latin characters; change may replace that text, as
    // the Korean and the hundred-letter cases do.
    auto with = [](auto change) {
        glyphor::MakeOptions o;
        o.setText("中文 text");
        change(o);
        return o;
    };
    // Usage cases are refused for the settings themselves, Encode cases because the text does not
    // suit them: ISO 8859-5 has no Chinese characters and Shift JIS no Hangul. In the last case
    // 100 bytes split into three give a first part of 33, too much for version 1 with extension
    // off.
    const Case cases[] = {
        {"unknown ECI", with([](auto& o) { o.setEci(170); }), 0, ErrorKind::Usage,
         "ECI 170 names no character set known here"},
        {"ECI with ANSI", with([](auto& o) { o.setEci(26).setCharset(glyphor::Charset::Ansi); }), 0,
         ErrorKind::Usage, "charset must be UTF-8"},
        {"both double-byte modes", with([](auto& o) { o.setHanzi(true).setKanji(true); }), 0,
         ErrorKind::Usage, "exclude each other"},
        {"kanji with another ECI", with([](auto& o) { o.setKanji(true).setEci(26); }), 0,
         ErrorKind::Usage, "ECI 20"},
        {"kanji with ANSI",
         with([](auto& o) { o.setKanji(true).setCharset(glyphor::Charset::Ansi); }), 0,
         ErrorKind::Usage, "the Kanji mode stores Shift JIS"},
        {"not in the ECI's charset", with([](auto& o) { o.setEci(7); }), 0, ErrorKind::Encode,
         "cannot be written in iso-8859-5 (ECI 7)"},
        {"no Shift JIS form", with([](auto& o) { o.setKanji(true).setText("한국어"); }), 0,
         ErrorKind::Encode, "cannot be written in shift_jis (ECI 20)"},
        {"set of 17", with([](auto&) {}), 17, ErrorKind::Usage, "1 to 16 symbols"},
        {"part too long for its version",
         with([](auto& o) { o.setText(std::string(100, 'x')).setVersion(1).setAutoExtend(false); }),
         3, ErrorKind::Encode, "part 1 of 3 (33 bytes) needs version 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [kind, message] = failureOf(c.options, c.setOf);
        EXPECT_EQ(kind, c.kind) << message;
        EXPECT_THAT(message, HasSubstr(c.message));
    }
}

TEST(ModesApiTest, SetMadeAndReadBackAsOneMessage) {
    glyphor::test::TempDir dir;
    glyphor::MakeOptions o;
    o.setText("Ein Satz über mehrere Symbole, zwischen Zeichen geteilt: äöü ß.");
    // ECI 3 is ISO 8859-1, which holds the umlauts and the ß as single bytes.
    o.setEci(3);
    const std::vector<glyphor::Symbol> set = glyphor::makeSymbolSet(o, 5);
    ASSERT_EQ(set.size(), 5u);
    std::vector<std::string> paths;
    // Counts k from 4 down to 0 without the unsigned index wrapping inside the body. The paths
    // thus run from the last part to the first, so joining them has to go by the indexes in the
    // symbols, not by the order given.
    for (std::size_t k = set.size(); k-- > 0;) {
        paths.push_back(dir.file("part" + std::to_string(k) + ".png"));
        glyphor::writeFile(paths.back(), set[k], glyphor::FileType::Png, {});
    }
    const glyphor::ReadResult part = glyphor::readSymbols(paths.front()).front();
    // Indexes start at 0, so the last of five parts has 4.
    EXPECT_EQ(part.structuredAppend().index(), 4);
    EXPECT_EQ(part.structuredAppend().count(), 5);
    EXPECT_EQ(part.eci(), 3);
    EXPECT_EQ(part.charsetName(), "iso-8859-1");
    EXPECT_TRUE(part.charsetFromSymbol());
    EXPECT_EQ(part.symbologyIdentifier(), "]Q2");

    const glyphor::ReadResult whole = glyphor::readStructuredSet(paths);
    EXPECT_EQ(whole.text(), o.text());
    // The joined message is no single part, hence -1, while count keeps the size of the set.
    EXPECT_EQ(whole.structuredAppend().index(), -1);
    EXPECT_EQ(whole.structuredAppend().count(), 5);
    // Removes part0, which the loop added last. The message expected below calls it 1, counting
    // parts from 1 where index() counts from 0.
    paths.pop_back();
    try {
        glyphor::readStructuredSet(paths);
        ADD_FAILURE() << "a set with a part missing was joined";
    } catch (const glyphor::Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Decode);
        EXPECT_THAT(e.what(), HasSubstr("parts missing from the set of 5: 1"));
    }
}

TEST(ModesApiTest, CharsetOfBytesNoEciNames) {
    glyphor::test::TempDir dir;
    glyphor::MakeOptions o;
    o.setText("中文");
    // No ECI is set, so the symbol holds the code page 936 bytes, two for a character, with
    // nothing to name their charset.
    o.setCharset(glyphor::Charset::Ansi);
    const std::string path = dir.file("gbk.png");
    glyphor::writeFile(path, glyphor::makeSymbol(o), glyphor::FileType::Png, {});
    struct Case {
        glyphor::TextCharset asked;
        std::string text;
        std::string charset;
    } cases[] = {
        {glyphor::TextCharset::Auto, "中文", "gb18030"},
        {glyphor::TextCharset::Ansi, "中文", "cp936"},
        {glyphor::TextCharset::Utf8, "\uFFFD\uFFFD\uFFFD\uFFFD", "utf-8"},
    };
    // The same four bytes, D6 D0 CE C4, are read three ways. In UTF-8 each is a lead byte without
    // its continuation, so each becomes one replacement character.
    for (const Case& c : cases) {
        glyphor::ReadOptions read;
        read.setCharset(c.asked);
        const glyphor::ReadResult r = glyphor::readSymbols(path, read).front();
        EXPECT_EQ(r.text(), c.text);
        EXPECT_EQ(r.charsetName(), c.charset);
        EXPECT_FALSE(r.charsetFromSymbol());
        EXPECT_EQ(r.eci(), -1);
        EXPECT_EQ(r.symbologyIdentifier(), "]Q1");
    }
}

}  // namespace
