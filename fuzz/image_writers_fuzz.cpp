// A small picture from the input through every writer: sizes as the layouts fix them.
#include <cstdint>
#include <cstdlib>

#include "image/bitmap_file_writer.h"
#include "image/clipboard_dib.h"
#include "image/png_file_writer.h"
#include "image/symbol_image.h"

// Three leading bytes choose width, height and scale, and the rest paint pixels; the enlarged
// result is then encoded four ways, and a wrong length or an empty PNG aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const int w = data[0] % 64 + 1, h = data[1] % 64 + 1, scale = data[2] % 4 + 1;
    glyphor::Raster picture(w, h);
    for (std::size_t i = 3; i + 2 < size; i += 3) {
        // Triples fill the picture row by row and wrap round, later ones overwriting: in a 2 x 2
        // picture the fifth lands on pixel 0 again.
        const std::size_t p = (i / 3 - 1) % (static_cast<std::size_t>(w) * h);
        picture.setPixel(static_cast<int>(p % w), static_cast<int>(p / w),
                         glyphor::makePixel(data[i], data[i + 1], data[i + 2]));
    }
    const glyphor::Raster square = glyphor::buildLoadedImage(picture);
    const glyphor::Raster output = glyphor::makeOutputImage(square, square.width() * scale);
    const std::size_t d = output.width();
    // One-bit rows are padded to whole four-byte groups, so d = 33 takes 8 bytes a row.
    if (glyphor::encodeBitmapFile(output, false).size() != 62 + d * d * 4 ||
        glyphor::encodeBitmapFile(output, true).size() != 62 + d * ((d + 31) / 32 * 4) ||
        glyphor::buildClipboardDib(output).size() != 40 + d * d * 4 ||
        glyphor::encodePngFile(output).empty()) {
        std::abort();
    }
    return 0;
}
