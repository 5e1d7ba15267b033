#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <numeric>
#include <random>
#include <string>

#include "content/content_decoder.h"
#include "symbology/decode_error.h"
#include "symbology/decoder_tables.h"
#include "support/bit_writer.h"
#include "support/qrencode.h"
#include "support/test_symbols.h"

namespace glyphor {
namespace {

using test::BitWriter;
using test::kLevelNames;
using test::MatrixSymbol;
using test::qrencodeMatrix;
using test::thrownMessage;

// ---- Version table ----

TEST(DecoderVersionTable, EncoderRecordsWithAnAlignmentPointForVersion1) {
    for (int v = 1; v <= 40; ++v) {
        SCOPED_TRACE(v);
        const VersionRecord &r = decoderVersionTable[v], &e = encoderVersionTable[v];
        EXPECT_EQ(r.version, v);
        EXPECT_EQ(r.totalCodewords, e.totalCodewords);
        EXPECT_EQ(r.dataCodewords, e.dataCodewords);
        if (v > 1) {
            EXPECT_EQ(r.alignmentCount, e.alignmentCount);
            EXPECT_EQ(r.alignmentPositions, e.alignmentPositions);
        }
        // The block split computed from the totals reproduces the table's two groups.
        for (int level = 0; level < 4; ++level) {
            const BlockLayout layout = blockLayout(v, level);
            EXPECT_EQ(layout.shortCount, r.blocks1[level].blockCount);
            EXPECT_EQ(layout.longCount, r.blocks2[level].blockCount);
            EXPECT_EQ(layout.length(0), r.blocks1[level].totalPerBlock);
            EXPECT_EQ(layout.dataLength(0), r.blocks1[level].dataPerBlock);
            if (layout.longCount > 0) {
                EXPECT_EQ(layout.dataLength(layout.blockCount - 1), r.blocks2[level].dataPerBlock);
            }
            EXPECT_LE(layout.length(layout.blockCount - 1), kMaxBlockCodewords);
            EXPECT_LE(layout.blockCount, kMaxBlockCount);
        }
    }
    EXPECT_EQ(decoderVersionTable[1].alignmentCount, 1);
    EXPECT_EQ(decoderVersionTable[1].alignmentPositions[0], 14);
    EXPECT_EQ(encoderVersionTable[1].alignmentCount, 0);
}

// ---- Format information ----

// Module (x, y) of bit k of the first copy of the format information.
constexpr int kFirstCopy[15][2] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 7}, {8, 8},
                                   {7, 8}, {5, 8}, {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};

void writeCopy(ModuleMatrix& m, int side, bool second, int code) {
    for (int k = 0; k < 15; ++k) {
        int x = kFirstCopy[k][0], y = kFirstCopy[k][1];
        if (second) {
            x = k < 8 ? side - 1 - k : 8;
            y = k < 8 ? 8 : side - 15 + k;
        }
        m[moduleIndex(x, y)] = (code >> k) & 1;
    }
}

int readCopy(const ModuleMatrix& m, int side, bool second) {
    int code = 0;
    for (int k = 0; k < 15; ++k) {
        int x = second ? (k < 8 ? side - 1 - k : 8) : kFirstCopy[k][0];
        int y = second ? (k < 8 ? 8 : side - 15 + k) : kFirstCopy[k][1];
        code |= m[moduleIndex(x, y)] << k;
    }
    return code;
}

int formatCode(int level, int mask) {
    return static_cast<int>(formatInfoCodes[formatLevelIndicator[level] << 3 | mask] ^ formatMask);
}

// A 15-bit word at distance 4 or more from every format code.
int farFromEveryCode() {
    for (int word = 0; word < 1 << 15; ++word) {
        bool far = true;
        for (int f = 0; f < 32 && far; ++f) {
            far = std::popcount(static_cast<unsigned>(word ^ formatCode(f / 8, f % 8))) >= 4;
        }
        if (far) {
            return word;
        }
    }
    return -1;
}

TEST(FormatInformation, CodesMatchKnownValues) {
    EXPECT_EQ(formatCode(0, 0), 0x77C4);
    EXPECT_EQ(formatCode(3, 7), 0x083B);
    EXPECT_EQ(formatCode(2, 4), 0x24B4);
}

TEST(FormatInformation, FirstMatchOverBothCopies) {
    const MatrixSymbol symbol = qrencodeMatrix({"-l", "Q", "-v", "3"}, "FORMAT");
    ASSERT_EQ(symbol.side, 29);
    const int n = symbol.side;
    const int code = readCopy(symbol.modules, n, false);
    ASSERT_EQ(code, readCopy(symbol.modules, n, true));
    const int far = farFromEveryCode();
    ASSERT_GE(far, 0);
    const int other = formatCode(0, 5);  // L, mask 5
    struct Case {
        const char* name;
        int first, second;
        int level;  // -1: failure
    } cases[] = {
        {"both intact", code, code, 2},
        {"three wrong in the first copy", code ^ 0x4801, code, 2},
        {"three wrong in each copy", code ^ 0x0700, code ^ 0x00E0, 2},
        {"first copy unreadable, second read", far, code, 2},
        {"first copy unreadable, second with three wrong", far, code ^ 0x1110, 2},
        {"first copy valid for another format wins", other, code, 0},
        {"neither copy readable", far, far, -1},
        {"all light in both copies", 0, 0, -1},
        {"M mask 0 in the first copy", 0x5412, code, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleMatrix m = symbol.modules;
        writeCopy(m, n, false, c.first);
        writeCopy(m, n, true, c.second);
        ContentDecoder decoder;
        if (c.level < 0) {
            EXPECT_EQ(thrownMessage([&] { decoder.decode(3, m, n); }), "格式信息纠错失败");
            continue;
        }
        decoder.takeOver(3, m, n);
        const int indicator[4] = {1, 0, 3, 2};
        EXPECT_EQ(decoder.readFormatInformation() >> 3, indicator[c.level]);
        if (c.level == 2) {
            ContentDecoder full;
            full.decode(3, m, n);
            EXPECT_EQ(full.text, "FORMAT");
            EXPECT_EQ(full.ecLevel, 2);
        }
    }
}

TEST(ContentDecoder, UnmaskingTwiceRestoresTheMatrix) {
    const MatrixSymbol symbol = qrencodeMatrix({"-l", "M"}, "unmask me");
    for (int pattern = 0; pattern < 8; ++pattern) {
        ContentDecoder decoder;
        decoder.takeOver(symbol.version(), symbol.modules, symbol.side);
        decoder.maskPattern = pattern;
        decoder.unmaskModules();
        EXPECT_NE(decoder.modules, symbol.modules);
        decoder.unmaskModules();
        EXPECT_EQ(decoder.modules, symbol.modules);
    }
}

TEST(ContentDecoder, RefusesVersionsOutsideTheTable) {
    const ModuleMatrix empty{};
    const std::pair<int, int> cases[] = {{0, 17}, {-1, 13}, {41, 181}, {1, 25}, {2, 21}};
    for (auto [version, side] : cases) {
        ContentDecoder decoder;
        EXPECT_EQ(thrownMessage([&] { decoder.decode(version, empty, side); }), "无效的版本号");
    }
}

// ---- Codeword extraction and blocks ----

TEST(ContentDecoder, Version1ReadsAllModulesButTheFunctionPatterns) {
    ModuleMatrix allDark;
    allDark.fill(1);
    ContentDecoder decoder;
    decoder.takeOver(1, allDark, 21);
    decoder.markFunctionPatterns();
    int data = 0;
    for (int x = 0; x < 21; ++x) {
        for (int y = 0; y < 21; ++y) {
            data += decoder.modules[moduleIndex(x, y)] != ContentDecoder::FunctionMark;
        }
    }
    EXPECT_EQ(data, 208);
    EXPECT_EQ(decoder.modules[moduleIndex(9, 6)], ContentDecoder::FunctionMark);
    decoder.extractCodewords();
    EXPECT_EQ(decoder.totalCount, 26);
    EXPECT_TRUE(std::all_of(decoder.rawCodewords.begin(), decoder.rawCodewords.begin() + 26,
                            [](std::uint8_t b) { return b == 0xFF; }));
}

TEST(ContentDecoder, FunctionModulesByVersion) {
    // Data modules = 8 x codewords + remainder bits of the version.
    const std::pair<int, int> remainders[] = {{1, 0},  {2, 7},  {6, 7},  {7, 0},  {13, 0},
                                              {14, 3}, {20, 3}, {21, 4}, {27, 4}, {28, 3},
                                              {34, 3}, {35, 0}, {40, 0}};
    ModuleMatrix allDark;
    allDark.fill(1);
    for (auto [version, remainder] : remainders) {
        SCOPED_TRACE(version);
        ContentDecoder decoder;
        const int n = 17 + 4 * version;
        decoder.takeOver(version, allDark, n);
        decoder.markFunctionPatterns();
        int data = 0;
        for (int x = 0; x < n; ++x) {
            for (int y = 0; y < n; ++y) {
                data += decoder.modules[moduleIndex(x, y)] != ContentDecoder::FunctionMark;
            }
        }
        EXPECT_EQ(data, 8 * decoderVersionTable[version].totalCodewords + remainder);
    }
}

TEST(ContentDecoder, SplitsVersion5QIntoItsBlocks) {
    ContentDecoder decoder;
    decoder.version = 5;
    decoder.ecLevel = 2;
    std::iota(decoder.rawCodewords.begin(), decoder.rawCodewords.begin() + 134, 0);
    const auto blocks = decoder.splitBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    ASSERT_EQ(blocks[0].size(), 33u);
    ASSERT_EQ(blocks[2].size(), 34u);
    std::vector<std::uint8_t> block0, block2;
    for (int k = 0; k < 15; ++k) {
        block0.push_back(static_cast<std::uint8_t>(4 * k));
        block2.push_back(static_cast<std::uint8_t>(4 * k + 2));
    }
    block2.push_back(60);
    for (int k = 0; k < 18; ++k) {
        block0.push_back(static_cast<std::uint8_t>(62 + 4 * k));
        block2.push_back(static_cast<std::uint8_t>(64 + 4 * k));
    }
    EXPECT_EQ(blocks[0], block0);
    EXPECT_EQ(blocks[2], block2);
    EXPECT_EQ(blocks[1][15], 63);
    EXPECT_EQ(blocks[3][15], 61);
    EXPECT_EQ(blocks[3][33], 133);
}

// ---- Error correction ----

// Where each block's codewords sit in rawCodewords, found by splitting the indexes.
std::vector<std::vector<int>> rawIndexes(ContentDecoder& decoder) {
    const auto saved = decoder.rawCodewords;
    for (int i = 0; i < decoder.totalCount; ++i) {
        decoder.rawCodewords[i] = static_cast<std::uint8_t>(i & 0xFF);
    }
    auto low = decoder.splitBlocks();
    for (int i = 0; i < decoder.totalCount; ++i) {
        decoder.rawCodewords[i] = static_cast<std::uint8_t>(i >> 8);
    }
    auto high = decoder.splitBlocks();
    decoder.rawCodewords = saved;
    std::vector<std::vector<int>> indexes(low.size());
    for (std::size_t b = 0; b < low.size(); ++b) {
        for (std::size_t k = 0; k < low[b].size(); ++k) {
            indexes[b].push_back(low[b][k] | high[b][k] << 8);
        }
    }
    return indexes;
}

struct CorrectionCase {
    int version;
    int level;
    int ecPerBlock;
};

class Correction : public testing::TestWithParam<CorrectionCase> {};

TEST_P(Correction, HalfTheParityPerBlockAndNoMore) {
    const CorrectionCase c = GetParam();
    const int length = decoderVersionTable[c.version].dataCodewords[c.level] / 2;
    std::string text;
    for (int i = 0; static_cast<int>(text.size()) < length; ++i) {
        text += "Reed-Solomon " + std::to_string(i) + "; ";
    }
    text.resize(length);
    const MatrixSymbol symbol =
        qrencodeMatrix({"-l", kLevelNames[c.level], "-v", std::to_string(c.version)}, text);
    ASSERT_EQ(symbol.version(), c.version);
    std::mt19937 random(c.version * 4 + c.level);
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra ? "one more than half" : "half");
        ContentDecoder decoder;
        decoder.readCodewords(c.version, symbol.modules, symbol.side);
        ASSERT_EQ(blockLayout(c.version, c.level).ecPerBlock, c.ecPerBlock);
        const auto indexes = rawIndexes(decoder);
        for (std::size_t b = 0; b < indexes.size(); ++b) {
            std::vector<int> where = indexes[b];
            std::shuffle(where.begin(), where.end(), random);
            // The extra error goes into the last block only.
            int wrong = c.ecPerBlock / 2 + (extra && b + 1 == indexes.size() ? 1 : 0);
            for (int i = 0; i < wrong; ++i) {
                decoder.rawCodewords[where[i]] ^= static_cast<std::uint8_t>(1 + random() % 255);
            }
        }
        if (extra) {
            EXPECT_EQ(thrownMessage([&] { decoder.correctErrors(); }), "数据纠错失败");
        } else {
            decoder.correctErrors();
            decoder.decodeContent();
            EXPECT_EQ(decoder.text, text);
        }
    }
}

// One case for every count of error-correction codewords per block, with and without long
// blocks.
INSTANTIATE_TEST_SUITE_P(
    EveryParityCount, Correction,
    testing::Values(CorrectionCase{1, 0, 7}, CorrectionCase{1, 1, 10}, CorrectionCase{1, 2, 13},
                    CorrectionCase{3, 0, 15}, CorrectionCase{4, 3, 16}, CorrectionCase{1, 3, 17},
                    CorrectionCase{5, 2, 18}, CorrectionCase{4, 0, 20}, CorrectionCase{3, 3, 22},
                    CorrectionCase{5, 1, 24}, CorrectionCase{5, 0, 26}, CorrectionCase{2, 3, 28},
                    CorrectionCase{40, 3, 30}, CorrectionCase{40, 0, 30},
                    CorrectionCase{21, 1, 26}),
    [](const testing::TestParamInfo<CorrectionCase>& info) {
        return "v" + std::to_string(info.param.version) + kLevelNames[info.param.level];
    });

TEST(Correction, DamagedAreaOfALevelHSymbolIsMended) {
    const std::string text = "Level H mends a blot on a quarter of it.";
    const MatrixSymbol symbol = qrencodeMatrix({"-l", "H", "-v", "5"}, text);
    ASSERT_EQ(symbol.side, 37);
    ModuleMatrix damaged = symbol.modules;
    // A band of 7 columns through the data area, away from the function patterns.
    for (int x = 14; x < 21; ++x) {
        for (int y = 9; y < 28; ++y) {
            damaged[moduleIndex(x, y)] ^= 1;
        }
    }
    ContentDecoder decoder;
    decoder.decode(5, damaged, 37);
    EXPECT_EQ(decoder.text, text);
}

// ---- Content ----

struct ContentCase {
    const char* name;
    int version;
    std::vector<std::pair<unsigned, int>> fields;  // value, bit width
    int dataCount;                                 // 0: just enough bytes
    std::string expected;                          // or an error message
};

void loadFields(ContentDecoder& decoder, const ContentCase& c) {
    BitWriter bits;
    for (auto [value, width] : c.fields) {
        bits.put(value, width);
    }
    decoder.version = c.version;
    decoder.dataCount = c.dataCount ? c.dataCount : static_cast<int>(bits.bytes().size());
    std::copy(bits.bytes().begin(), bits.bytes().end(), decoder.correctedData.begin());
}

std::string decodeFields(const ContentCase& c) {
    ContentDecoder decoder;
    loadFields(decoder, c);
    std::string error = thrownMessage([&] { decoder.decodeContent(); });
    return error == "no error" ? decoder.text : error;
}

// The 13-bit value of a GB 2312 character.
unsigned hanzi(unsigned code) {
    code -= code < 0xB0A1 ? 0xA1A1 : 0xA6A1;
    return (code >> 8) * 96 + (code & 0xFF);
}

// The 13-bit value of a Shift JIS character of the Kanji mode.
unsigned kanji(unsigned code) {
    code -= code < 0xE040 ? 0x8140 : 0xC140;
    return (code >> 8) * 0xC0 + (code & 0xFF);
}

TEST(ContentDecoding, Segments) {
    std::vector<std::pair<unsigned, int>> letters = {{2, 4}, {25, 9}};
    for (int i = 0; i < 24; i += 2) {
        letters.push_back({static_cast<unsigned>((10 + i) * 45 + 11 + i), 11});
    }
    letters.push_back({34, 6});
    letters.push_back({0, 1});
    const ContentCase cases[] = {
        {"alphanumeric pairs and a single",
         1,
         {{2, 4},
          {11, 9},
          {17 * 45 + 14, 11},
          {21 * 45 + 21, 11},
          {24 * 45 + 36, 11},
          {32 * 45 + 24, 11},
          {27 * 45 + 21, 11},
          {13, 6},
          {0, 4}},
         0,
         "HELLO WORLD"},
        {"numeric four digits", 1, {{1, 4}, {4, 10}, {123, 10}, {4, 4}, {0, 4}}, 0, "1234"},
        {"numeric five digits", 1, {{1, 4}, {5, 10}, {123, 10}, {45, 7}, {0, 4}}, 0, "12345"},
        {"numeric group of 1000", 1, {{1, 4}, {3, 10}, {1000, 10}}, 0, "不支持的字符集"},
        {"numeric group of 999", 1, {{1, 4}, {3, 10}, {999, 10}}, 0, "999"},
        {"numeric pair of 100", 1, {{1, 4}, {2, 10}, {100, 7}}, 0, "不支持的字符集"},
        {"numeric digit of 10", 1, {{1, 4}, {1, 10}, {10, 4}}, 0, "不支持的字符集"},
        {"alphanumeric pair of 2025", 1, {{2, 4}, {2, 9}, {2025, 11}}, 0, "不支持的字符集"},
        {"alphanumeric single of 45", 1, {{2, 4}, {1, 9}, {45, 6}}, 0, "不支持的字符集"},
        {"alphanumeric 2024", 1, {{2, 4}, {2, 9}, {2024, 11}}, 0, "::"},
        {"8-bit with NUL",
         1,
         {{4, 4}, {3, 8}, {'a', 8}, {0, 8}, {0xFF, 8}},
         0,
         std::string("a\0\xFF", 3)},
        {"modes in a row",
         1,
         {{1, 4}, {2, 10}, {42, 7}, {2, 4}, {1, 9}, {10, 6}, {4, 4}, {1, 8}, {'z', 8}, {0, 4}},
         0,
         "42Az"},
        {"terminator ends",
         1,
         {{4, 4}, {1, 8}, {'x', 8}, {0, 4}, {4, 4}, {1, 8}, {'y', 8}},
         0,
         "x"},
        {"group 1 count widths", 10, {{1, 4}, {1, 12}, {9, 4}, {4, 4}, {1, 16}, {'b', 8}}, 0, "9b"},
        {"group 2 count widths", 27, {{2, 4}, {1, 13}, {35, 6}, {1, 4}, {2, 14}, {7, 7}}, 0, "Z07"},
        {"25 letters to within one bit of version 1-L", 1, letters, 19,
         "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"count beyond the data", 1, {{4, 4}, {3, 8}, {'q', 8}}, 0, "不支持的字符集"},
        {"count itself beyond the data", 1, {{4, 4}, {0, 4}}, 0, "不支持的字符集"},
        {"numeric count beyond the data", 1, {{1, 4}, {4, 10}, {123, 10}}, 0, "不支持的字符集"},
        {"data ending in a mode's first bits", 1, {{1, 4}, {2, 10}, {42, 7}, {5, 3}}, 0, "42"},
        {"hanzi GB 2312",
         1,
         {{13, 4},
          {1, 4},
          {4, 8},
          {hanzi(0xD6D0), 13},
          {hanzi(0xCEC4), 13},
          {hanzi(0xA1A1), 13},
          {hanzi(0xAAFE), 13},
          {0, 4}},
         0,
         "\xD6\xD0\xCE\xC4\xA1\xA1\xAA\xFE"},
        {"hanzi row 10 is 0xB0, column 93 is 0xFE",
         1,
         {{13, 4}, {1, 4}, {2, 8}, {10 * 96, 13}, {9 * 96 + 93, 13}},
         0,
         "\xB0\xA1\xAA\xFE"},
        {"hanzi column 96 wraps to 0xA1 of the next row",
         1,
         {{13, 4}, {1, 4}, {1, 8}, {96, 13}},
         0,
         "\xA2\xA1"},
        {"hanzi group 2 count", 27, {{13, 4}, {1, 4}, {1, 12}, {hanzi(0xB0A1), 13}}, 0, "\xB0\xA1"},
        {"hanzi other subset", 1, {{13, 4}, {2, 4}, {1, 8}, {0, 13}}, 0, "不支持的字符集"},
        {"hanzi count beyond the data", 1, {{13, 4}, {1, 4}, {2, 8}, {0, 13}}, 0, "不支持的字符集"},
        {"kanji, both halves of the table",
         1,
         {{8, 4}, {3, 8}, {kanji(0x8ABF), 13}, {kanji(0x8E9A), 13}, {kanji(0xE040), 13}, {0, 4}},
         0,
         "\x8A\xBF\x8E\x9A\xE0\x40"},
        {"kanji group 1 count", 10, {{8, 4}, {1, 10}, {kanji(0x9FFC), 13}}, 0, "\x9F\xFC"},
        {"kanji count beyond the data", 1, {{8, 4}, {2, 8}, {0, 13}}, 0, "不支持的字符集"},
        {"eci 26 before bytes",
         1,
         {{7, 4}, {26, 8}, {4, 4}, {2, 8}, {0xC3, 8}, {0xA9, 8}},
         0,
         "\xC3\xA9"},
        {"eci in two bytes", 1, {{7, 4}, {0x80, 8}, {170, 8}}, 0, "不支持的字符集 (ECI 170)"},
        {"eci in three bytes",
         1,
         {{7, 4}, {0xC0 | (999999 >> 16), 8}, {999999 & 0xFFFF, 16}},
         0,
         "不支持的字符集 (ECI 999999)"},
        {"eci above 999999",
         1,
         {{7, 4}, {0xC0 | (1000000 >> 16), 8}, {1000000 & 0xFFFF, 16}},
         0,
         "不支持的字符集 (ECI 1000000)"},
        {"eci 14 is unassigned", 1, {{7, 4}, {14, 8}}, 0, "不支持的字符集 (ECI 14)"},
        {"eci designator 111", 1, {{7, 4}, {0xE0, 8}, {0, 16}}, 0, "不支持的字符集"},
        {"eci cut short", 1, {{7, 4}, {0x80, 8}}, 0, "不支持的字符集"},
        {"fnc1 first: % is GS, %% is %",
         1,
         {{5, 4},
          {2, 4},
          {7, 9},
          {0 * 45 + 1, 11},
          {38 * 45 + 38, 11},
          {10 * 45 + 38, 11},
          {11, 6}},
         0,
         "01%A\x1D"
         "B"},
        {"% is itself without fnc1", 1, {{2, 4}, {2, 9}, {38 * 45 + 38, 11}}, 0, "%%"},
        {"fnc1 second with digits", 1, {{9, 4}, {37, 8}, {4, 4}, {1, 8}, {'x', 8}}, 0, "37x"},
        {"fnc1 second with a letter",
         1,
         {{9, 4}, {'a' + 100, 8}, {4, 4}, {1, 8}, {'x', 8}},
         0,
         "ax"},
        {"fnc1 second, no such indicator", 1, {{9, 4}, {150, 8}}, 0, "不支持的字符集"},
        {"structured append header",
         1,
         {{3, 4}, {1, 4}, {2, 4}, {0x5A, 8}, {4, 4}, {1, 8}, {'x', 8}},
         0,
         "x"},
        {"structured append cut short", 1, {{3, 4}, {1, 4}, {2, 4}}, 0, "不支持的字符集"},
        {"unsupported after text",
         1,
         {{4, 4}, {1, 8}, {'x', 8}, {6, 4}, {0, 12}},
         0,
         "不支持的字符集"},
        {"mode 1111", 1, {{15, 4}, {0, 12}}, 0, "不支持的字符集"},
    };
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = decodeFields(c);
        EXPECT_EQ(text.size(), c.expected.size());
        if (text.size() < 100) {
            EXPECT_EQ(text, c.expected);
        } else {
            EXPECT_TRUE(text == c.expected);
        }
    }
}

TEST(ContentDecoding, ReportsCharsetsHeadersAndIdentifier) {
    struct Case {
        ContentCase content;
        std::string utf8;  // empty: the charset is not said for every byte
        int eci;
        const char* identifier;
        int saPosition;
    };
    const Case cases[] = {
        {{"no header", 1, {{4, 4}, {1, 8}, {0xE9, 8}}, 0, ""}, "", -1, "]Q1", -1},
        {{"eci 3 then bytes", 1, {{7, 4}, {3, 8}, {4, 4}, {1, 8}, {0xE9, 8}}, 0, ""},
         "\xC3\xA9",
         3,
         "]Q2",
         -1},
        {{"eci 20 in three bytes, digits after it",
          1,
          {{7, 4},
           {0xC0, 8},
           {20, 16},
           {4, 4},
           {2, 8},
           {0x82, 8},
           {0xA0, 8},
           {1, 4},
           {1, 10},
           {7, 4}},
          0,
          ""},
         "\xE3\x81\x82"
         "7",
         20,
         "]Q2",
         -1},
        {{"kanji alone says shift jis", 1, {{8, 4}, {1, 8}, {kanji(0x82A0), 13}}, 0, ""},
         "\xE3\x81\x82",
         -1,
         "]Q1",
         -1},
        {{"second eci takes over",
          1,
          {{7, 4},
           {26, 8},
           {4, 4},
           {2, 8},
           {0xC3, 8},
           {0xA9, 8},
           {7, 4},
           {3, 8},
           {4, 4},
           {1, 8},
           {0xE9, 8}},
          0,
          ""},
         "\xC3\xA9\xC3\xA9",
         26,
         "]Q2",
         -1},
        {{"utf-16be", 1, {{7, 4}, {25, 8}, {4, 4}, {2, 8}, {0x4E, 8}, {0x2D, 8}}, 0, ""},
         "\xE4\xB8\xAD",
         25,
         "]Q2",
         -1},
        {{"bytes before the eci are not said",
          1,
          {{4, 4}, {1, 8}, {'a', 8}, {7, 4}, {26, 8}, {4, 4}, {1, 8}, {'b', 8}},
          0,
          ""},
         "",
         26,
         "]Q2",
         -1},
        {{"fnc1 first", 1, {{5, 4}, {1, 4}, {2, 10}, {1, 7}}, 0, ""}, "", -1, "]Q3", -1},
        {{"eci and fnc1 first", 1, {{7, 4}, {26, 8}, {5, 4}, {1, 4}, {2, 10}, {1, 7}}, 0, ""},
         "01",
         26,
         "]Q4",
         -1},
        {{"fnc1 second", 1, {{9, 4}, {37, 8}}, 0, ""}, "", -1, "]Q5", -1},
        {{"eci and fnc1 second", 1, {{7, 4}, {26, 8}, {9, 4}, {37, 8}}, 0, ""},
         "37",
         26,
         "]Q6",
         -1},
        {{"structured append",
          1,
          {{3, 4}, {2, 4}, {3, 4}, {0x5A, 8}, {4, 4}, {1, 8}, {'x', 8}},
          0,
          ""},
         "",
         -1,
         "]Q1",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.name);
        ContentDecoder decoder;
        loadFields(decoder, c.content);
        decoder.decodeContent();
        EXPECT_EQ(decoder.charsetDeclared, !c.utf8.empty());
        EXPECT_EQ(decoder.utf8Text, c.utf8);
        EXPECT_EQ(decoder.eci, c.eci);
        EXPECT_EQ(decoder.symbologyIdentifier(), c.identifier);
        EXPECT_EQ(decoder.structuredAppend.position, c.saPosition);
        std::string joined;
        for (const TextRun& run : decoder.runs) {
            joined += run.bytes;
        }
        EXPECT_EQ(joined, decoder.text);
        if (c.saPosition >= 0) {
            EXPECT_EQ(decoder.structuredAppend.total, 4);
            EXPECT_EQ(decoder.structuredAppend.parity, 0x5A);
        }
    }
}

TEST(ContentDecoding, ReadBitsStopsAtTheLastBit) {
    ContentDecoder decoder;
    decoder.dataCount = 2;
    decoder.correctedData[0] = 0xA5;
    decoder.correctedData[1] = 0x3C;
    EXPECT_EQ(decoder.readBits(4), 0xA);
    EXPECT_EQ(decoder.readBits(12), 0x53C);
    EXPECT_EQ(decoder.bitPosition, 16);
    EXPECT_EQ(decoder.readBits(1), 0xFFFF);
    EXPECT_EQ(decoder.bitPosition, -1);
    EXPECT_EQ(decoder.readBits(0), 0xFFFF);
}

}  // namespace
}  // namespace glyphor
