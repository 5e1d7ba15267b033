// Any bytes at all: a picture or a PictureError, never anything else.
#include <cstddef>
#include <cstdint>

#include "image/picture_error.h"
#include "image/pnm_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const glyphor::Raster picture = glyphor::readPnm(data, size);
        if (picture.empty()) {
            __builtin_trap();  // a read picture always has pixels
        }
    } catch (const glyphor::PictureError&) {
    }
    return 0;
}
