#pragma once

#include <string>
#include <string_view>

#include "image/raster.h"

namespace glyphor::test {

struct MadeSymbol {
    bool ok = false;
    int version = 0;
    int maskPattern = 0;
    Raster image;  // the output image, moduleSize pixels per module, quiet zone included
};

// Our encoder's symbol for the bytes (version 0 and mask -1 choose themselves) as the
// dialog's output image.
MadeSymbol makeSymbolImage(std::string_view bytes, int ecLevel = 1, int version = 0,
                           int maskPattern = -1, int moduleSize = 4);

}  // namespace glyphor::test
