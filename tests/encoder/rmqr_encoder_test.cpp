// Rectangular symbols compared module for module with zint's, and the capacity of every size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "encoder/rmqr_encoder.h"
#include "support/zint_dump.h"
#include "symbology/rmqr_layout.h"

namespace glyphor {
namespace {

enum class Mode { Numeric, Alphanumeric, Byte, Kanji };

// The characters each mode is filled with; Kanji as Shift JIS for us and UTF-8 for zint.
struct ModeText {
    Mode mode;
    std::string unit;      // what we encode, repeated
    std::string zintUnit;  // the same characters as zint takes them
    int unitChars;
};
const ModeText kModeTexts[] = {
    {Mode::Numeric, "31415", "31415", 5},
    {Mode::Alphanumeric, "AC-42", "AC-42", 5},
    {Mode::Byte, "ab~c", "ab~c", 4},
    {Mode::Kanji, "\x93\x5F\xE4\xAA", "\xE7\x82\xB9\xE8\x8C\x97", 2},
};

std::string repeatChars(const ModeText& m, int chars, bool forZint) {
    const std::string& unit = forZint ? m.zintUnit : m.unit;
    const int perChar = static_cast<int>(unit.size()) / m.unitChars;
    std::string out;
    for (int k = 0; k < chars; ++k) {
        out += unit.substr(static_cast<std::size_t>(k % m.unitChars * perChar),
                           static_cast<std::size_t>(perChar));
    }
    return out;
}

// zint's symbol as rows of '0' and '1', empty when it refuses the data. zint's --vers is the
// size indicator + 1 for a fixed size and 33 + k for the smallest area of the k-th height;
// vers 0 asks for the smallest area.
std::vector<std::string> zintRows(int size, int level, const std::string& data, int vers = -1,
                                  const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {"-b", "RMQR", "-d", data,
                                     "--secure=" + std::string(level == kRmqrLevelM ? "2" : "4")};
    // zint refuses --vers=0 itself; the smallest area is its default.
    if (vers != 0) {
        argv.push_back("--vers=" + std::to_string(vers > 0 ? vers : size + 1));
    }
    argv.insert(argv.end(), options.begin(), options.end());
    return test::zintDumpRows(ZINT, argv);
}

std::unique_ptr<RmqrEncoder> makeSymbol(int size, int level, const ModeText& m, int chars) {
    auto e = std::make_unique<RmqrEncoder>();
    e->stream.extensions.kanji = m.mode == Mode::Kanji;
    RmqrEncoder::SizeChoice choice;
    choice.size = size;
    if (!e->encode(level == kRmqrLevelM ? 1 : 3, choice, repeatChars(m, chars, false))) {
        return nullptr;
    }
    return e;
}

// Characters of a mode that one size and level hold (the standard's capacity table), by
// height, then width.
struct Capacity {
    int numeric, alphanumeric, byte, kanji;
};
// clang-format off
const Capacity kCapacityM[kRmqrSizeCount] = {
    {12, 7, 5, 3}, {26, 16, 11, 6}, {45, 27, 19, 11}, {64, 39, 27, 16}, {102, 62, 42, 26},
    {26, 16, 11, 6}, {47, 29, 20, 12}, {71, 43, 30, 18}, {97, 59, 40, 25}, {147, 89, 61, 38},
    {14, 8, 6, 3}, {42, 26, 18, 11}, {71, 43, 30, 18}, {100, 60, 41, 25}, {133, 81, 55, 34}, {198, 120, 82, 51},
    {26, 16, 11, 6}, {62, 37, 26, 16}, {88, 53, 36, 22}, {124, 75, 51, 31}, {171, 104, 71, 44}, {251, 152, 104, 64},
    {76, 46, 31, 19}, {112, 68, 46, 28}, {157, 95, 65, 40}, {207, 126, 86, 53}, {301, 182, 125, 77},
    {90, 55, 37, 23}, {131, 79, 54, 33}, {183, 111, 76, 47}, {236, 143, 98, 60}, {361, 219, 150, 92},
};
const Capacity kCapacityH[kRmqrSizeCount] = {
    {5, 3, 2, 1}, {14, 8, 6, 3}, {21, 13, 9, 5}, {30, 18, 13, 8}, {54, 33, 22, 14},
    {14, 8, 6, 3}, {23, 14, 10, 6}, {37, 23, 16, 9}, {49, 30, 20, 12}, {75, 46, 31, 19},
    {9, 6, 4, 2}, {23, 14, 10, 6}, {33, 20, 14, 8}, {52, 31, 21, 13}, {66, 40, 27, 17}, {97, 59, 40, 25},
    {14, 8, 6, 3}, {28, 17, 12, 7}, {45, 27, 18, 11}, {66, 40, 27, 17}, {80, 49, 33, 20}, {126, 76, 52, 32},
    {33, 20, 13, 8}, {59, 36, 24, 15}, {71, 43, 29, 18}, {111, 68, 46, 28}, {162, 98, 67, 41},
    {47, 28, 19, 12}, {63, 38, 26, 16}, {87, 53, 36, 22}, {131, 79, 54, 33}, {178, 108, 74, 46},
};
// clang-format on

int capacityOf(int size, int level, Mode mode) {
    const Capacity& c = (level == kRmqrLevelM ? kCapacityM : kCapacityH)[size];
    switch (mode) {
        case Mode::Numeric:
            return c.numeric;
        case Mode::Alphanumeric:
            return c.alphanumeric;
        case Mode::Byte:
            return c.byte;
        default:
            return c.kanji;
    }
}

std::string sizeName(int size) {
    return "R" + std::to_string(rmqrSizes[size].height) + "x" +
           std::to_string(rmqrSizes[size].width);
}

void expectSameModules(const RmqrEncoder& e, const std::vector<std::string>& rows,
                       const std::string& what) {
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(e.height)) << what;
    for (int y = 0; y < e.height; ++y) {
        std::string ours;
        for (int x = 0; x < e.width; ++x) {
            ours += e.modules[moduleIndex(x, y)] ? '1' : '0';
        }
        // zint's rows are padded to whole hexadecimal digits.
        ASSERT_EQ(ours, rows[static_cast<std::size_t>(y)].substr(0, ours.size()))
            << what << " row " << y;
    }
}

// Every size, both levels, each mode, filled to its capacity: the same modules as zint's.
TEST(RmqrEncoderTest, MatchesZintModuleForModule) {
    for (int size = 0; size < kRmqrSizeCount; ++size) {
        for (int level : {kRmqrLevelM, kRmqrLevelH}) {
            for (const ModeText& m : kModeTexts) {
                const int chars = capacityOf(size, level, m.mode);
                const std::string what = sizeName(size) + (level == kRmqrLevelM ? "-M" : "-H") +
                                         " mode " + std::to_string(static_cast<int>(m.mode));
                const auto e = makeSymbol(size, level, m, chars);
                ASSERT_NE(e, nullptr) << what;
                expectSameModules(*e, zintRows(size, level, repeatChars(m, chars, true)), what);
            }
        }
    }
}

// One character more than the capacity fits neither us nor zint.
TEST(RmqrEncoderTest, CapacityOfEverySizeLevelAndMode) {
    for (int size = 0; size < kRmqrSizeCount; ++size) {
        for (int level : {kRmqrLevelM, kRmqrLevelH}) {
            for (const ModeText& m : kModeTexts) {
                const int chars = capacityOf(size, level, m.mode);
                const std::string what = sizeName(size) + (level == kRmqrLevelM ? "-M" : "-H") +
                                         " mode " + std::to_string(static_cast<int>(m.mode));
                EXPECT_NE(makeSymbol(size, level, m, chars), nullptr) << what;
                EXPECT_EQ(makeSymbol(size, level, m, chars + 1), nullptr) << what;
                EXPECT_TRUE(zintRows(size, level, repeatChars(m, chars + 1, true)).empty()) << what;
            }
        }
    }
}

// The smallest area that holds the data, of any height or of a given one, as zint chooses it;
// a height that holds it in no width fails.
TEST(RmqrEncoderTest, ChoosesTheSmallestArea) {
    const int heights[] = {0, 7, 9, 11, 13, 15, 17};
    for (int digits : {1, 13, 14, 20, 30, 50, 65, 100, 200, 361, 362}) {
        for (int h = 0; h < 7; ++h) {
            for (int level : {kRmqrLevelM, kRmqrLevelH}) {
                const std::string text = repeatChars(kModeTexts[0], digits, false);
                auto e = std::make_unique<RmqrEncoder>();
                RmqrEncoder::SizeChoice choice;
                choice.height = heights[h];
                const bool made = e->encode(level == kRmqrLevelM ? 1 : 3, choice, text);
                const std::vector<std::string> rows = zintRows(0, level, text, h == 0 ? 0 : 32 + h);
                const std::string what = std::to_string(digits) + " digits, height " +
                                         std::to_string(heights[h]) + " level " +
                                         std::to_string(level);
                // zint draws a placeholder rather than failing for a height that is too low.
                if (!made) {
                    EXPECT_TRUE(rows.empty() || rows.size() != static_cast<std::size_t>(heights[h]))
                        << what;
                    EXPECT_TRUE(digits > (level == kRmqrLevelM ? 361 : 178) || h != 0) << what;
                    continue;
                }
                if (h != 0) {
                    EXPECT_EQ(e->height, heights[h]) << what;
                }
                expectSameModules(*e, rows, what);
            }
        }
    }
}

// An ECI (designators of one, two and three bytes, Kanji under Shift JIS) or GS1 data after
// FNC1 in first position, at the smallest area and at a fixed size: the same modules as zint's.
// (zint writes a GS1 separator as '%' in an alphanumeric segment, we in an 8-bit one, so
// separated element strings differ and are compared as readings instead.)
TEST(RmqrEncoderTest, EciAndGs1MatchZint) {
    struct Case {
        const char* what;
        int eci;
        bool gs1;
        bool kanji;
        std::string ours;  // the stored bytes
        std::string zintData;
        std::vector<std::string> zintOptions;
    };
    const Case cases[] = {
        {"UTF-8",
         26,
         false,
         false,
         "Gr\xC3\xBC\xC3\x9F\xC3\xA9 \xE2\x9C\x93",
         "Gr\xC3\xBC\xC3\x9F\xC3\xA9 \xE2\x9C\x93",
         {"--eci=26"}},
        {"Latin-1",
         3,
         false,
         false,
         "Gr\xFC\xDF\xE9 42",
         "Gr\xC3\xBC\xC3\x9F\xC3\xA9 42",
         {"--eci=3"}},
        {"two-byte designator",
         899,
         false,
         false,
         "\x80\xFF bytes",
         "\x80\xFF bytes",
         {"--eci=899", "--binary"}},
        {"three-byte designator", 20000, false, false, "AB1", "AB1", {"--eci=20000", "--binary"}},
        {"Shift JIS Kanji",
         20,
         false,
         true,
         "\x93\x5F\xE4\xAA"
         "ABC123",
         "\xE7\x82\xB9\xE8\x8C\x97"
         "ABC123",
         {"--eci=20"}},
        {"GS1 fixed and variable",
         -1,
         true,
         false,
         "010950110153000310AB12",
         "[01]09501101530003[10]AB12",
         {"--gs1"}},
    };
    for (const Case& c : cases) {
        for (int level : {kRmqrLevelM, kRmqrLevelH}) {
            for (int fixed : {-1, rmqrSizeIndex(99, 15)}) {
                const std::string what = std::string(c.what) +
                                         (level == kRmqrLevelM ? " M" : " H") +
                                         (fixed < 0 ? " smallest" : " R15x99");
                auto e = std::make_unique<RmqrEncoder>();
                e->stream.extensions.eci = c.eci;
                e->stream.extensions.fnc1First = c.gs1;
                e->stream.extensions.kanji = c.kanji;
                RmqrEncoder::SizeChoice choice;
                choice.size = fixed;
                ASSERT_TRUE(e->encode(level == kRmqrLevelM ? 1 : 3, choice, c.ours)) << what;
                expectSameModules(
                    *e, zintRows(fixed, level, c.zintData, fixed < 0 ? 0 : -1, c.zintOptions),
                    what);
            }
        }
    }
}

// Each header is three bits of indicator (and the ECI's designator) before the data: a size
// filled to its capacity without one no longer holds the data with it.
TEST(RmqrEncoderTest, HeadersTakeTheirBitsFromTheCapacity) {
    const int size = rmqrSizeIndex(43, 7);
    const struct {
        int eci;
        bool gs1;
        int headerBits;
    } cases[] = {{3, false, 11}, {899, false, 19}, {20000, false, 27}, {-1, true, 3}};
    const std::string full =
        repeatChars(kModeTexts[0], capacityOf(size, kRmqrLevelM, Mode::Numeric), false);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(full.data());
    const int n = static_cast<int>(full.size());
    auto plain = std::make_unique<RmqrEncoder>();
    ASSERT_TRUE(plain->stream.buildBitStream(bytes, n, rmqrStreamLayout(size)));
    for (const auto& c : cases) {
        auto e = std::make_unique<RmqrEncoder>();
        e->stream.extensions.eci = c.eci;
        e->stream.extensions.fnc1First = c.gs1;
        ASSERT_TRUE(e->stream.buildBitStream(bytes, n, rmqrStreamLayout(size))) << c.eci;
        EXPECT_EQ(e->stream.dataBitCount, plain->stream.dataBitCount + c.headerBits) << c.eci;
        EXPECT_FALSE(e->encode(1, {size, 0, 0}, full)) << c.eci;
        EXPECT_TRUE(e->encode(1, {size, 0, 0}, full.substr(0, 2))) << c.eci;
    }
}

// Levels L and Q, a size beyond the table, a width the height lacks, and no text are refused.
TEST(RmqrEncoderTest, RefusesWhatTheSymbologyLacks) {
    auto e = std::make_unique<RmqrEncoder>();
    RmqrEncoder::SizeChoice any;
    EXPECT_FALSE(e->encode(0, any, "1"));
    EXPECT_FALSE(e->encode(2, any, "1"));
    EXPECT_FALSE(e->encode(1, any, ""));
    EXPECT_FALSE(e->encode(1, {32, 0, 0}, "1"));
    EXPECT_FALSE(e->encode(1, {-1, 7, 27}, "1"));
    EXPECT_FALSE(e->encode(1, {-1, 8, 0}, "1"));
    EXPECT_TRUE(e->encode(1, {-1, 13, 27}, "1"));
    EXPECT_EQ(e->size, rmqrSizeIndex(27, 13));
    e->stream.extensions.hanzi = true;
    EXPECT_FALSE(e->encode(1, any, "\xB0\xA1"));
    e->stream.extensions.hanzi = false;
    e->stream.extensions.saPosition = 0;
    e->stream.extensions.saTotal = 2;
    EXPECT_FALSE(e->encode(1, any, "1"));
}

}  // namespace
}  // namespace glyphor
