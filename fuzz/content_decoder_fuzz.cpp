// Arbitrary module matrices and versions into the data decoder. Input: one byte of version
// (any value, so that versions outside 1 to 40 are tried too), then the modules as bits,
// column after column, most significant bit first; missing modules are light.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "decoder/content_decoder.h"
#include "decoder/decode_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const int version = static_cast<std::int8_t>(data[0]);
    const int side = 17 + 4 * version;
    glyphor::ModuleMatrix matrix{};
    const std::size_t bits = (size - 1) * 8;
    for (int x = 0; x < side && x < glyphor::kMatrixStride; ++x) {
        for (int y = 0; y < side && y < glyphor::kMatrixStride; ++y) {
            const std::size_t bit = static_cast<std::size_t>(x) * side + y;
            if (bit < bits) {
                matrix[glyphor::moduleIndex(x, y)] = (data[1 + bit / 8] >> (7 - bit % 8)) & 1;
            }
        }
    }
    auto decoder = std::make_unique<glyphor::ContentDecoder>();
    try {
        decoder->decode(version, matrix, side);
    } catch (const glyphor::DecodeError&) {
    }
    return 0;
}
