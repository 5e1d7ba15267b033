// Arbitrary small pictures through the whole decode path. Input: width - 1 and height - 1 in
// one byte each, then grey pixels row by row; missing pixels are white.
#include <cstddef>
#include <cstdint>

#include "symbology/decode_error.h"
#include "reader/symbol_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int width = data[0] + 1;
    const int height = data[1] + 1;
    glyphor::Raster picture(width, height, glyphor::makePixel(255, 255, 255));
    std::size_t next = 2;
    for (int y = 0; y < height && next < size; ++y) {
        for (int x = 0; x < width && next < size; ++x, ++next) {
            picture.setPixel(x, y, glyphor::makePixel(data[next], data[next], data[next]));
        }
    }
    try {
        glyphor::readSymbol(std::move(picture));
    } catch (const glyphor::DecodeError&) {
    }
    return 0;
}
