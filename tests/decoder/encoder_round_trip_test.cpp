// Our own encoder's symbols read back on the module matrix, without any picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/content_decoder.h"
#include "symbology/decoder_tables.h"
#include "encoder/symbol_encoder.h"
#include "support/test_symbols.h"

namespace glyphor {
namespace {

// Builds repeatable text of exactly length bytes. The index steps through the pattern by 7 from
// seed, and as 7 shares no factor with the pattern's 64 bytes, the walk reaches every byte before
// repeating. Neighbouring pattern bytes end up apart, so the multi-byte characters are broken up
// and the result is raw bytes, not valid UTF-8.
std::string mixedText(int length, int seed) {
    static const std::string pattern =
        "0123456789 GLYPHOR-1.0 $%*+-./: mixed Text \xE4\xB8\xAD\xE6\x96\x87 \x01\xFF 31415926535";
    std::string text;
    for (int i = 0; static_cast<int>(text.size()) < length; ++i) {
        text += pattern[(i * 7 + seed) % pattern.size()];
        if (i % 17 == 0) {
            text += "000000000000";  // long enough to become a numeric segment
        }
    }
    // A run of zeros can overshoot: i = 0 already adds 13 bytes, so a length of 1 is cut back
    // here.
    text.resize(length);
    return text;
}

// The parameter is the error-correction level, 0 to 3, used as an index into dataCodewords and
// kLevelNames.
class EncoderRoundTrip : public testing::TestWithParam<int> {};

TEST_P(EncoderRoundTrip, EveryVersionAndMask) {
    const int level = GetParam();
    auto encoder = std::make_unique<SymbolEncoder>();
    for (int version = 1; version <= 40; ++version) {
        const int data = decoderVersionTable[version].dataCodewords[level];
        for (int mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE("version " + std::to_string(version) + " mask " + std::to_string(mask));
            // The length grows with the mask but stays below capacity, leaving room for segment
            // headers. With 19 data codewords, mask 0 gives 1 byte and mask 7 gives 1 + 133 / 12 =
            // 12.
            const std::string text = mixedText(1 + data * mask / 12, version * 8 + mask);
            encoder = std::make_unique<SymbolEncoder>();
            ASSERT_TRUE(encoder->encode(level, version, false, mask, std::string_view(text)));
            ASSERT_EQ(encoder->version, version);
            auto decoder = std::make_unique<ContentDecoder>();
            decoder->readCodewords(version, encoder->modules, encoder->side);
            ASSERT_EQ(decoder->totalCount, encoder->totalCodewordCount);
            // Compared before correctErrors(), which could repair a few misread codewords and so
            // hide a placement or masking error.
            ASSERT_TRUE(std::equal(decoder->rawCodewords.begin(),
                                   decoder->rawCodewords.begin() + decoder->totalCount,
                                   encoder->finalCodewords.begin()));
            // The blocks' data parts, in block order, are the encoder's data codewords.
            std::vector<std::uint8_t> joined;
            const BlockLayout layout = blockLayout(version, level);
            for (const auto& block : decoder->splitBlocks()) {
                // Each block ends with its ecPerBlock parity codewords; dropping them leaves the
                // data part.
                joined.insert(joined.end(), block.begin(), block.end() - layout.ecPerBlock);
            }
            ASSERT_TRUE(std::equal(joined.begin(), joined.end(), encoder->dataCodewordBuf.begin()));
            decoder->correctErrors();
            decoder->decodeContent();
            EXPECT_EQ(decoder->text, text);
            EXPECT_EQ(decoder->ecLevel, level);
            EXPECT_EQ(decoder->maskPattern, mask);
        }
        SCOPED_TRACE("longest digits, version " + std::to_string(version));
        const std::string digits = test::fillingDigits(version, level);
        encoder = std::make_unique<SymbolEncoder>();
        // Mask -1 names no mask, so the decoder's result is checked below against the one the
        // encoder reports.
        ASSERT_TRUE(encoder->encode(level, version, false, -1, std::string_view(digits)));
        ASSERT_EQ(encoder->version, version);
        ContentDecoder decoder;
        decoder.decode(version, encoder->modules, encoder->side);
        EXPECT_EQ(decoder.text, digits);
        EXPECT_EQ(decoder.maskPattern, encoder->maskPattern);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EncoderRoundTrip, testing::Range(0, 4),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(test::kLevelNames[info.param]);
                         });

// The 151 bits are 4 for the mode, 9 for the count, 12 pairs of 11 bits and 6 for the odd last
// letter. One bit remains, so the usual four-bit terminator is cut short.
TEST(EncoderRoundTrip, TwentyFiveLettersFillVersion1L) {
    // 151 data bits and a one-bit terminator in 152.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    SymbolEncoder encoder;
    ASSERT_TRUE(encoder.encode(0, 1, false, -1, letters.c_str()));
    ContentDecoder decoder;
    decoder.decode(1, encoder.modules, encoder.side);
    EXPECT_EQ(decoder.text, letters);
    EXPECT_EQ(decoder.ecLevel, 0);
}

}  // namespace
}  // namespace glyphor
