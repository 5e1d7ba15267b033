/*
 * Runs the built program's encode command as a child process and checks its messages, exit codes
 * and the bytes it writes to files, to standard output and to descriptors opened by a shell.
 * Expected pictures come from calling the library's encoder and writers directly, so the command
 * must add or change nothing. Stored contents are read back with two other decoders instead of the
 * program's own. The picture goes to standard output, while the version, the mask and any
 * complaint go to standard error. Exit code 1 means that the text or the output failed, and 2 that
 * the command line was wrong.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "encoder/symbol_encoder.h"
#include "image/bitmap_file_writer.h"
#include "image/png_file_writer.h"
#include "image/svg_file_writer.h"
#include "image/symbol_image.h"
#include "image/terminal_renderer.h"
#include "support/peer_decoders.h"
#include "support/process.h"

namespace glyphor {
namespace {

using testing::HasSubstr;

// The input is what the program finds on its standard input, empty unless given; the command reads
// its text from there when no TEXT argument is present.
test::ProcessResult encode(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), {GLYPHOR_CLI, "encode"});
    return test::runProcess(args, input);
}

TEST(EncodeCommandTest, ExitCodesAndMessages) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        // A part of standard error to look for. Successful runs have one too, since the version
        // and mask are reported there and standard output is left to the picture.
        std::string inError;
    };
    const std::string usage = "usage: glyphor-cli encode";
    // Some rows rest on sums. Twenty letters take 4 bits of mode, 8 of count and 160 of data: 172,
    // over the 128 that version 1 holds at level M, so it grows to version 2 or fails without
    // auto-extend. Version 40 at 90 pixels is (177 + 8) * 90 = 16650 pixels with its margins, over
    // 16384; without them it would fit.
    const Case cases[] = {
        {{"hello"}, "", 0, "version 1, mask "},
        {{"-v", "1", "--mask", "5", "x"}, "", 0, "version 1, mask 5\n"},
        {{"--level=H", "--symversion=3", "--mask", "0", "x"}, "", 0, "version 3, mask 0\n"},
        {{"-lH", "-v3", "--mask=0", "x"}, "", 0, "version 3, mask 0\n"},  // bundled, as getopt
        {{"-lq", "-m0", "-s100", "x"}, "", 0, "version 1, mask "},
        {{"-v", "1", std::string(20, 'a')}, "", 0, "version 2, mask "},  // auto-extend is on
        {{}, "from standard input", 0, "version 2, mask "},
        {{"--", "-s"}, "", 0, "version 1"},  // a text that looks like an option
        {{""}, "", 1, "the text is empty"},
        {{}, "", 1, "the text is empty"},
        {{"-v", "1", "--no-auto-extend", std::string(20, 'a')},
         "",
         1,
         "needs version 2 at level M, more than version 1: its data take 172 bits, version 1 "
         "at level M holds 128 (--no-auto-extend is given)"},
        {{"-l", "H", std::string(1300, 'a')}, "", 1, "(1300 bytes) is too long for level H"},
        {{}, std::string(70000, '7'), 1, "(more than 65536 bytes) is too long for level M"},
        {{"-s", "0", "x"}, "", 2, "module size must be 1 to 100 (got '0')"},
        {{"-s", "101", "x"}, "", 2, "module size must be 1 to 100"},
        {{"-s", "4x", "x"}, "", 2, "module size must be 1 to 100"},
        {{"-s", "+4", "x"}, "", 2, "module size must be 1 to 100"},
        {{"--module-size", "101", "x"}, "", 2, "module size must be 1 to 100"},
        {{"-m", "41", "x"}, "", 2, "margin must be 0 to 40 modules (got '41')"},
        {{"-v", "40", "-s", "90", "-o", "big.png", "x"}, "", 1, "pixels a side, more than 16384"},
        {{"-v", "41", "x"}, "", 2, "version must be auto, 1 to 40 or M1 to M4"},
        {{"-v", "0", "x"}, "", 2, "version must be auto, 1 to 40 or M1 to M4"},
        {{"--mask", "8", "x"}, "", 2, "mask must be auto or 0 to 7"},
        {{"--micro", "-l", "H", "x"}, "", 2, "Micro QR has the levels L, M and Q only"},
        {{"-v", "M5", "x"}, "", 2, "a Micro QR version must be M1 to M4 (got 'M5')"},
        {{"--micro", "-v", "3", "x"}, "", 2, "a Micro QR version is M1 to M4"},
        {{"--micro", "--mask", "4", "x"}, "", 2, "a Micro QR mask is 0 to 3"},
        {{"--micro", "--eci", "26", "x"}, "", 2, "--micro excludes --eci"},
        {{"-v", "M1", "--no-auto-extend", "abc"}, "", 1, "M1 has no level M"},
        {{"-v", "M1", "-l", "L", "--no-auto-extend", "123456"}, "", 1, "does not fit M1"},
        {{"--mask", "-1", "x"}, "", 2, "mask must be auto or 0 to 7"},
        {{"-l", "X", "x"}, "", 2, "level must be L, M, Q or H"},
        {{"--fg", "red", "x"}, "", 2, "--fg must be a colour #RRGGBB (got 'red')"},
        {{"--bg", "#12345", "x"}, "", 2, "--bg must be a colour #RRGGBB"},
        {{"--bg", "#12345G", "x"}, "", 2, "--bg must be a colour #RRGGBB"},
        {{"--charset", "latin1", "x"}, "", 2, "charset must be utf8 or ansi"},
        {{"-t", "gif", "x"}, "", 2, "type must be bmp, mono-bmp, png, svg or utf8"},
        {{"-o", "a.gif", "x"}, "", 2, "cannot tell the type from 'a.gif'"},
        {{"-o", "", "x"}, "", 2, "output file name is empty"},
        {{"--bogus", "x"}, "", 2, "unknown option '--bogus'"},
        {{"-lX", "x"}, "", 2, "level must be L, M, Q or H (got 'X')"},
        {{"-Hl", "x"}, "", 2, "unknown option '-H'"},
        {{"x", "-l"}, "", 2, "option -l needs a value"},
        {{"--no-auto-extend=1", "x"}, "", 2, "option --no-auto-extend takes no value"},
        {{"two", "texts"}, "", 2, "only one TEXT"},
        {{"-o", "no/such/folder/x.png", "x"},
         "",
         1,
         "cannot write 'no/such/folder/x.png': No such file or directory\n"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) {
            // Long arguments are cut to 20 characters for the trace, since one of the texts has
            // 1300 bytes.
            shown += "'" + a.substr(0, 20) + "' ";
        }
        SCOPED_TRACE(shown);
        const test::ProcessResult r = encode(c.args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.inError));
        // A bad command line is told in one line and a hint, not the whole help.
        EXPECT_THAT(r.err, testing::Not(HasSubstr(usage)));
        // Code 2 brings the hint on how to get help, and with it exactly two lines. Failures with
        // code 1 are not about the options and are not held to this form.
        if (c.exitCode == 2) {
            EXPECT_THAT(r.err,
                        testing::EndsWith("\nTry 'glyphor-cli encode --help' for the options.\n"));
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2);
        }
        // After a failure nothing may have reached standard output, so that a pipe does not
        // receive a partial picture.
        if (c.exitCode != 0) {
            EXPECT_EQ(r.out, "");
        }
    }
}

TEST(EncodeCommandTest, HelpDocumentsEveryOption) {
    const test::ProcessResult r = encode({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    for (const char* option :
         {"-l, --level", "-v, --symversion", "--no-auto-extend", "--mask", "-m, --margin",
          "-s, --size", "--module-size", "-V, --version", "--charset utf8|ansi", "--fg #RRGGBB",
          "--bg #RRGGBB", "-o, --output", "-t, --type", "mono-bmp", "utf8",
          "examples:", "glyphor-cli encode -l H"}) {
        EXPECT_THAT(r.out, HasSubstr(option));
    }
    // The short form has to print the same help, byte for byte.
    EXPECT_EQ(encode({"-h"}).out, r.out);
}

// The files are what the dialog saves and shows: the same image steps in the same order.
TEST(EncodeCommandTest, OutputsAreBuiltAsTheDialogBuildsThem) {
    const std::string text = "MECARD:N:Glyphor;TEL:0123;;";
    SymbolEncoder encoder;
    // The numbers match the options given to the command below: 2 is level Q, 0 leaves the version
    // open, and 6 is the mask.
    ASSERT_TRUE(encoder.encode(2, 0, true, 6, std::string_view(text)));
    // The lowest byte of a ColorRef is red, so the order is the reverse of the option's:
    // 0x00804020 is red 20, green 40, blue 80.
    const ColorRef fg = 0x00804020, bg = 0x00E0F0FF;  // --fg #204080 --bg #FFF0E0
    const Raster image = buildSymbolImage(encoder.modules, encoder.side, fg, bg);
    // The 3 is the module size in pixels and has to agree with the -s 3 passed to the command.
    const Raster output = makeOutputImage(image, outputSide(image.width(), 3, false));
    const auto asString = [](const std::vector<std::uint8_t>& b) {
        return std::string(b.begin(), b.end());
    };
    struct Case {
        std::string type, expected;
    };
    const Case cases[] = {
        {"bmp", asString(encodeBitmapFile(output, false))},
        {"mono-bmp", asString(encodeBitmapFile(output, true, pixelFromColorRef(bg)))},
        {"png", asString(encodePngFile(output))},
        {"svg", buildSymbolSvg(encoder.modules, encoder.side, 3, fg, bg)},
        {"utf8", renderSymbolForTerminal(encoder.modules, encoder.side)},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The background is given in lower case here, so the hex digits of a colour must be
        // accepted in either case.
        const std::vector<std::string> common = {"-l",   "Q",       "--mask", "6",
                                                 "-s",   "3",       "--fg",   "#204080",
                                                 "--bg", "#fff0e0", "-t",     c.type};
        std::vector<std::string> toStdout = common;
        toStdout.push_back(text);
        const test::ProcessResult r = encode(toStdout);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "version " + std::to_string(encoder.version) + ", mask 6\n");
        // Compared inside EXPECT_TRUE, so a mismatch is reported without printing two whole
        // pictures to the log.
        EXPECT_TRUE(r.out == c.expected);

        // Naming "-" as the output must give the same bytes on standard output as leaving -o out.
        // The check after the loop makes sure that no file called "-" was created.
        std::vector<std::string> toDash = common;
        toDash.insert(toDash.end(), {"-o", "-", text});
        const test::ProcessResult dash = encode(toDash);
        ASSERT_EQ(dash.exitCode, 0) << dash.err;
        EXPECT_TRUE(dash.out == c.expected);

        std::vector<std::string> toFile = common;
        toFile.insert(toFile.end(), {"-o", dir.file("out." + c.type), text});
        ASSERT_EQ(encode(toFile).exitCode, 0);
        EXPECT_TRUE(test::readFileBytes(dir.file("out." + c.type)) == c.expected);
    }
    EXPECT_FALSE(std::filesystem::exists("-"));
}

// The system's reason follows the name of what could not be written (and see the table above).
TEST(EncodeCommandTest, FailedStandardOutputSaysWhy) {
    // The shell opens the device: a faulty writer could not replace it.
    const test::ProcessResult full =
        test::runProcess({"/bin/sh", "-c", "exec \"$0\" encode x >/dev/full", GLYPHOR_CLI});
    // The device /dev/full can be opened but fails each write for lack of space. So the command
    // line is good and the write fails, which gives code 1 and the system's own reason. The shell
    // passes the program's path as $0.
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_THAT(full.err, HasSubstr("glyphor-cli encode: cannot write standard output: No space "
                                    "left on device\n"));
}

// A name of the program's own standard output (or another of its open files) is written
// where the redirection put it: into the same file, after what is there with >>, not
// replaced by a new file that the redirection's other names would not see.
TEST(EncodeCommandTest, OutputOntoStandardOutputWritesIntoIt) {
    test::TempDir dir;
    // The reference bytes: the same text written to a plain pipe, which each redirected run has to
    // reproduce.
    const test::ProcessResult direct = encode({"-t", "png", "into the file"});
    ASSERT_EQ(direct.exitCode, 0) << direct.err;
    const struct {
        const char* redirection;
        const char* output;
        // The file's contents before and after the run. The shell's ">" empties the file first, so
        // "old bytes" must vanish, while ">>" keeps "kept " and the picture has to follow it.
        std::string before, after;
    } cases[] = {
        {">", "/dev/stdout", "old bytes", direct.out},
        {">>", "/dev/stdout", "kept ", "kept " + direct.out},
        {">", "/dev/fd/1", "old bytes", direct.out},
        {">", "/proc/self/fd/1", "old bytes", direct.out},
        {"3>", "/dev/fd/3", "old bytes", direct.out},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.redirection) + " with -o " + c.output);
        const std::string file = dir.file("out.png");
        const std::string other = dir.file("other name.png");
        test::writeFileBytes(file, c.before);
        std::filesystem::remove(other);
        // A second name for the same file shows whether it was written in place. A writer that put
        // a new file under the first name would leave this one with the old file. The link of the
        // round before is removed first, because creating it again would fail.
        std::filesystem::create_hard_link(file, other);
        // In the script $0 is the program and $1 the file. With exec the program takes the shell's
        // place and inherits the descriptor just opened, including number 3.
        const test::ProcessResult r =
            test::runProcess({"/bin/sh", "-c",
                              std::string("exec \"$0\" encode -t png -o ") + c.output +
                                  " 'into the file' " + c.redirection + "\"$1\"",
                              GLYPHOR_CLI, file});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(test::readFileBytes(other), c.after);
        // Two links remain only if the name still belongs to the original file and was not
        // replaced.
        EXPECT_EQ(std::filesystem::hard_link_count(file), 2u);
    }
    // A descriptor the program does not have is no file to make.
    const test::ProcessResult closed = encode({"-t", "png", "-o", "/dev/fd/9", "x"});
    EXPECT_EQ(closed.exitCode, 1);
    EXPECT_THAT(closed.err, HasSubstr("cannot write '/dev/fd/9': "));
}

TEST(EncodeCommandTest, TypeComesFromTheFileName) {
    test::TempDir dir;
    struct Case {
        // The bytes the file must start with, which show the type that was really written. "b.PNG"
        // also shows that the case of the ending does not matter.
        std::string name, magic;
    };
    for (const Case& c : {Case{"a.bmp", "BM"}, Case{"b.PNG", "\x89PNG"}, Case{"c.svg", "<?xml"},
                          Case{"d.txt", "\x1b[97;40m"}}) {
        ASSERT_EQ(encode({"-o", dir.file(c.name), "hello"}).exitCode, 0) << c.name;
        // With a start position of 0, rfind can match at the very beginning only, so this asks
        // whether the file starts with the expected bytes.
        EXPECT_EQ(test::readFileBytes(dir.file(c.name)).rfind(c.magic, 0), 0u) << c.name;
    }
    // Without -o the terminal drawing goes to standard output.
    EXPECT_EQ(encode({"hello"}).out.rfind("\x1b[97;40m", 0), 0u);
    // The colour bitmap, not the monochrome one, for .bmp.
    EXPECT_EQ(test::readFileBytes(dir.file("a.bmp"))[28], 32);
    // An old file is replaced as a whole.
    test::writeFileBytes(dir.file("a.bmp"), std::string(200000, 'x'));
    ASSERT_EQ(encode({"-o", dir.file("a.bmp"), "hello"}).exitCode, 0);
    // "hello" fits version 1, with 21 modules and a margin of 4 on each side: 29 modules of 4
    // pixels give 116 a side. At 4 bytes a pixel that is 53824 bytes, and 62 more precede them.
    EXPECT_EQ(test::readFileBytes(dir.file("a.bmp")).size(), 53886u);
}

// Bytes that are not text, NUL included, reach the symbol whole; ansi converts UTF-8 input to
// code page 936 first.
TEST(EncodeCommandTest, InputBytesReachTheSymbolUnchangedOrConverted) {
    struct Case {
        std::vector<std::string> args;
        std::string input, stored;
        std::string warning;
    };
    // With ansi, a byte-order mark is dropped before the conversion, and a character that code
    // page 936 lacks becomes "?" with a warning. Without it, bytes pass as they are, even FF FE,
    // which is not valid UTF-8. Line feeds at the end are kept too.
    const Case cases[] = {
        {{}, std::string("a\0b\0", 4), std::string("a\0b\0", 4), ""},
        {{}, "  line one\nline two\n\n", "  line one\nline two\n\n", ""},
        {{}, "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87", ""},
        {{"--charset", "ansi"}, "\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4", ""},
        {{"--charset", "ansi"}, "\xEF\xBB\xBF\xE4\xB8\xAD", "\xD6\xD0", ""},
        {{"--charset", "ansi"}, "\xEF\xBB\xBF\xF0\x9F\x98\x80", "?", "replaced by '?'"},
        {{"--charset", "ansi"}, "a\xF0\x9F\x98\x80", "a?", "replaced by '?'"},
        {{"--charset", "utf8"}, "\xFF\xFE", "\xFF\xFE", ""},
    };
    test::TempDir dir;
    const std::string png = dir.file("s.png");
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", png});
        const test::ProcessResult r = encode(args, c.input);
        // Must stop the test on failure, because the file is shared by all cases and an old
        // picture would otherwise be read.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        if (!c.warning.empty()) {
            EXPECT_THAT(r.err, HasSubstr(c.warning));
        } else {
            EXPECT_THAT(r.err, testing::Not(HasSubstr("warning")));
        }
        // Two independent decoders read the picture, so a mistake shared by the program's own
        // encoder and reader could not hide here.
        EXPECT_EQ(test::readWithZxingReader(png), c.stored);
        EXPECT_EQ(test::readWithZbarimg(png), c.stored);
    }
}

}  // namespace
}  // namespace glyphor
