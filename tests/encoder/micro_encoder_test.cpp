// Micro QR making, module for module against the independent makers: qrencode, zint and
// segno agree with each other on the modes, the masks and the format information, so each is
// a check of bit stream, terminator, half codeword, error correction, placement and masking.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "encoder/symbol_encoder.h"
#include "image/png_file_writer.h"
#include "image/symbol_image.h"
#include "support/micro_peers.h"
#include "support/peer_decoders.h"
#include "symbology/micro_tables.h"

namespace glyphor {
namespace {

struct MicroCase {
    std::string text;  // UTF-8 for the makers; Shift JIS bytes are made from it for Kanji
    int version;
    int level;
    // Of equally short streams each maker takes its own: then segno's may differ.
    bool mixed = false;
};

// Every version and level, in each mode the version holds, short and at capacity.
std::vector<MicroCase> microCases() {
    return {
        {"1", 1, 0},
        {"12345", 1, 0},
        {"0123456789", 2, 0},
        {"AC-42", 2, 0},
        {"01234567", 2, 1},
        {"A1 B2", 2, 1},
        {"31415926535897932384626", 3, 0},
        {"HELLO WORLD:$", 3, 0},
        {"micro qr", 3, 0},
        {"271828182845904523", 3, 1},
        {"A/B*C+D.E", 3, 1},
        {"glyphor", 3, 1},
        {"12345678901234567890123456789012345", 4, 0},
        {"HTTP://EXAMPLE.COM/QR", 4, 0},
        {"Micro QR Code!", 4, 0},
        {"123456789012345678901234567890", 4, 1},
        {"ABC-123 XYZ/789 $%", 4, 1},
        {"lower case 13", 4, 1, true},
        {"012345678901234567890", 4, 2},
        {"QR-CODE 2005", 4, 2},
        {"Q level", 4, 2},
        {"ABC12345678DEF", 4, 0, true},  // alphanumeric and numeric segments together
        {"ab123456789", 4, 1, true},     // byte and numeric
    };
}

std::unique_ptr<SymbolEncoder> makeMicro(const std::string& bytes, int version, int level,
                                         int mask) {
    auto encoder = std::make_unique<SymbolEncoder>();
    EXPECT_TRUE(encoder->encodeMicro(level, version, false, mask, bytes))
        << "M" << version << " level " << level << " '" << bytes << "'";
    return encoder;
}

void expectSameModules(const SymbolEncoder& ours, const test::MatrixSymbol& theirs,
                       const std::string& what) {
    ASSERT_EQ(theirs.side, ours.side) << what;
    for (int y = 0; y < ours.side; ++y) {
        for (int x = 0; x < ours.side; ++x) {
            ASSERT_EQ(ours.modules[moduleIndex(x, y)], theirs.modules[moduleIndex(x, y)])
                << what << " module " << x << "," << y;
        }
    }
}

std::string describe(const MicroCase& c, int mask) {
    return "M" + std::to_string(c.version) + "-" + "LMQ"[c.level] + " mask " +
           std::to_string(mask) + " '" + c.text + "'";
}

TEST(MicroEncoderTest, ModulesMatchZintAndSegnoInEveryMask) {
    for (const MicroCase& c : microCases()) {
        for (int mask = 0; mask < 4; ++mask) {
            const auto ours = makeMicro(c.text, c.version, c.level, mask);
            EXPECT_EQ(ours->symbology, Symbology::MicroQr);
            EXPECT_EQ(ours->maskPattern, mask);
            expectSameModules(*ours, test::zintMicro(c.text, c.version, c.level, mask),
                              "zint " + describe(c, mask));
            if (!c.mixed) {
                expectSameModules(*ours, test::segnoMicro(c.text, c.version, c.level, mask),
                                  "segno " + describe(c, mask));
            }
        }
    }
}

// qrencode picks the mask itself: the same mask as ours by the edge evaluation, and the
// same modules.
TEST(MicroEncoderTest, ModulesAndMaskMatchQrencode) {
    for (const MicroCase& c : microCases()) {
        const test::MatrixSymbol theirs = test::qrencodeMicro(c.text, c.version, c.level);
        if (c.mixed) {
            continue;
        }
        const auto ours = makeMicro(c.text, c.version, c.level, -1);
        EXPECT_EQ(ours->maskPattern, test::microMaskOf(theirs)) << describe(c, -1);
        expectSameModules(*ours, theirs, "qrencode " + describe(c, -1));
    }
}

TEST(MicroEncoderTest, AutomaticMaskMatchesZintAndSegno) {
    for (const MicroCase& c : microCases()) {
        const auto ours = makeMicro(c.text, c.version, c.level, -1);
        expectSameModules(*ours, test::zintMicro(c.text, c.version, c.level, -1),
                          "zint " + describe(c, -1));
        if (!c.mixed) {
            expectSameModules(*ours, test::segnoMicro(c.text, c.version, c.level, -1),
                              "segno " + describe(c, -1));
        }
    }
}

// zxing-cpp reads every case back, in any mask.
TEST(MicroEncoderTest, ZxingReadsEveryVersionAndLevel) {
    test::TempDir dir;
    int k = 0;
    for (const MicroCase& c : microCases()) {
        const auto ours = makeMicro(c.text, c.version, c.level, k++ % 4);
        const Raster image =
            scaleSymbolImage(buildSymbolImage(ours->modules, ours->side, 0x000000, 0xFFFFFF, 2), 4);
        const std::string path = dir.file("micro.png");
        const std::vector<std::uint8_t> png = encodePngFile(image);
        test::writeFileBytes(path, std::string(png.begin(), png.end()));
        EXPECT_EQ(test::readMicroWithZxingReader(path), c.text) << describe(c, ours->maskPattern);
    }
}

// Kanji from Shift JIS bytes, as zint makes it from the text and qrencode from the same bytes.
// (segno's Micro QR Kanji agrees with neither.)
TEST(MicroEncoderTest, KanjiMatchesZintAndQrencode) {
    const std::string utf8 = "\xE7\x82\xB9\xE8\x8C\x97";  // 点茗
    const std::string shiftJis = "\x93\x5F\xE4\xAA";
    for (const auto& [version, level] : {std::pair{3, 0}, std::pair{3, 1}, std::pair{4, 2}}) {
        auto ours = std::make_unique<SymbolEncoder>();
        ours->extensions.kanji = true;
        ASSERT_TRUE(ours->encodeMicro(level, version, false, 2, shiftJis));
        const MicroCase c{utf8, version, level};
        expectSameModules(*ours, test::zintMicro(utf8, version, level, 2, true),
                          "zint " + describe(c, 2));
        auto automatic = std::make_unique<SymbolEncoder>();
        automatic->extensions.kanji = true;
        ASSERT_TRUE(automatic->encodeMicro(level, version, false, -1, shiftJis));
        expectSameModules(*automatic, test::qrencodeMicro(shiftJis, version, level, true),
                          "qrencode " + describe(c, -1));
    }
}

// The standard's table of characters each version holds at each level, by mode: that many
// fit the version and one more does not.
TEST(MicroEncoderTest, CapacityOfEveryVersionLevelAndMode) {
    struct Capacity {
        int version;
        int level;
        int numeric, alphanumeric, byte, kanji;  // 0: the version lacks the mode
    };
    const Capacity table[] = {
        {1, 0, 5, 0, 0, 0},   {2, 0, 10, 6, 0, 0},   {2, 1, 8, 5, 0, 0},    {3, 0, 23, 14, 9, 6},
        {3, 1, 18, 11, 7, 4}, {4, 0, 35, 21, 15, 9}, {4, 1, 30, 18, 13, 8}, {4, 2, 21, 13, 9, 5},
    };
    const std::string kanji = "\x93\x5F";
    for (const Capacity& c : table) {
        const std::pair<std::string, int> modes[] = {
            {"7", c.numeric}, {"Z", c.alphanumeric}, {"z", c.byte}, {kanji, c.kanji}};
        for (const auto& [unit, count] : modes) {
            const bool isKanji = unit == kanji;
            auto fits = [&](int n) {
                std::string text;
                for (int k = 0; k < n; ++k) {
                    text += unit;
                }
                auto encoder = std::make_unique<SymbolEncoder>();
                encoder->extensions.kanji = isKanji;
                return encoder->encodeMicro(c.level, c.version, false, -1, text);
            };
            const std::string what = "M" + std::to_string(c.version) + " level " +
                                     std::to_string(c.level) + " unit '" + unit + "'";
            if (count > 0) {
                EXPECT_TRUE(fits(count)) << what;
            }
            EXPECT_FALSE(fits(count + 1)) << what;
        }
    }
}

// The smallest version that holds the text at the level, a larger one when asked for, and
// nothing for what no Micro QR holds or settings it does not have.
TEST(MicroEncoderTest, ChoosesTheSmallestVersionAndRefusesWhatDoesNotFit) {
    struct Choice {
        std::string text;
        int level;
        int version;  // requested
        bool autoExtend;
        int made;  // 0 none
    };
    const Choice choices[] = {
        {"12345", 0, 0, false, 1},
        {"123456", 0, 0, false, 2},
        {"12345", 1, 0, false, 2},  // M1 has no level M
        {"ABC", 0, 0, false, 2},
        {"abc", 0, 0, false, 3},
        {"abc", 2, 0, false, 4},  // Q is M4's alone
        {"123", 0, 3, false, 3},
        {"123456", 0, 1, true, 2},
        {"123456", 0, 1, false, 0},
        {"abc", 0, 2, false, 0},  // M2 has no byte mode
        {std::string(36, '1'), 0, 0, false, 0},
        {"1", 3, 0, false, 0},  // no level H
        {"1", 0, 5, false, 0},
        {"", 0, 0, false, 0},
    };
    for (const Choice& c : choices) {
        auto encoder = std::make_unique<SymbolEncoder>();
        const bool made = encoder->encodeMicro(c.level, c.version, c.autoExtend, -1, c.text);
        EXPECT_EQ(made ? encoder->version : 0, c.made) << "'" << c.text << "' level " << c.level;
        if (made) {
            EXPECT_EQ(encoder->width, microSide(c.made));
            EXPECT_EQ(encoder->height, microSide(c.made));
        }
    }
    auto encoder = std::make_unique<SymbolEncoder>();
    encoder->extensions.eci = 26;
    EXPECT_FALSE(encoder->encodeMicro(0, 0, false, -1, "1"));
    auto masked = std::make_unique<SymbolEncoder>();
    EXPECT_FALSE(masked->encodeMicro(0, 0, false, 4, "1"));
}

}  // namespace
}  // namespace glyphor
