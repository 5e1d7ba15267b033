#pragma once

#include <string>

#include "encoder/module_matrix.h"
#include "image/raster.h"

namespace glyphor::test {

// A symbol from our encoder of exactly this version and level (0..3), holding seeded text
// close to its capacity.
struct EncodedSymbol {
    int version = 0;
    int ecLevel = 0;
    int side = 0;
    ModuleMatrix modules{};
};
EncodedSymbol encodeFullSymbol(int version, int ecLevel, unsigned seed);

// The symbol as the dialog saves it: black on white, four modules of quiet zone, ppm pixels
// per module.
Raster encodedPicture(const EncodedSymbol& symbol, int ppm);

}  // namespace glyphor::test
