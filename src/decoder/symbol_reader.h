#pragma once

#include <string>

#include "decoder/decoded_content.h"
#include "encoder/module_matrix.h"
#include "image/raster.h"

namespace glyphor {

// What one load gives the fronts: the stored bytes, the symbol's level, version and mask,
// the sampled module matrix (side x side, 1 dark) and the picture it came from.
struct SymbolReading {
    std::string text;
    DecodedContent content;  // charsets, ECI, FNC1, structured append
    int ecLevel = 0;
    int version = 0;
    int maskPattern = 0;
    int side = 0;
    ModuleMatrix modules{};
    Raster picture;
};

// The whole decode path: picture pipeline, then data decoding. Throws DecodeError with the
// failing stage's message.
SymbolReading readSymbol(Raster picture);

// Reads the picture file first; throws PictureError when it is not a readable picture.
SymbolReading readSymbolFile(const std::string& path);

}  // namespace glyphor
