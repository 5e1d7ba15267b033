// Arbitrary module matrices and versions into the data decoder. Input: one byte choosing what
// is fed (bit 1: Micro QR instead of QR Code), then
// - even: one byte of version (any value, so that versions outside 1 to 40, or M1 to M4, are
//   tried too) and the modules as bits, column after column, most significant bit first;
//   missing modules are light;
// - odd: one byte of version (taken into 1 to 40, or M1 to M4) and the corrected data
//   codewords, so that the segment parser sees data that no error correction would let
//   through.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "content/content_decoder.h"
#include "symbology/decode_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    auto decoder = std::make_unique<glyphor::ContentDecoder>();
    const std::uint8_t* rest = data + 2;
    const std::size_t restSize = size - 2;
    const bool micro = (data[0] & 2) != 0;
    try {
        if (micro && (data[0] & 1)) {
            const int version = 1 + data[1] % 4;
            decoder->symbology = glyphor::Symbology::MicroQr;
            decoder->layout = glyphor::microStreamLayout(version);
            decoder->version = version;
            decoder->dataCount = static_cast<int>(std::min<std::size_t>(restSize, 16));
            decoder->dataBits = 8 * decoder->dataCount - (data[0] & 4 ? 4 : 0);
            std::copy(rest, rest + decoder->dataCount, decoder->correctedData.begin());
            decoder->decodeContent();
            return 0;
        }
        if (data[0] & 1) {
            decoder->version = 1 + data[1] % 40;
            decoder->dataCount =
                static_cast<int>(std::min(restSize, decoder->correctedData.size()));
            std::copy(rest, rest + decoder->dataCount, decoder->correctedData.begin());
            decoder->decodeContent();
            return 0;
        }
        const int version = static_cast<std::int8_t>(data[1]);
        const int side = micro ? 9 + 2 * version : 17 + 4 * version;
        glyphor::ModuleMatrix matrix{};
        const std::size_t bits = restSize * 8;
        for (int x = 0; x < side && x < glyphor::kMatrixStride; ++x) {
            for (int y = 0; y < side && y < glyphor::kMatrixStride; ++y) {
                const std::size_t bit = static_cast<std::size_t>(x) * side + y;
                if (bit < bits) {
                    matrix[glyphor::moduleIndex(x, y)] = (rest[bit / 8] >> (7 - bit % 8)) & 1;
                }
            }
        }
        if (micro) {
            decoder->decodeMicro(version, matrix);
        } else {
            decoder->decode(version, matrix, side);
        }
    } catch (const glyphor::DecodeError&) {
    }
    return 0;
}
