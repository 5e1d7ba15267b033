#pragma once

#include <array>
#include <functional>

#include "encoder/module_matrix.h"

namespace glyphor {

// A position in the picture in pixel units: (0, 0) is the top-left corner of the top-left
// pixel, so the centre of pixel (x, y) is (x + 0.5, y + 0.5).
struct PicturePoint {
    double x = 0;
    double y = 0;
};

// What a locator hands to data decoding: the version, the sampled modules (column x, row y,
// 1 dark) and where the symbol's corners lie in the picture: top-left, top-right,
// bottom-right, bottom-left as the symbol is read.
struct SampledSymbol {
    int version = 0;
    int side = 0;
    ModuleMatrix modules{};
    std::array<PicturePoint, 4> corners{};
};

// Gets each located symbol; true when its data corrected and the search may stop.
using SymbolAcceptor = std::function<bool(SampledSymbol&)>;

// The symbol read mirrored: rows become columns, and the top-right and bottom-left corners
// change places.
void transposeSymbol(SampledSymbol& symbol);

}  // namespace glyphor
