// Micro QR data decoding from module matrices: ours and the peer makers', clean and with as
// many wrong codewords as each level may correct, and no reading beyond that.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/content_decoder.h"
#include "encoder/symbol_encoder.h"
#include "support/micro_peers.h"
#include "symbology/decode_error.h"
#include "symbology/micro_tables.h"

namespace glyphor {
namespace {

struct Text {
    std::string bytes;
    int version;
    int level;
    bool kanji = false;
};

const std::vector<Text>& texts() {
    static const std::vector<Text> t = {
        {"12345", 1, 0},
        {"0", 1, 0},
        {"0123456789", 2, 0},
        {"AB-12", 2, 1},
        {"31415926535897932384626", 3, 0},
        {"micro", 3, 1},
        {"\x93\x5F\xE4\xAA", 3, 0, true},
        {"Micro QR Code!", 4, 0},
        {"ABC12345678DEF", 4, 1},
        {"QR-CODE 2005", 4, 2},
        {"ab\x80\xFF", 4, 2},
    };
    return t;
}

std::unique_ptr<ContentDecoder> decodeMicro(int version, const ModuleMatrix& modules) {
    auto decoder = std::make_unique<ContentDecoder>();
    decoder->decodeMicro(version, modules);
    return decoder;
}

TEST(MicroContentTest, ReadsWhatWasMadeInEveryMask) {
    for (const Text& t : texts()) {
        for (int mask = 0; mask < 4; ++mask) {
            auto encoder = std::make_unique<SymbolEncoder>();
            encoder->extensions.kanji = t.kanji;
            ASSERT_TRUE(encoder->encodeMicro(t.level, t.version, false, mask, t.bytes));
            const auto decoder = decodeMicro(t.version, encoder->modules);
            EXPECT_EQ(decoder->text, t.bytes);
            EXPECT_EQ(decoder->ecLevel, t.level);
            EXPECT_EQ(decoder->maskPattern, mask);
            EXPECT_EQ(decoder->symbology, Symbology::MicroQr);
            EXPECT_EQ(decoder->symbologyIdentifier(), "]Q1");
        }
    }
}

TEST(MicroContentTest, ReadsTheMakersSymbols) {
    const std::pair<std::string, int> made[] = {
        {"12345", 1}, {"HELLO", 2}, {"glyphor", 3}, {"Micro QR 2024", 4}};
    for (const auto& [text, version] : made) {
        for (const test::MatrixSymbol& s :
             {test::zintMicro(text, version, 0, -1), test::segnoMicro(text, version, 0, 3),
              test::qrencodeMicro(text, version, 0)}) {
            ASSERT_EQ(s.side, microSide(version)) << text;
            EXPECT_EQ(decodeMicro(version, s.modules)->text, text);
        }
    }
}

// Wrong codewords as many as the level may correct read; one more does not (M1 only detects).
TEST(MicroContentTest, CorrectsAsManyCodewordsAsTheLevelAllows) {
    for (const Text& t : texts()) {
        auto encoder = std::make_unique<SymbolEncoder>();
        encoder->extensions.kanji = t.kanji;
        ASSERT_TRUE(encoder->encodeMicro(t.level, t.version, false, 1, t.bytes));
        const int allowed = microVersionTable[t.version].correctableErrors[t.level];
        for (int wrong : {allowed, allowed + 1}) {
            // Damage whole codewords: flip the extracted bits of the first `wrong` codewords
            // after the data's start, through the decoder's own extraction.
            auto probe = std::make_unique<ContentDecoder>();
            probe->readMicroCodewords(t.version, encoder->modules);
            ModuleMatrix damaged = encoder->modules;
            // Flip one module of every other codeword: the bits of codeword k are bits 8k to
            // 8k+7 in placement order, found by flipping modules and watching the codewords.
            int flipped = 0;
            std::vector<bool> hit(probe->totalCount, false);
            const int side = microSide(t.version);
            for (int x = side - 1; x >= 1 && flipped < wrong; --x) {
                for (int y = side - 1; y >= 1 && flipped < wrong; --y) {
                    ModuleMatrix trial = damaged;
                    trial[moduleIndex(x, y)] ^= 1;
                    auto look = std::make_unique<ContentDecoder>();
                    look->readMicroCodewords(t.version, trial);
                    for (int k = 0; k < probe->totalCount; ++k) {
                        if (look->rawCodewords[k] != probe->rawCodewords[k] && !hit[k]) {
                            hit[k] = true;
                            damaged = trial;
                            ++flipped;
                            break;
                        }
                    }
                }
            }
            auto decoder = std::make_unique<ContentDecoder>();
            if (wrong <= allowed) {
                decoder->decodeMicro(t.version, damaged);
                EXPECT_EQ(decoder->text, t.bytes) << wrong << " wrong";
            } else {
                EXPECT_THROW(decoder->decodeMicro(t.version, damaged), DecodeError)
                    << "M" << t.version << " level " << t.level << ": " << wrong << " wrong";
            }
        }
    }
}

TEST(MicroContentTest, FormatAndVersionMustAgree) {
    auto encoder = std::make_unique<SymbolEncoder>();
    ASSERT_TRUE(encoder->encodeMicro(0, 3, false, 0, "123"));
    auto decoder = std::make_unique<ContentDecoder>();
    EXPECT_THROW(decoder->decodeMicro(4, encoder->modules), DecodeError);
    EXPECT_THROW(decoder->decodeMicro(5, encoder->modules), DecodeError);
    EXPECT_THROW(decoder->decodeMicro(0, encoder->modules), DecodeError);
    EXPECT_THROW(decoder->decodeMicro(3, ModuleMatrix{}), DecodeError);
}

}  // namespace
}  // namespace glyphor
