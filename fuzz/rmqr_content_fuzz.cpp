// Arbitrary rectangular module matrices into the data decoder. Input: one byte choosing what
// is fed, then
// - even: one byte of size indicator (any value, so that sizes outside 0 to 31 are tried too)
//   and the modules as bits, column after column, most significant bit first; missing modules
//   are light;
// - odd: one byte of size (taken into 0 to 31), one of level, and the corrected data
//   codewords, so that the segment parser sees data that no error correction would let
//   through.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "content/content_decoder.h"
#include "symbology/decode_error.h"
#include "symbology/rmqr_tables.h"
#include "symbology/stream_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    auto decoder = std::make_unique<glyphor::ContentDecoder>();
    try {
        if (data[0] & 1) {
            const int s = data[1] % glyphor::kRmqrSizeCount;
            const int level = data[2] & 1;
            decoder->symbology = glyphor::Symbology::Rmqr;
            decoder->layout = glyphor::rmqrStreamLayout(s);
            decoder->version = s + 1;
            decoder->dataCount = std::min<int>(glyphor::rmqrSizes[s].dataCodewords[level],
                                               static_cast<int>(size - 3));
            std::copy(data + 3, data + 3 + decoder->dataCount, decoder->correctedData.begin());
            decoder->dataBits = 8 * decoder->dataCount;
            decoder->decodeContent();
            return 0;
        }
        const int s = static_cast<std::int8_t>(data[1]);
        const std::uint8_t* rest = data + 2;
        const std::size_t bits = (size - 2) * 8;
        const int width = s >= 0 && s < glyphor::kRmqrSizeCount ? glyphor::rmqrSizes[s].width : 43;
        const int height = s >= 0 && s < glyphor::kRmqrSizeCount ? glyphor::rmqrSizes[s].height : 7;
        glyphor::ModuleMatrix matrix{};
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                const std::size_t bit = static_cast<std::size_t>(x) * height + y;
                if (bit < bits) {
                    matrix[glyphor::moduleIndex(x, y)] = (rest[bit / 8] >> (7 - bit % 8)) & 1;
                }
            }
        }
        decoder->decodeRmqr(s, matrix);
    } catch (const glyphor::DecodeError&) {
    }
    return 0;
}
