// Rectangular symbols read back through their data decoding: ours and zint's, clean and with
// errors, from either format copy.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "content/content_decoder.h"
#include "encoder/rmqr_encoder.h"
#include "support/process.h"
#include "symbology/decode_error.h"
#include "symbology/rmqr_layout.h"

namespace glyphor {
namespace {

std::unique_ptr<RmqrEncoder> made(int size, int ecLevel, const std::string& text,
                                  bool kanji = false) {
    auto e = std::make_unique<RmqrEncoder>();
    e->stream.extensions.kanji = kanji;
    RmqrEncoder::SizeChoice choice;
    choice.size = size;
    EXPECT_TRUE(e->encode(ecLevel, choice, text)) << size;
    return e;
}

// A text of every mode that fits the size and level: digits, letters, bytes.
std::string textFor(int size, int level) {
    const int room = rmqrSizes[size].dataCodewords[level];
    std::string text = "12345";
    if (room > 10) {
        text += "ABC-/";
    }
    for (int k = 0; text.size() < static_cast<std::size_t>(room) * 6 / 10; ++k) {
        text += "lower case;"[k % 11];
    }
    return text;
}

TEST(RmqrContentTest, ReadsEverySizeAndLevel) {
    for (int size = 0; size < kRmqrSizeCount; ++size) {
        for (int level : {kRmqrLevelM, kRmqrLevelH}) {
            const int ecLevel = level == kRmqrLevelM ? 1 : 3;
            const std::string text = textFor(size, level);
            const auto e = made(size, ecLevel, text);
            auto d = std::make_unique<ContentDecoder>();
            ASSERT_NO_THROW(d->decodeRmqr(size, e->modules)) << size;
            EXPECT_EQ(d->text, text);
            EXPECT_EQ(d->ecLevel, ecLevel);
            EXPECT_EQ(d->version, size + 1);
            EXPECT_EQ(d->symbology, Symbology::Rmqr);
            EXPECT_EQ(d->content().symbologyIdentifier, "]Q1");
        }
    }
}

// As many wrong codewords as the blocks correct, spread over every block, and the finder's
// format copy spoilt: the sub-finder's copy and Reed-Solomon still give the text; one more
// wrong codeword in a block of a one-block size does not.
TEST(RmqrContentTest, CorrectsErrorsAndReadsTheOtherFormatCopy) {
    std::mt19937 random(23);
    for (int size : {0, 4, 15, 21, 31}) {
        for (int level : {kRmqrLevelM, kRmqrLevelH}) {
            const int ecLevel = level == kRmqrLevelM ? 1 : 3;
            const std::string text = textFor(size, level);
            auto e = made(size, ecLevel, text);
            const RmqrSize& s = rmqrSizes[size];
            for (int k = 0; k < 8; ++k) {
                const RmqrModule at = rmqrFormatModule(s.width, s.height, k, 0);
                e->modules[moduleIndex(at.x, at.y)] ^= 1;
            }
            // Codeword bits are the data modules in order: flip one bit in each of the first
            // (correctable) codewords, which spreads them over the interleaved blocks.
            ModuleMatrix function{};
            placeRmqrFunctionPatterns(size, function, 1, 1);
            std::vector<RmqrModule> order;
            visitRmqrCodewordModules(
                s.width, s.height, [&](int x, int y) { return function[moduleIndex(x, y)] != 0; },
                [&](int x, int y) {
                    order.push_back({x, y});
                });
            const RsBlockInfo b1 = rmqrBlocks1(size, level);
            const int blocks = b1.blockCount + rmqrBlocks2(size, level).blockCount;
            const int correctable = (b1.totalPerBlock - b1.dataPerBlock) / 2 * blocks;
            for (int c = 0; c < correctable; ++c) {
                const RmqrModule at = order[static_cast<std::size_t>(8 * c + random() % 8)];
                e->modules[moduleIndex(at.x, at.y)] ^= 1;
            }
            auto d = std::make_unique<ContentDecoder>();
            ASSERT_NO_THROW(d->decodeRmqr(size, e->modules)) << size << " " << level;
            EXPECT_EQ(d->text, text);
            if (blocks == 1) {
                const RmqrModule at = order[static_cast<std::size_t>(8 * correctable)];
                e->modules[moduleIndex(at.x, at.y)] ^= 1;
                EXPECT_THROW(d->decodeRmqr(size, e->modules), DecodeError) << size;
            }
        }
    }
}

// Bit streams written header by header: FNC1 in second position with its application
// indicator (two digits, or a letter as its value + 100), an ECI in the middle of the data,
// each read as its three-bit indicator says.
TEST(RmqrContentTest, ReadsEveryHeaderOfTheStream) {
    struct Field {
        int bits;
        unsigned value;
    };
    struct Case {
        const char* what;
        std::vector<Field> stream;
        std::string text;
        int eci;
        Fnc1 fnc1;
        const char* identifier;
    };
    const int size = rmqrSizeIndex(59, 11);
    const int byteCount = rmqrSizes[size].countWidths[2];
    const Case cases[] = {
        {"FNC1 second, digits",
         {{3, 6}, {8, 37}, {3, 3}, {byteCount, 1}, {8, 'x'}},
         "37x",
         -1,
         Fnc1::Second,
         "]Q5"},
        {"FNC1 second, letter",
         {{3, 6}, {8, 'A' + 100}, {3, 3}, {byteCount, 1}, {8, 'y'}},
         "Ay",
         -1,
         Fnc1::Second,
         "]Q5"},
        {"ECI after data",
         {{3, 3}, {byteCount, 1}, {8, 'a'}, {3, 7}, {8, 3}, {3, 3}, {byteCount, 1}, {8, 0xE9}},
         "a\xE9",
         3,
         Fnc1::None,
         "]Q2"},
        {"FNC1 first, '%' as separator",
         {{3, 5}, {3, 2}, {rmqrSizes[size].countWidths[1], 3}, {11, 45 * 1 + 38}, {6, 2}},
         "1\x1D"
         "2",
         -1,
         Fnc1::First,
         "]Q3"},
    };
    for (const Case& c : cases) {
        auto e = std::make_unique<RmqrEncoder>();
        e->stream.dataCodewordBuf.fill(0);
        int at = 0;
        for (const Field& f : c.stream) {
            at = e->stream.appendBits(f.bits, at, f.value);
        }
        e->stream.dataBitCount = at;
        e->finishSymbol(size, kRmqrLevelM);
        auto d = std::make_unique<ContentDecoder>();
        ASSERT_NO_THROW(d->decodeRmqr(size, e->modules)) << c.what;
        EXPECT_EQ(d->text, c.text) << c.what;
        EXPECT_EQ(d->eci, c.eci) << c.what;
        EXPECT_EQ(d->fnc1, c.fnc1) << c.what;
        EXPECT_EQ(d->content().symbologyIdentifier, c.identifier) << c.what;
    }
}

TEST(RmqrContentTest, RefusesASizeTheFormatDisagreesWith) {
    const auto e = made(5, 1, "1234");
    auto d = std::make_unique<ContentDecoder>();
    EXPECT_THROW(d->decodeRmqr(6, e->modules), DecodeError);
    EXPECT_THROW(d->decodeRmqr(32, e->modules), DecodeError);
    EXPECT_THROW(d->decodeRmqr(5, ModuleMatrix{}), DecodeError);
}

// zint's symbols: every size, Kanji and bytes among them.
TEST(RmqrContentTest, ReadsZintSymbols) {
    for (int size = 0; size < kRmqrSizeCount; ++size) {
        const std::string text =
            size % 2 == 0 ? "R" + std::to_string(size) : "\xE7\x82\xB9" + std::to_string(size);
        const test::ProcessResult r = test::runProcess(
            {ZINT, "-b", "RMQR", "--vers=" + std::to_string(size + 1),
             "--secure=" + std::string(size % 3 == 0 ? "4" : "2"), "--dump", "-d", text});
        ASSERT_EQ(r.exitCode, 0) << size;
        ModuleMatrix modules{};
        int y = 0;
        int x = 0;
        for (char c : r.out) {
            if (c == '\n') {
                ++y;
                x = 0;
            } else if (c != ' ') {
                const int v = std::stoi(std::string(1, c), nullptr, 16);
                for (int b = 3; b >= 0; --b, ++x) {
                    if (x < kMatrixStride) {
                        modules[moduleIndex(x, y)] = (v >> b) & 1;
                    }
                }
            }
        }
        auto d = std::make_unique<ContentDecoder>();
        ASSERT_NO_THROW(d->decodeRmqr(size, modules)) << size;
        // Kanji comes back as Shift JIS.
        EXPECT_EQ(d->text, size % 2 == 0 ? text : "\x93\x5F" + std::to_string(size)) << size;
        EXPECT_EQ(d->ecLevel, size % 3 == 0 ? 3 : 1);
    }
}

}  // namespace
}  // namespace glyphor
