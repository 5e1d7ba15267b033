// Micro QR through glyphor-cli: encode --micro and -v M1..M4 write what the library draws,
// and decode says what it read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphor/glyphor.h"
#include "support/process.h"

namespace glyphor {
namespace {

using testing::HasSubstr;

// The list is taken by value, so putting the program's path in front leaves the caller's copy as
// it was.
test::ProcessResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), GLYPHOR_CLI);
    return test::runProcess(args);
}

// Each case is checked in both directions: the library reads the PNG that the command wrote and
// must draw the same file itself, then the command's decode must report the same version and text.
TEST(MicroCommandTest, EncodeWritesWhatTheLibraryDrawsAndDecodeSaysMicroQr) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> options;
        std::string text;
        int version;
        Level level;
        std::string said;
    };
    // The first case names no version, so the command has to choose M1 itself for five digits at
    // level L. The third gives the version in lower case and no level, and expects level M.
    const Case cases[] = {
        {{"--micro", "-l", "L"}, "12345", 1, Level::L, "version M1, mask"},
        {{"-v", "M2", "-l", "M"}, "AB-12", 2, Level::M, "version M2, mask"},
        {{"--micro", "-v", "m3", "--mask", "2"}, "label", 3, Level::M, "version M3, mask 2"},
        {{"-v", "M4", "-l", "Q", "-m", "2", "-s", "3"}, "Q level", 4, Level::Q, "version M4, mask"},
    };
    for (const Case& c : cases) {
        const std::string png = dir.file("m.png");
        std::vector<std::string> args = {"encode", "-o", png};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.text);
        const test::ProcessResult made = cli(args);
        ASSERT_EQ(made.exitCode, 0) << made.err;
        EXPECT_THAT(made.err, HasSubstr(c.said));

        const Readings read = readSymbols(png);
        ASSERT_EQ(read.symbols().size(), 1u);
        const ReadResult& r = read.symbols()[0];
        EXPECT_EQ(r.text(), c.text);
        EXPECT_EQ(r.symbology(), Symbology::MicroQr);
        EXPECT_EQ(r.version(), c.version);
        EXPECT_EQ(r.level(), c.level);

        // The same symbol from the library, drawn as the command drew it: the same bytes.
        MakeOptions o;
        // The mask is copied from the symbol just read, because three of the four cases leave its
        // choice to the command and another mask would give other bytes.
        o.setText(c.text)
            .setSymbology(Symbology::MicroQr)
            .setVersion(c.version)
            .setLevel(c.level)
            .setMask(r.mask());
        DrawOptions draw;
        // Options without a value, such as --micro, mean the list is not made of pairs, so every
        // position is looked at. The bound k + 1 keeps the value inside the list: in the last case
        // -s is at 6 and its 3 at 7, of 8 entries.
        for (std::size_t k = 0; k + 1 < c.options.size(); ++k) {
            if (c.options[k] == "-m") {
                draw.setQuietZone(std::stoi(c.options[k + 1]));
            } else if (c.options[k] == "-s") {
                draw.setModuleSize(std::stoi(c.options[k + 1]));
            }
        }
        const std::vector<std::uint8_t> drawn = renderFile(makeSymbol(o), FileType::Png, draw);
        EXPECT_EQ(test::readFileBytes(png), std::string(drawn.begin(), drawn.end())) << c.text;

        const test::ProcessResult json = cli({"decode", "--json", png});
        ASSERT_EQ(json.exitCode, 0) << json.err;
        EXPECT_THAT(json.out, HasSubstr("\"text\":\"" + c.text + "\""));
        EXPECT_THAT(json.out, HasSubstr("\"version\":" + std::to_string(c.version) + ","));
        EXPECT_THAT(json.out, HasSubstr("\"symbology\":\"]Q1\",\"format\":\"micro-qr\""));
        const test::ProcessResult modules = cli({"decode", "--modules", png});
        // After the version line comes the symbol's top row: the seven dark modules of the finder
        // pattern, then the light separator.
        EXPECT_THAT(modules.out,
                    testing::StartsWith("version M" + std::to_string(c.version) + "\n#######."));
    }
}

}  // namespace
}  // namespace glyphor
