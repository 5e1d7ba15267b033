// The command line as qrencode's and zbarimg's users expect it: the same options make the same
// picture as qrencode, decode's exit statuses are zbarimg's, and batch reading keeps the order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/picture_reader.h"
#include "image/png_file_writer.h"
#include "support/process.h"
#include "support/test_symbols.h"

namespace glyphor {
namespace {

using testing::HasSubstr;

test::ProcessResult cli(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), GLYPHOR_CLI);
    return test::runProcess(args, input);
}

// qrencode's default level is L, ours M (the dialog's): the cases give it. qrencode picks
// its own mask; ours is told the same one, read back from qrencode's picture,
// so that the two pictures can be compared pixel for pixel.
int maskOf(const std::string& path) {
    const test::ProcessResult json = cli({"decode", "--json", path});
    const std::size_t at = json.out.find("\"mask\":");
    return at == std::string::npos ? -1 : json.out[at + 7] - '0';
}

TEST(PeerHabits, TheSameOptionsMakeQrencodesPicture) {
    test::TempDir dir;
    const struct {
        std::vector<std::string> options;  // the same for both programs
        std::string text;
    } cases[] = {
        {{"-l", "H", "-s", "3", "-m", "2"}, "qrencode habits"},
        {{"-lQ", "-s8", "-m0"}, "bundled"},
        {{"-l", "L", "-v", "5", "-s", "1", "-m", "10"}, "a fixed version"},
        {{"-s", "25", "-m", "1", "-l", "Q"}, "large modules"},
        {{"-l", "m", "-s", "2"}, "level in lower case, qrencode's default margin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string theirs = dir.file("theirs.png"), ours = dir.file("ours.png");
        std::vector<std::string> q = {QRENCODE, "-8", "-o", theirs};
        q.insert(q.end(), c.options.begin(), c.options.end());
        q.push_back(c.text);
        ASSERT_EQ(test::runProcess(q).exitCode, 0);
        std::vector<std::string> g = {"encode", "-o", ours, "--mask",
                                      std::to_string(maskOf(theirs))};
        g.insert(g.end(), c.options.begin(), c.options.end());
        g.push_back(c.text);
        const test::ProcessResult made = cli(g);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        EXPECT_EQ(readPictureFile(ours), readPictureFile(theirs));
    }
}

TEST(PeerHabits, ExitStatusesAreZbarimgs) {
    test::TempDir dir;
    const std::string good = dir.file("good.png"), blank = dir.file("blank.png"),
                      junk = dir.file("junk.png"), missing = dir.file("missing.png");
    ASSERT_TRUE(writePngFile(good, test::makeSymbolImage("exit status", 1, 0, -1, 4).image));
    ASSERT_TRUE(writePngFile(blank, Raster(120, 120, makePixel(255, 255, 255))));
    test::writeFileBytes(junk, "not a picture at all");
    const std::vector<std::string> cases[] = {
        {good},
        {blank},
        {junk},
        {missing},
        {good, good},
        {good, blank},
        {blank, junk},
        {good, missing, blank},
        {"--bogus", good},
    };
    for (const auto& files : cases) {
        std::string shown;
        for (const std::string& f : files) {
            shown += f.substr(f.rfind('/') + 1) + " ";
        }
        SCOPED_TRACE(shown);
        std::vector<std::string> z = {ZBARIMG, "-q"};
        z.insert(z.end(), files.begin(), files.end());
        std::vector<std::string> g = {"decode"};
        g.insert(g.end(), files.begin(), files.end());
        const int zbar = test::runProcess(z).exitCode;
        EXPECT_EQ(cli(g).exitCode, zbar);
        EXPECT_TRUE(zbar == 0 || zbar == 1 || zbar == 4);
    }
}

TEST(PeerHabits, ParallelDecodePrintsInTheOrderGiven) {
    test::TempDir dir;
    std::vector<std::string> args = {"decode", "-j", "8"};
    std::string expectedOut, expectedErr;
    for (int k = 0; k < 40; ++k) {
        const std::string path = dir.file("p" + std::to_string(k) + ".png");
        if (k % 7 == 3) {
            test::writeFileBytes(path, "no picture " + std::to_string(k));
            expectedErr += path + ": ";
        } else {
            // Larger symbols for the early files, so that they finish last.
            const std::string text =
                "file " + std::to_string(k) + std::string(k < 8 ? 300 : 0, '.');
            ASSERT_TRUE(writePngFile(path, test::makeSymbolImage(text, 1, 0, -1, 3).image));
            expectedOut += text + "\n";
        }
        args.push_back(path);
    }
    const test::ProcessResult parallel = cli(args);
    EXPECT_EQ(parallel.exitCode, 1);
    EXPECT_EQ(parallel.out, expectedOut);
    // The failures in order too, each on its line.
    std::string errs;
    for (std::size_t at = 0; at < parallel.err.size();) {
        const std::size_t end = parallel.err.find('\n', at);
        const std::string line = parallel.err.substr(at, end - at);
        errs += line.substr(0, line.find(".png: ") + 6);
        at = end + 1;
    }
    EXPECT_EQ(errs, expectedErr);
    args[2] = "1";
    const test::ProcessResult serial = cli(args);
    EXPECT_EQ(serial.out, parallel.out);
    EXPECT_EQ(serial.err, parallel.err);
}

TEST(PeerHabits, JsonAndNulSeparatedResults) {
    test::TempDir dir;
    const std::string c1 = dir.file("c1.png"), lines = dir.file("lines.png");
    ASSERT_TRUE(writePngFile(c1, test::makeSymbolImage("a\xC2\x9B"
                                                       "b\x1B",
                                                       1, 0, -1, 4)
                                     .image));
    ASSERT_TRUE(writePngFile(lines, test::makeSymbolImage("one\ntwo", 1, 0, -1, 4).image));
    const test::ProcessResult json = cli({"decode", "--json", c1});
    EXPECT_THAT(json.out, HasSubstr("\"text\":\"a\\u009bb\\u001b\",\"bytes\":\"61c29b621b\""));
    for (const unsigned char ch : json.out) {
        EXPECT_TRUE(ch >= 0x20 || ch == '\n');
    }
    EXPECT_EQ(cli({"decode", "--raw", "-0", lines, c1, lines}).out,
              std::string("one\ntwo\0a\xC2\x9B"
                          "b\x1B\0one\ntwo\0",
                          22));
    EXPECT_EQ(cli({"decode", "-0j2", lines, lines}).out, std::string("one\ntwo\0one\ntwo\0", 16));
}

}  // namespace
}  // namespace glyphor
