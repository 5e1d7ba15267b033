// The command line's ECI, Kanji, Hanzi, GS1 and structured-append options, and reading every
// symbol of a picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "encoder/symbol_encoder.h"
#include "image/png_file_writer.h"
#include "support/process.h"
#include "support/symbol_fixtures.h"
#include "text/eci_text.h"

namespace glyphor {
namespace {

using testing::HasSubstr;

// The input goes to the program apart from its arguments. Tests that encode a long message or raw
// non-UTF-8 bytes pass it this way and name no text argument.
test::ProcessResult cli(const std::string& command, std::vector<std::string> args,
                        const std::string& input = {}) {
    args.insert(args.begin(), {GLYPHOR_CLI, command});
    return test::runProcess(args, input);
}

// A PNG of our encoder's symbol with the extensions set.
std::string extendedSymbolFile(const test::TempDir& dir, const std::string& name,
                               const std::string& bytes, const SymbolEncoder::Extensions& e) {
    auto encoder = std::make_unique<SymbolEncoder>();
    encoder->extensions = e;
    // The failures here are EXPECT and not ASSERT, because ASSERT returns without a value and so
    // cannot stand in a function that returns a string. After a failure the path still comes back
    // and the calling test goes on.
    EXPECT_TRUE(encoder->encode(1, 0, true, -1, std::string_view(bytes)));
    test::MatrixSymbol symbol;
    symbol.modules = encoder->modules;
    symbol.side = encoder->side;
    const std::string path = dir.file(name);
    EXPECT_TRUE(writePngFile(path, test::symbolPicture(symbol, 4)));
    return path;
}

// The text mixes characters of one, two and three UTF-8 bytes, so the joined text only matches if
// no character is lost or damaged where one symbol ends and the next begins. It has no line end of
// its own; decode adds the one that the tests expect.
const std::string kMessage =
    "A message long enough to be split over several symbols: 中文, Grüße, 日本語. "
    "Each part is read on its own and the whole comes back once.";

// One message is split over four files and joined from them in a shuffled order, so the order has
// to come from the symbols and not from the command line. A set that lacks a part or has one twice
// must fail and print no text at all.
TEST(ModesCommand, StructuredSetJoinedInAnyOrder) {
    test::TempDir dir;
    // The name given with -o is only a pattern: the part's two-digit number goes before the
    // extension, so set.png becomes set-01.png to set-04.png.
    const test::ProcessResult made =
        cli("encode", {"--structured", "4", "-o", dir.file("set.png")}, kMessage);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string p[4] = {dir.file("set-01.png"), dir.file("set-02.png"),
                              dir.file("set-03.png"), dir.file("set-04.png")};
    const test::ProcessResult joined = cli("decode", {"--join", p[2], p[0], p[3], p[1]});
    EXPECT_EQ(joined.exitCode, 0) << joined.err;
    EXPECT_EQ(joined.out, kMessage + "\n");

    // A part read without --join is reported with its place in the set, counted from 1: p[2] is
    // the third file and has position 3.
    const test::ProcessResult one = cli("decode", {"--json", p[2]});
    EXPECT_THAT(one.out, HasSubstr("\"structuredAppend\":{\"position\":3,\"total\":4,\"parity\":"));

    const test::ProcessResult json = cli("decode", {"--join", "--json", p[0], p[1], p[2], p[3]});
    EXPECT_THAT(json.out, HasSubstr("\"text\":\"" + kMessage + "\""));

    // The first row gives parts 4 and 1, so 2 and 3 are named as missing. The second has all four
    // parts, but part 2 twice, and is refused although nothing is missing.
    struct Bad {
        const char* name;
        std::vector<std::string> files;
        std::string message;
    } bad[] = {
        {"missing parts named", {p[3], p[0]}, "parts missing from the set of 4: 2, 3"},
        {"repeated part", {p[0], p[1], p[1], p[2], p[3]}, "are both part 2 of 4"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        std::vector<std::string> args = {"--join"};
        args.insert(args.end(), b.files.begin(), b.files.end());
        const test::ProcessResult r = cli("decode", args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, HasSubstr(b.message));
    }
}

// The parts' names in the lines that report them are file names in messages: on a terminal,
// their control characters are shown as escapes.
// A set is written all or none: when its second part cannot be written, the old parts are
// all as they were, so that the folder never holds some parts of one set and some of
// another. The second part is one the writer may not write (root runs it as uid 65534).
TEST(ModesCommand, StructuredSetWrittenWhollyOrNotAtAll) {
    test::TempDir dir;
    // When root runs the test, the writer is another user, who must be able to make files in this
    // folder. Otherwise the write would fail because of the folder and not because of the second
    // part.
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0777));
    const std::string set = dir.file("set.png");
    ASSERT_EQ(cli("encode", {"--structured", "3", "-o", set}, kMessage).exitCode, 0);
    const std::string parts[3] = {dir.file("set-01.png"), dir.file("set-02.png"),
                                  dir.file("set-03.png")};
    const bool root = ::geteuid() == 0;
    std::vector<std::string> writer = {GLYPHOR_CLI};
    // Permission bits do not stop root, so a read-only file would still be written. The command
    // therefore runs as uid 65534 through setpriv, which owns parts 1 and 3 while part 2 stays
    // with root. For an ordinary user, taking away the write permission of part 2 is enough.
    if (root) {
        writer.insert(writer.begin(),
                      {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        ASSERT_EQ(::chown(parts[0].c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(parts[2].c_str(), 65534, 65534), 0);
    } else {
        std::filesystem::permissions(parts[1], std::filesystem::perms(0444));
    }
    std::string old[3];
    for (int k = 0; k < 3; ++k) {
        old[k] = test::readFileBytes(parts[k]);
    }
    // The names are sorted because a directory iterator gives them in no fixed order. Comparing
    // whole lists also finds a temporary file left beside the parts.
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();

    std::vector<std::string> args = writer;
    // The two literals after the path are one argument, the whole text. The same args are used
    // again below, once part 2 may be written.
    args.insert(args.end(), {"encode", "--structured", "3", "-o", set,
                             "another message, "
                             "in three symbols"});
    const test::ProcessResult failed = test::runProcess(args);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_THAT(failed.err, HasSubstr("cannot write '" + parts[1] + "': Permission denied"));
    // Part 1 matters most here: it could be written, so its old bytes show that the command did
    // not replace it before it had failed on part 2.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(test::readFileBytes(parts[k]), old[k]) << parts[k];
    }
    EXPECT_EQ(entries(), before);
    const test::ProcessResult joined = cli("decode", {"--join", parts[0], parts[1], parts[2]});
    EXPECT_EQ(joined.out, kMessage + "\n") << joined.err;

    // Once the second part may be written, the whole new set is there.
    if (root) {
        ASSERT_EQ(::chown(parts[1].c_str(), 65534, 65534), 0);
    } else {
        std::filesystem::permissions(parts[1], std::filesystem::perms(0644));
    }
    // Only the permission of part 2 has changed since the failed run, so this success shows that
    // nothing else had stopped it.
    EXPECT_EQ(test::runProcess(args).exitCode, 0);
    EXPECT_EQ(cli("decode", {"--join", parts[0], parts[1], parts[2]}).out,
              "another message, in three symbols\n");
    EXPECT_EQ(entries(), before);
}

// The file name holds an escape sequence that sets a terminal's window title: ESC ]0; then the
// title, ended by BEL. Printed raw, it would act on the terminal of whoever runs the command.
TEST(ModesCommand, StructuredPartNamesAreEscapedOnATerminal) {
    test::TempDir dir;
    const test::ProcessResult r = test::runOnTerminal(
        {GLYPHOR_CLI, "encode", "--structured", "2", "-o", dir.file("x\x1b]0;t\x07.png"), "abcdef"},
        false, true);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The doubled backslashes stand for single ones in the output, so the message shows the four
    // characters \x1b in place of the one control byte. The part number still goes before .png.
    EXPECT_THAT(r.err, HasSubstr(dir.file("x\\x1b]0;t\\x07-01.png") + ": version 1, mask "));
    EXPECT_THAT(r.err, HasSubstr(dir.file("x\\x1b]0;t\\x07-02.png") + ": version 1, mask "));
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
}

// Joining must fail with exit code 1 for a part of another set, a symbol of no set, a picture that
// cannot be read, and a set whose text does not match its parity.
TEST(ModesCommand, JoinRefusesPartsOfTwoSetsAndLoneSymbols) {
    test::TempDir dir;
    // Both sets have two parts, so their count does not tell them apart, but their parity does:
    // the XOR of the bytes of "first message" is 0x31, that of "other message!" is 0x0E. Changed
    // texts must keep the two values different.
    ASSERT_EQ(
        cli("encode", {"--structured", "2", "-o", dir.file("a.png")}, "first message").exitCode, 0);
    ASSERT_EQ(
        cli("encode", {"--structured", "2", "-o", dir.file("b.png")}, "other message!").exitCode,
        0);
    ASSERT_EQ(cli("encode", {"-o", dir.file("lone.png")}, "alone").exitCode, 0);
    const test::ProcessResult mixed =
        cli("decode", {"--join", dir.file("a-01.png"), dir.file("b-02.png")});
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_EQ(mixed.out, "");
    EXPECT_THAT(mixed.err, HasSubstr(dir.file("b-02.png") + ": part of another set"));
    const test::ProcessResult lone =
        cli("decode", {"--join", dir.file("a-01.png"), dir.file("lone.png")});
    EXPECT_EQ(lone.exitCode, 1);
    EXPECT_THAT(lone.err, HasSubstr("not part of a structured-append set"));
    // A file of no bytes is not a picture. The good first part does not help: the whole join
    // fails, and the message names the file at fault.
    std::FILE* empty = std::fopen(dir.file("empty.png").c_str(), "wb");
    ASSERT_NE(empty, nullptr);
    std::fclose(empty);
    const test::ProcessResult unreadable =
        cli("decode", {"--join", dir.file("a-01.png"), dir.file("empty.png")});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_EQ(unreadable.out, "");
    EXPECT_THAT(unreadable.err, HasSubstr(dir.file("empty.png") + ": "));

    // Same count and parity, different bytes: only the parity of the whole tells.
    SymbolEncoder::Extensions e;
    // The position counts from 0 here, unlike in the JSON, so 1 makes this the second part, which
    // fits after a-01.png.
    e.saPosition = 1;
    e.saTotal = 2;
    e.saParity = 0;
    // The set's parity is the XOR of all bytes of the whole message, so the forged part carries
    // the value that a-01.png also has. It passes as a part of that set, and the mismatch shows
    // only when the joined bytes are added up.
    for (char c : std::string("first message")) {
        e.saParity ^= static_cast<unsigned char>(c);
    }
    const std::string forged = extendedSymbolFile(dir, "forged.png", "X message", e);
    const test::ProcessResult parity = cli("decode", {"--join", dir.file("a-01.png"), forged});
    EXPECT_EQ(parity.exitCode, 1);
    EXPECT_EQ(parity.out, "");
    EXPECT_THAT(parity.err, HasSubstr("parity"));
}

// A set made by another encoder must be joined too. A version 1 symbol holds at most 17 bytes, so
// the 57 bytes of this text need at least four symbols.
TEST(ModesCommand, QrencodeStructuredSetJoined) {
    test::TempDir dir;
    const std::string text = "qrencode splits this text over several version 1 symbols.";
    const test::ProcessResult made =
        test::runProcess({QRENCODE, "-S", "-v", "1", "-8", "-o", dir.file("q.png")}, text);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::vector<std::string> args = {"--join"};
    // The number of parts is left to qrencode, so files are taken until a number is missing. The
    // fixed zero in the name is good for parts 1 to 9.
    for (int k = 1; std::filesystem::exists(dir.file("q-0" + std::to_string(k) + ".png")); ++k) {
        args.push_back(dir.file("q-0" + std::to_string(k) + ".png"));
    }
    // Three entries are --join and two parts; with fewer, nothing would be joined.
    ASSERT_GE(args.size(), 3u);
    const test::ProcessResult r = cli("decode", args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, text + "\n");
}

// Each text must come back unchanged from a plain decode, whichever character set its symbol uses,
// and the JSON must say how it was read. With an ECI, the number decides the charset; with Kanji
// or Hanzi mode alone, eci is null and the mode decides it.
TEST(ModesCommand, EciKanjiHanziAndGs1ThroughTheCommandLine) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> encode;
        // The GS1 text is written as two literals because a hex escape takes in all hex digits
        // that follow it: in one literal, \x1D would run on into 10ABC.
        std::string text;
        std::string json;  // expected in decode --json
    } cases[] = {
        {"eci 26",
         {"--eci", "26"},
         "二维码 ✓",
         "\"symbology\":\"]Q2\",\"format\":\"qr-code\",\"eci\":26,\"charset\":\"utf-8\""},
        {"eci 29", {"--eci", "29"}, "中文", "\"eci\":29,\"charset\":\"gb18030\""},
        {"eci 3", {"--eci", "3"}, "Grüße", "\"eci\":3,\"charset\":\"iso-8859-1\""},
        {"eci 20 with kanji",
         {"--eci", "20", "--kanji"},
         "漢字",
         "\"eci\":20,\"charset\":\"shift_jis\""},
        {"kanji", {"--kanji"}, "日本語の漢字", "\"eci\":null,\"charset\":\"shift_jis\""},
        {"hanzi", {"--hanzi"}, "汉字模式的中文", "\"eci\":null,\"charset\":\"gb18030\""},
        {"gs1",
         {"--gs1"},
         "0104012345123456\x1D"
         "10ABC",
         "\"symbology\":\"]Q3\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.encode;
        args.insert(args.end(), {"-o", dir.file("m.png"), c.text});
        const test::ProcessResult made = cli("encode", args);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const test::ProcessResult plain = cli("decode", {dir.file("m.png")});
        EXPECT_EQ(plain.exitCode, 0) << plain.err;
        EXPECT_EQ(plain.out, c.text + "\n");
        EXPECT_THAT(cli("decode", {"--json", dir.file("m.png")}).out, HasSubstr(c.json));
    }
    // The dialog's ANSI reading of a Hanzi symbol.
    ASSERT_EQ(cli("encode", {"--hanzi", "-o", dir.file("h.png"), "汉字"}).exitCode, 0);
    EXPECT_EQ(cli("decode", {"--charset", "ansi", dir.file("h.png")}).out, "汉字\n");
    // With --raw the symbol's bytes come out unconverted and without an added line end: BA BA and
    // D7 D6 are the GB 2312 codes of the two characters.
    EXPECT_EQ(cli("decode", {"--raw", dir.file("h.png")}).out, "\xBA\xBA\xD7\xD6");
}

TEST(ModesCommand, QrencodeKanjiSymbolRead) {
    test::TempDir dir;
    // Kanji segments and an 8-bit one of ASCII, which any charset reads alike.
    const std::string sjis = *utf8ToEciBytes("漢字のテキスト, abc", 20);
    ASSERT_EQ(test::runProcess({QRENCODE, "-k", "-o", dir.file("k.png")}, sjis).exitCode, 0);
    const test::ProcessResult r = cli("decode", {"--json", dir.file("k.png")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\"text\":\"漢字のテキスト, abc\""));
    EXPECT_THAT(r.out, HasSubstr("\"charset\":\"shift_jis\""));
}

// These symbols hold Shift_JIS and Latin-1 bytes and no ECI, so nothing in them names the charset.
// Decode has to guess it, both by default and with auto, while a charset that is asked for is used
// even where it does not fit.
TEST(ModesCommand, CharsetGuessedUnlessAsked) {
    test::TempDir dir;
    const std::string sjis = *utf8ToEciBytes("日本語のテキスト", 20);
    const std::string latin1 = *utf8ToEciBytes("Grüße aus Köln", 3);
    ASSERT_EQ(cli("encode", {"-o", dir.file("s.png")}, sjis).exitCode, 0);
    ASSERT_EQ(cli("encode", {"-o", dir.file("l.png")}, latin1).exitCode, 0);
    EXPECT_EQ(cli("decode", {dir.file("s.png")}).out, "日本語のテキスト\n");
    EXPECT_EQ(cli("decode", {"--charset", "auto", dir.file("l.png")}).out, "Grüße aus Köln\n");
    // In Latin-1, ü, ß and ö are single bytes that do not form valid UTF-8 here, so each becomes
    // one replacement character, EF BF BD. The literal is split before the e, which would
    // otherwise count as a digit of the hex escape.
    EXPECT_EQ(cli("decode", {"--charset", "utf8", dir.file("l.png")}).out,
              "Gr\xEF\xBF\xBD\xEF\xBF\xBD"
              "e aus K\xEF\xBF\xBDln\n");
}

// The exit codes tell the failures apart: 4 for a symbol that was found but not read, 1 for a text
// or number that cannot be written as asked, and 2 for options that are refused as a command line.
TEST(ModesCommand, BadInputFailsWithoutText) {
    test::TempDir dir;
    SymbolEncoder::Extensions e;
    e.eci = 170;
    const std::string unknown = extendedSymbolFile(dir, "eci170.png", "text", e);
    const test::ProcessResult eci = cli("decode", {unknown});
    EXPECT_EQ(eci.exitCode, 4);  // found, but not read
    EXPECT_EQ(eci.out, "");
    EXPECT_EQ(eci.err, unknown + ": 不支持的字符集 (ECI 170)\n");

    const test::ProcessResult latin =
        cli("encode", {"--eci", "3", "-o", dir.file("x.png"), "中文"});
    EXPECT_EQ(latin.exitCode, 1);
    EXPECT_THAT(latin.err, HasSubstr("cannot be written in iso-8859-1 (ECI 3)"));
    // A text that does not fit the charset must not leave an empty or partial picture behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.png")));

    const test::ProcessResult unassigned =
        cli("encode", {"--eci", "14", "-o", dir.file("x.png"), "a"});
    EXPECT_EQ(unassigned.exitCode, 1);
    EXPECT_THAT(unassigned.err, HasSubstr("ECI 14 names no character set"));

    // Two rows are one past a limit: ECI numbers end at 999999 and a set has at most 16 symbols.
    // The others combine options that exclude each other, or ask for a set without naming an
    // output file.
    const std::vector<std::string> usage[] = {
        {"--eci", "1000000", "a"},   {"--eci", "26", "--charset", "ansi", "a"},
        {"--hanzi", "--kanji", "a"}, {"--structured", "17", "-o", "x.png", "a"},
        {"--structured", "2", "a"},  {"--kanji", "--charset", "ansi", "a"},
    };
    for (const auto& args : usage) {
        const test::ProcessResult r = cli("encode", args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(r.out, "");
    }
    const test::ProcessResult few =
        cli("encode", {"--structured", "3", "-o", dir.file("f.png"), "ab"});
    EXPECT_EQ(few.exitCode, 1);
    EXPECT_THAT(few.err, HasSubstr("fewer characters than the 3 symbols"));
}

// Symbols of different versions in rows on one picture, each with its own text; texts gets
// them in reading order.
std::string pictureOfSymbols(const test::TempDir& dir, int count, std::string& texts) {
    // There is one version for each symbol, so count may be 1 to 8. A cell fits the largest,
    // version 10, with 57 modules a side: 4 * (57 + 8) + 24 = 284 pixels. The 24 spare pixels take
    // up the offsets below, at most 10 across and 4 down.
    const int versions[] = {1, 3, 5, 2, 7, 4, 10, 6};
    const int columns = count <= 2 ? count : count == 4 ? 2 : 4;
    const int cell = 4 * (17 + 4 * 10 + 8) + 24;
    // The number of rows is rounded up: 8 symbols in 4 columns give (8 + 3) / 4 = 2 rows, and 2
    // symbols in 2 columns give one.
    Raster canvas(columns * cell, (count + columns - 1) / columns * cell, makePixel(255, 255, 255));
    // Cells are filled row by row, so the order of k is the reading order. With 8 symbols, k = 5
    // goes to column 1 of row 1, at x = 284 + 10 and y = 284 + 4.
    for (int k = 0; k < count; ++k) {
        const std::string text =
            "no. " + std::to_string(k + 1) + ", v" + std::to_string(versions[k]);
        auto encoder = std::make_unique<SymbolEncoder>();
        EXPECT_TRUE(encoder->encode(k % 2, versions[k], false, -1, std::string_view(text)));
        test::MatrixSymbol symbol;
        symbol.modules = encoder->modules;
        symbol.side = encoder->side;
        const Raster picture = test::symbolPicture(symbol, 4);
        // Uneven offsets, so that a row's symbols do not line up exactly.
        canvas.copyFrom(picture, k % columns * cell + 5 * (k % 3), k / columns * cell + 4 * (k % 2),
                        picture.width(), picture.height(), 0, 0);
        // The text is added to what the string already holds, so the caller must pass an empty
        // one.
        texts += text + "\n";
    }
    const std::string path = dir.file("many.png");
    EXPECT_TRUE(writePngFile(path, canvas));
    return path;
}

// The parameter is the number of symbols on the picture.
class AllSymbols : public testing::TestWithParam<int> {};

TEST_P(AllSymbols, EverySymbolOnceInReadingOrder) {
    test::TempDir dir;
    std::string texts;
    const std::string path = pictureOfSymbols(dir, GetParam(), texts);
    const test::ProcessResult r = cli("decode", {"--all", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The whole output is compared, so a symbol that is missed, read twice or listed out of order
    // fails the test.
    EXPECT_EQ(r.out, texts);
}

// The counts give three layouts: one row of two, two rows of two, and two rows of four.
INSTANTIATE_TEST_SUITE_P(TwoFourEight, AllSymbols, testing::Values(2, 4, 8));

// With a single symbol, --all prints just its text and a line end, as decode does without the
// option.
TEST(ModesCommand, AllReadsTheOneSymbolOfAPicture) {
    test::TempDir dir;
    ASSERT_EQ(cli("encode", {"-o", dir.file("one.png"), "only one"}).exitCode, 0);
    const test::ProcessResult r = cli("decode", {"--all", dir.file("one.png")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "only one\n");
}

}  // namespace
}  // namespace glyphor
