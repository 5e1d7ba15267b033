/*
 * Runs the built command-line program as a child process and checks what its decode command
 * prints, on which stream and with which exit code. Most tests draw symbols of known bytes into
 * files of a temporary directory, hand the paths to the program and compare the captured output
 * with a literal. The --fast test has no literal for the fast result: it calls the library in its
 * own process on the same pixels and holds the command to that answer. Exit code 0 stands for
 * success, 1 for a bad command line, an unreadable picture or a mixed run with failures, and 4 for
 * a picture in which no symbol was read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoder/glyphor_image.h"
#include "image/bitmap_file_writer.h"
#include "image/png_file_writer.h"
#include "reader/symbol_reader.h"
#include "support/process.h"
#include "support/symbol_fixtures.h"
#include "support/test_symbols.h"

namespace glyphor {
namespace {

using testing::HasSubstr;

// The vector is taken by value, so the program path and command word go in front of a copy, and a
// caller's option list can be used again.
test::ProcessResult decode(std::vector<std::string> args) {
    args.insert(args.begin(), {GLYPHOR_CLI, "decode"});
    return test::runProcess(args);
}

// Writes our symbol of the bytes as a bitmap (or PNG) file in dir.
std::string symbolFile(const test::TempDir& dir, const std::string& name, const std::string& bytes,
                       int ecLevel = 1) {
    // The last argument is the pixels a module, 4 here. The mask is not fixed by this call, so
    // tests that print it have to take it from the output.
    const test::MadeSymbol made = test::makeSymbolImage(bytes, ecLevel, 0, -1, 4);
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // a string cannot do. A failure here marks the test as failed but still returns the path.
    EXPECT_TRUE(made.ok);
    const std::string path = dir.file(name);
    // The ending of the name selects the writer: exactly ".png", in lower case, gives a PNG file,
    // and any other name gives a bitmap.
    const bool png = name.ends_with(".png");
    EXPECT_TRUE(png ? writePngFile(path, made.image) : writeBitmapFile(path, made.image, false));
    return path;
}

TEST(DecodeCommand, TextAsTheDialogShowsIt) {
    test::TempDir dir;
    const std::string gbk = "\xD6\xD0\xCE\xC4";  // 中文 in code page 936
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87";
    // U+FFFD, the replacement character, in UTF-8. The four bytes D6 D0 CE C4 read as UTF-8 give
    // four of them: D6, D0 and CE each begin a two-byte sequence but are followed by another lead
    // byte, and C4 is followed by nothing.
    const std::string bad = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        // The bytes put into the symbol. Where they hold a NUL, the string is built with an
        // explicit length, since a plain literal would end at it.
        std::string stored;
        std::vector<std::string> options;
        // The whole of standard output. Text output ends with a line feed that the symbol does not
        // store, while --raw adds nothing: its four stored bytes come out as four bytes.
        std::string out;
    } cases[] = {
        {"UTF-8 by default", "UTF-8 " + utf8, {}, "UTF-8 " + utf8 + "\n"},
        {"ANSI converted", "ANSI " + gbk, {"--charset", "ansi"}, "ANSI " + utf8 + "\n"},
        {"ANSI after =", gbk, {"--charset=ansi"}, utf8 + "\n"},
        {"ANSI bytes read as UTF-8", gbk, {"--charset", "utf8"}, bad + bad + bad + bad + "\n"},
        {"byte-order mark dropped", "\xEF\xBB\xBFtext", {}, "text\n"},
        {"raw bytes unchanged",
         std::string("a\0\xFF\n", 4),
         {"--raw"},
         std::string("a\0\xFF\n", 4)},
        {"raw ignores the charset", gbk, {"--raw", "--charset", "ansi"}, gbk},
        {"PNG file", "png picture", {}, "png picture\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.options;
        args.push_back(
            symbolFile(dir, std::string(c.name) == "PNG file" ? "s.png" : "s.bmp", c.stored));
        const test::ProcessResult r = decode(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        // Standard error stays empty even where bytes were replaced, so a lossy conversion is not
        // reported as an error or a warning.
        EXPECT_EQ(r.err, "");
    }
}

TEST(DecodeCommand, JsonObjectsPerFile) {
    test::TempDir dir;
    // Holds each kind of character the JSON text must treat specially: quotes, a backslash,
    // control characters with and without a short escape, DEL, and C3 28, which is not valid
    // UTF-8. Level 3 is expected back as "H".
    const std::string quoted = symbolFile(dir, "quoted.bmp", "say \"hi\"\\\x01\t\n\x7F\xC3\x28", 3);
    const std::string card = symbolFile(dir, "card.bmp", "MECARD:N:\xD5\xC5;;");
    const std::string junk = dir.file("junk.bmp");
    test::writeFileBytes(junk, "not a picture");
    // One picture that reads and one that does not are given in the same run. The exit code is 1
    // because of the second, yet the first still gets its full object.
    const test::ProcessResult r = decode({"--json", "--charset", "ansi", card, junk});
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> v;
        std::size_t start = 0, end;
        // Only text ended by a line feed is collected, so the count of two below also shows that
        // each object is closed by its own line feed. An unfinished last line would be left out.
        while ((end = r.out.find('\n', start)) != std::string::npos) {
            v.push_back(r.out.substr(start, end - start));
            start = end + 1;
        }
        return v;
    }();
    ASSERT_EQ(lines.size(), 2u) << r.out;
    // The encoder picks the mask, so the digit is read from the output instead of being written
    // here. The 7 skips the key itself: four letters, two quotes and a colon.
    const std::size_t mask = lines[0].find("\"mask\":") + 7;
    // Compares the complete line, so the order of the keys is fixed too. The mask digit and the
    // tail from "corners" on are copied from the output and prove nothing here; the tail is
    // checked by the pattern that follows. The text is converted, D5 C5 becoming E5 BC A0, while
    // "bytes" keeps the stored d5c5.
    EXPECT_EQ(
        lines[0],
        "{\"file\":\"" + card +
            "\",\"text\":\"MECARD:N:\xE5\xBC\xA0;;\",\"bytes\":\"4d45434152443a4e3ad5c53b3b\","
            "\"level\":\"M\",\"version\":1,"
            "\"mask\":" +
            lines[0].substr(mask, 1) +
            ",\"symbology\":\"]Q1\",\"format\":\"qr-code\",\"eci\":null,\"charset\":\"cp936\"" +
            lines[0].substr(lines[0].find(",\"corners\":")));
    // The corners are either null or an array of arrays, and the end anchor makes them the last
    // key of the object.
    EXPECT_THAT(lines[0], testing::ContainsRegex(",\"corners\":(null|\\[\\[.*\\]\\])}$"));
    EXPECT_THAT(lines[1], testing::StartsWith("{\"file\":\"" + junk + "\",\"error\":\""));
    EXPECT_THAT(lines[1], testing::EndsWith(",\"kind\":\"picture\"}"));
    // With --json the failure is told twice: as an object on standard output, in the file's place,
    // and as a message on standard error.
    EXPECT_THAT(r.err, testing::StartsWith(junk + ": "));

    const test::ProcessResult q = decode({"--json", "--charset", "utf8", quoted});
    EXPECT_EQ(q.exitCode, 0);
    // C3 asks for a continuation byte and 28 is not one, so C3 alone is replaced and the 28
    // survives as "(". The hex field still ends in c328, so the stored bytes can be recovered when
    // the text cannot show them.
    EXPECT_THAT(q.out, HasSubstr("\"text\":\"say \\\"hi\\\"\\\\\\u0001\\t\\n\\u007f\xEF\xBF\xBD(\","
                                 "\"bytes\":\"73617920226869225c01090a7fc328\",\"level\":\"H\""));
}

TEST(DecodeCommand, EveryFileIsTriedAndFailuresAreNamed) {
    test::TempDir dir;
    const std::string one = symbolFile(dir, "one.bmp", "first");
    const std::string two = symbolFile(dir, "two.png", "second");
    const std::string blank = dir.file("blank.png");
    // A white picture is a valid file with nothing to find in it, which is a different failure
    // from a file that does not exist.
    ASSERT_TRUE(writePngFile(blank, Raster(64, 64, makePixel(255, 255, 255))));
    const std::string missing = dir.file("missing.bmp");
    // The two failures stand between the two good files, so "second" can appear only if the
    // command goes on after a failure. The texts come in the order of the arguments.
    const test::ProcessResult r = decode({one, blank, missing, two});
    // A blank picture alone gives 4 in the --modules and --fast tests below. In this mix, with a
    // missing file and two symbols read, the code is 1.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "first\nsecond\n");
    EXPECT_THAT(r.err, HasSubstr(blank + ": Invalid number of Finder Pattern detected\n"));
    EXPECT_THAT(r.err, HasSubstr(missing + ": "));

    const test::ProcessResult all = decode({one, two});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, "first\nsecond\n");
}

TEST(DecodeCommand, DashIsStandardInput) {
    test::TempDir dir;
    // The file is read back and fed in as bytes, so the program has no file name to tell the
    // format from and must recognise it by content. Where a message or an object names the file,
    // it says "-".
    const std::string picture = test::readFileBytes(symbolFile(dir, "s.png", "from a pipe"));
    const test::ProcessResult r = test::runProcess({GLYPHOR_CLI, "decode", "-"}, picture);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "from a pipe\n");
    const test::ProcessResult json =
        test::runProcess({GLYPHOR_CLI, "decode", "--json", "-"}, "not a picture");
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_THAT(json.out, HasSubstr("{\"file\":\"-\",\"error\":"));
    EXPECT_THAT(json.err,
                HasSubstr("-: the file is not a BMP, PNG, JPEG, GIF, WebP, TIFF or PNM picture\n"));
}

// What decode prints of a symbol storing `stored`: `escaped` on a terminal, the bytes through
// a pipe and with --raw, `json` with --json on a terminal.
void expectShownAs(const std::string& file, const std::string& stored, const std::string& escaped,
                   const std::string& json) {
    const struct {
        std::vector<std::string> options;
        // Whether standard output is a terminal; standard error is not one in these runs. Escaping
        // is expected in the first row alone: --raw leaves the bytes as they are even on a
        // terminal, and JSON has escapes of its own.
        bool terminal;
        std::string out;
    } cases[] = {
        {{}, true, escaped},
        {{}, false, stored + "\n"},
        {{"--raw"}, true, stored},
        {{"--json"}, true, json},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {GLYPHOR_CLI, "decode"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(file);
        SCOPED_TRACE(testing::PrintToString(c.options) + (c.terminal ? " on a terminal" : ""));
        // The two flags put standard output and standard error on a terminal, in that order. The
        // output is compared byte for byte, so the terminal run has to hand back line feeds
        // without added carriage returns.
        const test::ProcessResult r =
            c.terminal ? test::runOnTerminal(args, true, false) : test::runProcess(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// A symbol's text could retitle or clear the terminal it is printed on: there, control
// characters are shown as escapes. Through a pipe, and with --raw or --json, nothing changes.
TEST(DecodeCommand, ControlCharactersAreEscapedOnATerminal) {
    test::TempDir dir;
    // The literal is split before "b" because a hex escape takes every hex digit that follows:
    // "\x07b" would be one escape, not a BEL and a letter. C2 9B is U+009B, a control character of
    // two bytes in UTF-8.
    const std::string stored =
        "a\x1b]0;title\x07"
        "b\x1b[2Jc\td\r\n\xC2\x9B\x7F\x01";
    const std::string file = symbolFile(dir, "s.png", stored);
    const std::string escaped = "a\\x1b]0;title\\x07b\\x1b[2Jc\td\r\n\\u009b\\x7f\\x01\n";
    // Taken from a run through a pipe and later compared with a run on a terminal, so the two must
    // be identical. The assertion after it makes sure the sample really holds an escape, since two
    // equal but unescaped outputs would agree as well.
    const std::string json = decode({"--json", file}).out;
    ASSERT_THAT(json, HasSubstr("\\u001b]0;title"));
    expectShownAs(file, stored, escaped, json);

    // A file name in a message, on a terminal standard error and through a pipe.
    const std::string name = dir.file("x\x1b[2J\x9B.png");
    test::writeFileBytes(name, "not a picture");
    const std::string message =
        ": the file is not a BMP, PNG, JPEG, GIF, WebP, TIFF or PNM picture\n";
    const test::ProcessResult shown =
        test::runOnTerminal({GLYPHOR_CLI, "decode", name}, false, true);
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_EQ(shown.err, dir.file("x\\x1b[2J\\x9b.png") + message);
    EXPECT_EQ(decode({name}).err, name + message);
}

// A lone carriage return takes the cursor back, so that a second address hides the first;
// bidirectional controls show characters in another order than they are stored. On a
// terminal both are shown as escapes (a carriage return before a line feed stays), JSON
// gives the controls as \u sequences wherever it goes, and --raw leaves the bytes alone.
TEST(DecodeCommand, TextCannotHideOrReorderWhatATerminalShows) {
    test::TempDir dir;
    const std::string lre = "\u202A", rlo = "\u202E", fsi = "\u2068", pdi = "\u2069",
                      lrm = "\u200E", rlm = "\u200F";
    // Holds a carriage return alone and one before a line feed, to tell the two treatments apart.
    // After the right-to-left override, "gpj.exe" would be displayed as "exe.jpg".
    const std::string stored = "https://good.example/\rhttps://evil.example/ " + rlo + "gpj.exe" +
                               fsi + "x" + pdi + lre + lrm + rlm + " a\r\nb";
    const std::string file = symbolFile(dir, "s.png", stored);
    const std::string escaped =
        "https://good.example/\\x0dhttps://evil.example/ \\u202egpj.exe\\u2068x\\u2069"
        "\\u202a\\u200e\\u200f a\r\nb\n";
    const std::string json = decode({"--json", file}).out;
    // JSON writes both carriage returns as \r, the lone one and the one before the line feed,
    // since a JSON string may not hold a raw control character.
    EXPECT_THAT(json, HasSubstr("\"text\":\"https://good.example/\\rhttps://evil.example/ "
                                "\\u202egpj.exe\\u2068x\\u2069\\u202a\\u200e\\u200f "
                                "a\\r\\nb\""));
    expectShownAs(file, stored, escaped, json);

    // A file name whose override would show "gnp.exe" as "exe.png".
    const std::string name = dir.file("x" + rlo + "gnp.exe");
    test::writeFileBytes(name, "not a picture");
    const test::ProcessResult shown =
        test::runOnTerminal({GLYPHOR_CLI, "decode", name}, false, true);
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_EQ(shown.err,
              dir.file("x\\u202egnp.exe") +
                  ": the file is not a BMP, PNG, JPEG, GIF, WebP, TIFF or PNM picture\n");
}

TEST(DecodeCommand, ModulesOfTheSampledMatrix) {
    test::TempDir dir;
    const std::string path = symbolFile(dir, "m.bmp", "modules");
    const test::ProcessResult r = decode({"--modules", path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Version 1: the version, then 21 rows of 21 starting with the finder pattern's top row.
    ASSERT_EQ(r.out.size(), 10u + 21u * 22u);
    EXPECT_EQ(r.out.substr(0, 10), "version 1\n");
    EXPECT_EQ(r.out.substr(10, 8), "#######.");
    // Offset 32 is 10 for the version line and 22 for the first row with its line feed. The second
    // row of the finder pattern is its two sides, followed by the light separator column.
    EXPECT_EQ(r.out.substr(32, 8), "#.....#.");
}

TEST(DecodeCommand, ModulesExactlyAsEncodedWithTheStageMessageOnFailure) {
    test::TempDir dir;
    // A turned version-8 symbol with its modules drawn as rows of '#' and '.'.
    const test::MatrixSymbol symbol = test::encodeFullSymbol(8, 2, 5);
    // A symbol of version v has 17 + 4v modules a side, so version 8 has 49.
    ASSERT_EQ(symbol.side, 49);
    std::string rows = "version 8\n";
    for (int y = 0; y < symbol.side; ++y) {
        for (int x = 0; x < symbol.side; ++x) {
            rows += symbol.modules[moduleIndex(x, y)] ? '#' : '.';
        }
        rows += '\n';
    }
    const std::string turned = dir.file("turned.png");
    // The picture is turned by a quarter but the expected rows are not, so the command has to
    // print the matrix in the symbol's own orientation, not the picture's.
    ASSERT_TRUE(writePngFile(turned, test::rotateQuarterTurns(test::symbolPicture(symbol, 3), 1)));
    const test::ProcessResult r = decode({"--modules", turned});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, rows);

    const std::string blank = dir.file("blank.png");
    ASSERT_TRUE(writePngFile(blank, Raster(64, 64, makePixel(255, 255, 255))));
    const test::ProcessResult failed = decode({"--modules", blank});
    EXPECT_EQ(failed.exitCode, 4);  // no symbol found
    // No part of the matrix comes out on failure, not even the version line. The code 4 tells this
    // from the unreadable file below, which gives 1.
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err, blank + ": Invalid number of Finder Pattern detected\n");

    const std::string notPicture = dir.file("text.bmp");
    test::writeFileBytes(notPicture, "not a picture");
    const test::ProcessResult unreadable = decode({"--modules", notPicture});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_THAT(unreadable.err, HasSubstr(notPicture + ": "));
}

// --fast is the picture pipeline alone: its text, its matrix and its stage messages, for
// pictures it reads and pictures it does not. Without it the whole reader reads more of them.
TEST(DecodeCommand, FastIsThePicturePipelineAlone) {
    test::TempDir dir;
    const test::MadeSymbol clean = test::makeSymbolImage("fast and whole", 1, 3, -1, 4);
    const test::MadeSymbol tiny = test::makeSymbolImage("one pixel a module", 1, 2, -1, 1);
    test::MadeSymbol scratched = test::makeSymbolImage("format gone", 1, 2, -1, 4);
    ASSERT_TRUE(clean.ok && tiny.ok && scratched.ok);
    // Whitens the format information around the top left finder pattern: column 8 and row 8,
    // modules 0 to 8. Module 6 is left alone because the timing patterns cross there. Pixel
    // positions are module times 4 plus 16, a quiet zone of 4 modules.
    for (int k = 0; k < 9; ++k) {
        if (k != 6) {
            scratched.image.fillRect(8 * 4 + 16, k * 4 + 16, 4, 4, makePixel(255, 255, 255));
            scratched.image.fillRect(k * 4 + 16, 8 * 4 + 16, 4, 4, makePixel(255, 255, 255));
        }
    }
    // Whitens the second copy of the format information, or the first would not be missed. The
    // symbol has 25 modules a side, so 24 - k runs from 24 down to 17 along row 8 and column 8;
    // the last one in the column is the fixed dark module.
    for (int k = 0; k < 8; ++k) {
        scratched.image.fillRect((24 - k) * 4 + 16, 8 * 4 + 16, 4, 4, makePixel(255, 255, 255));
        scratched.image.fillRect(8 * 4 + 16, (24 - k) * 4 + 16, 4, 4, makePixel(255, 255, 255));
    }
    const struct {
        const char* name;
        Raster picture;
        const char* wholeText;  // what the whole reader reads, or null
    } cases[] = {
        {"clean", clean.image, "fast and whole"},
        {"turned 20 degrees", test::rotateByDegrees(clean.image, 20), "fast and whole"},
        {"1 px/module", tiny.image, "one pixel a module"},
        {"format scratched out", scratched.image, nullptr},
        {"blank", Raster(90, 90, makePixel(255, 255, 255)), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("p.png");
        // PNG keeps the pixels exactly, so the command reads the same picture that the library
        // calls below are given directly.
        ASSERT_TRUE(writePngFile(path, c.picture));
        std::string text;
        std::string message;
        std::string rows;
        try {
            text = readSymbolFast(c.picture).text;
        } catch (const std::exception& e) {
            // An empty message later means that the fast path read the picture, so the table need
            // not say which pictures it reads, only what the whole reader makes of them.
            message = e.what();
        }
        // Done apart from the text because it needs the image object after decoding. When decoding
        // throws, the rows stay empty, which is also what --modules must print then.
        try {
            GlyphorImage image(c.picture);
            image.decode();
            rows = "version " + std::to_string(image.finderPattern->version) + "\n";
            const ModuleMatrix m = image.moduleMatrix();
            for (int y = 0; y < image.moduleGridSide; ++y) {
                for (int x = 0; x < image.moduleGridSide; ++x) {
                    rows += m[moduleIndex(x, y)] ? '#' : '.';
                }
                rows += '\n';
            }
        } catch (const std::exception&) {
        }
        const test::ProcessResult fast = decode({"--fast", path});
        const test::ProcessResult json = decode({"--fast", "--json", path});
        const test::ProcessResult modules = decode({"--fast", "--modules", path});
        if (message.empty()) {
            EXPECT_EQ(fast.exitCode, 0);
            EXPECT_EQ(fast.out, text + "\n");
            EXPECT_THAT(json.out, HasSubstr("\"text\":\"" + text + "\""));
        } else {
            EXPECT_EQ(fast.exitCode, 4);
            EXPECT_EQ(fast.err, path + ": " + message + "\n");
            // The kind in the object depends on the stage that failed: "locate" when the finder
            // patterns were not found, "decode" for any other message.
            const std::string kind =
                message == "Invalid number of Finder Pattern detected" ? "locate" : "decode";
            EXPECT_EQ(json.out, "{\"file\":\"" + path + "\",\"error\":\"" + message +
                                    "\",\"kind\":\"" + kind + "\"}\n");
        }
        EXPECT_EQ(modules.out, rows);

        const test::ProcessResult whole = decode({path});
        // The whole reader must succeed wherever a text is given, even if the fast path failed on
        // that picture. Where none is given, it must end with the same message as the fast path.
        if (c.wholeText) {
            EXPECT_EQ(whole.exitCode, 0) << whole.err;
            EXPECT_EQ(whole.out, std::string(c.wholeText) + "\n");
        } else {
            // Nothing reads it: the message is the picture pipeline's.
            EXPECT_EQ(whole.err, fast.err);
        }
    }
}

// The matrix printed must be that of the path which read the symbol. A matrix sampled by an
// earlier path that then failed would have the right shape but the wrong modules.
TEST(DecodeCommand, ModulesOfWhicheverPathRead) {
    test::TempDir dir;
    const test::MatrixSymbol symbol = test::encodeFullSymbol(8, 2, 5);
    std::string rows = "version 8\n";
    for (int y = 0; y < symbol.side; ++y) {
        for (int x = 0; x < symbol.side; ++x) {
            rows += symbol.modules[moduleIndex(x, y)] ? '#' : '.';
        }
        rows += '\n';
    }
    // One pixel a module, turned a quarter: only the second path reads it.
    const std::string path = dir.file("tiny.png");
    ASSERT_TRUE(writePngFile(path, test::rotateQuarterTurns(test::symbolPicture(symbol, 1), 3)));
    const test::ProcessResult whole = decode({"--modules", path});
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.out, rows);
    // The picture pipeline alone samples it wrongly.
    EXPECT_NE(decode({"--fast", "--modules", path}).out, rows);
}

TEST(DecodeCommand, BadCommandLines) {
    // No x.bmp is created: each line has to be refused for its options before a file is opened.
    // The rows cover a missing value, unknown names, pairs that exclude each other, zero, and
    // characters left over after a value.
    const std::vector<std::string> cases[] = {
        {},
        {"--charset"},
        {"--charset", "latin1", "x.bmp"},
        {"--bogus", "x.bmp"},
        {"--raw", "--json", "x.bmp"},
        {"--json", "--modules", "x.bmp"},
        {"--join", "--all", "x.bmp"},
        {"--join", "--modules", "x.bmp"},
        {"-0", "--json", "x.bmp"},
        {"-j", "0", "x.bmp"},
        {"-j4x", "x.bmp"},
        {"-0x", "x.bmp"},
    };
    for (const auto& args : cases) {
        const test::ProcessResult r = decode(args);
        // As zbarimg: 1, and one line with a hint rather than the whole help.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, testing::StartsWith("glyphor-cli decode: "));
        EXPECT_THAT(r.err,
                    testing::EndsWith("\nTry 'glyphor-cli decode --help' for the options.\n"));
        // The start and end checks alone would let a whole help text stand between them. Two line
        // feeds leave room for the message and the hint only.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const test::ProcessResult help = decode({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("--charset auto|utf8|ansi"));
}

TEST(DecodeCommand, QrencodeSymbolsByteExact) {
    test::TempDir dir;
    std::string bytes;
    // All byte values but 0, so the symbol carries bytes that are valid text in no single reading;
    // they must still come back unchanged.
    for (int i = 1; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    // The texts call for different encodings: digits, the alphanumeric set, bytes by way of -8,
    // and a mixture in one symbol. The options also vary the level, the version and the pixels a
    // module.
    const struct {
        std::vector<std::string> options;
        std::string text;
    } cases[] = {
        {{"-l", "H"}, "31415926535897932384626433832795"},
        {{"-l", "Q", "-v", "8"}, "ALPHANUMERIC $%*+-./: 0123"},
        {{"-8", "-l", "M"}, bytes},
        {{"-s", "6", "-l", "L"}, "mixed: 12345678901234 UPPER lower"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("q.png");
        std::vector<std::string> args = {QRENCODE, "-o", path};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The same file is written for each case, so a failed run has to stop the test; otherwise
        // the picture of the case before would be decoded.
        ASSERT_EQ(test::runProcess(args, c.text).exitCode, 0);
        // With --raw neither a charset conversion nor an added line feed comes between the stored
        // bytes and the comparison.
        const test::ProcessResult r = decode({"--raw", path});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.text);
    }
}

}  // namespace
}  // namespace glyphor
