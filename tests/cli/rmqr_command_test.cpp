// rMQR through glyphor-cli: encode --rmqr with a size, a height, a width or none makes what
// zint makes for the same settings, module for module; decode says what it read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphor/glyphor.h"
#include "support/process.h"
#include "support/zint_dump.h"

namespace glyphor {
namespace {

using testing::HasSubstr;

test::ProcessResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), GLYPHOR_CLI);
    return test::runProcess(args);
}

// zint's rMQR symbol as rows of '0' and '1' for --vers (the size's place from R7x43 = 1, or
// 33 to 38 for the smallest area of height 7 to 17; 0: smallest of all), --secure 2 (M) or
// 4 (H).
std::vector<std::string> zintRows(const std::string& text, Level level, int vers) {
    std::vector<std::string> argv = {"-b", "RMQR", "-d", text,
                                     level == Level::H ? "--secure=4" : "--secure=2"};
    if (vers != 0) {
        argv.push_back("--vers=" + std::to_string(vers));
    }
    std::vector<std::string> rows = test::zintDumpRows(ZINT, argv);
    EXPECT_FALSE(rows.empty()) << "zint refused " << text;
    return rows;
}

// The modules of a picture drawn one pixel a module without a quiet zone, cut to zint's
// rows' width (zint pads them to whole hexadecimal digits).
std::vector<std::string> pictureRows(const std::string& path) {
    const Image image = readImage(path);
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            row += image.rgb(x, y) == 0 ? '1' : '0';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(RmqrCommandTest, EncodeMakesZintsModulesAndDecodeSaysRmqr) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> options;
        std::string text;
        Level level;
        std::string size;  // made
        int vers;          // zint's for the same settings
    };
    // Texts best held in one mode: inside an alphanumeric text such as "SN 0042-A" zint starts
    // a numeric segment where one alphanumeric segment is shorter, and the streams differ.
    const Case cases[] = {
        {{"--rmqr"}, "LOT-7 BOX 12", Level::M, "R13x27", 0},
        {{"--rmqr", "-l", "H"}, "https://example.com", Level::H, "R17x43", 0},
        {{"--rmqr", "--size", "R13x59", "-l", "H"}, "example.com/rmqr", Level::H, "R13x59", 19},
        {{"-s", "r7x43"}, "1234567", Level::M, "R7x43", 1},
        {{"--size=R17x139"}, "the widest and highest rMQR size", Level::M, "R17x139", 32},
        {{"--rmqr", "--height", "7"}, "ABC-0123", Level::M, "R7x59", 33},
        {{"--height", "15", "-l", "h"}, "0123456789012345", Level::H, "R15x43", 37},
        // zint has no choice by width alone: its size is the one we chose.
        {{"--width", "43"}, "width 43", Level::M, "R9x43", 6},
    };
    for (const Case& c : cases) {
        const std::string png = dir.file("r.png");
        std::vector<std::string> args = {"encode", "-m", "0", "-s", "1", "-o", png};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.text);
        const test::ProcessResult made = cli(args);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        EXPECT_EQ(made.err, "version " + c.size + ", mask 0\n");
        const std::vector<std::string> zint = zintRows(c.text, c.level, c.vers);
        std::vector<std::string> ours = pictureRows(png);
        ASSERT_EQ(ours.size(), zint.size()) << c.text;
        for (std::size_t y = 0; y < ours.size(); ++y) {
            EXPECT_EQ(ours[y], zint[y].substr(0, ours[y].size())) << c.text << " row " << y;
        }

        // Read back from a picture with a quiet zone, through every way decode reports.
        const std::string framed = dir.file("framed.png");
        args[2] = "2";
        args[4] = "3";
        args[6] = framed;
        ASSERT_EQ(cli(args).exitCode, 0);
        // The library's symbol of that size, drawn as the command drew it: the same bytes.
        MakeOptions o;
        int height = 0;
        int width = 0;
        ASSERT_TRUE(parseRmqrSize(c.size, height, width));
        o.setText(c.text)
            .setSymbology(Symbology::Rmqr)
            .setLevel(c.level)
            .setHeight(height)
            .setWidth(width);
        const std::vector<std::uint8_t> drawn = renderFile(
            makeSymbol(o), FileType::Png, DrawOptions().setQuietZone(2).setModuleSize(3));
        EXPECT_EQ(test::readFileBytes(framed), std::string(drawn.begin(), drawn.end())) << c.text;
        const test::ProcessResult text = cli({"decode", framed});
        EXPECT_EQ(text.out, c.text + "\n");
        const test::ProcessResult json = cli({"decode", "--json", framed});
        EXPECT_THAT(json.out, HasSubstr(std::string("\"level\":\"") + "LMQH"[int(c.level)] + "\""));
        EXPECT_THAT(json.out, HasSubstr(",\"mask\":0,\"size\":\"" + c.size +
                                        "\",\"symbology\":\"]Q1\",\"format\":\"rmqr\""));
        const test::ProcessResult modules = cli({"decode", "--modules", framed});
        EXPECT_THAT(modules.out, testing::StartsWith("version " + c.size + "\n#######."));
        EXPECT_EQ(std::count(modules.out.begin(), modules.out.end(), '\n'),
                  static_cast<long>(ours.size()) + 1);
    }
}

TEST(RmqrCommandTest, EciAndGs1ReachTheSymbol) {
    test::TempDir dir;
    const std::string png = dir.file("headers.png");
    struct Case {
        std::string option;
        std::string text;
        std::string said;
    };
    const Case cases[] = {
        {"--eci=26", "\xE4\xB8\xAD\xE6\x96\x87",
         "\"symbology\":\"]Q2\",\"format\":\"rmqr\",\"eci\":26"},
        {"--gs1", "0104912345123459", "\"symbology\":\"]Q3\",\"format\":\"rmqr\",\"eci\":null"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(cli({"encode", "--rmqr", c.option, "-o", png, c.text}).exitCode, 0) << c.option;
        const test::ProcessResult json = cli({"decode", "--json", png});
        EXPECT_THAT(json.out, HasSubstr("\"text\":\"" + c.text + "\""));
        EXPECT_THAT(json.out, HasSubstr(c.said));
    }
}

TEST(RmqrCommandTest, SettingsRmqrLacksAreRefused) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> options;
        int exitCode;
        std::string message;
    };
    const std::string fits = "ABC";
    const Case cases[] = {
        {{"--rmqr", "-l", "L"}, 2, "rMQR has the levels M and H only"},
        {{"--size", "R13x59", "-l", "Q"}, 2, "rMQR has the levels M and H only"},
        {{"--size", "R8x43"}, 2, "R8x43 is no rMQR size"},
        {{"--size", "R13-59"}, 2, "an rMQR size is written R13x59"},
        {{"--rmqr", "--height", "8"}, 2, "an rMQR height is 7, 9, 11, 13, 15 or 17"},
        {{"--rmqr", "--width", "60"}, 2, "an rMQR width is 27, 43, 59, 77, 99 or 139"},
        {{"--height", "x"}, 2, "--height must be an rMQR height"},
        {{"--rmqr", "-v", "3"}, 2, "not -v"},
        {{"--rmqr", "--micro"}, 2, "exclude each other"},
        {{"--rmqr", "--mask", "3"}, 2, "one mask pattern"},
        {{"--rmqr", "--hanzi"}, 2, "--rmqr excludes --hanzi"},
        {{"--size", "R7x43", "-l", "H", "ABCDEFGHIJKL"},
         1,
         "does not fit R7x43 at level H; R11x43 is the smallest that holds it"},
        {{"--height", "7", std::string(200, 'a')},
         1,
         "does not fit rMQR of height 7 at level M, nor does any rMQR size"},
    };
    for (const Case& c : cases) {
        const std::string png = dir.file("refused.png");
        std::vector<std::string> args = {"encode", "-o", png};
        args.insert(args.end(), c.options.begin(), c.options.end());
        if (c.exitCode == 2) {
            args.push_back(fits);
        }
        const test::ProcessResult r = cli(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_FALSE(std::filesystem::exists(png)) << c.message;
    }
}

}  // namespace
}  // namespace glyphor
