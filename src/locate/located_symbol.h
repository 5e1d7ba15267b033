#pragma once

#include <array>
#include <functional>

#include "symbology/module_matrix.h"
#include "symbology/picture_point.h"
#include "symbology/symbology.h"

namespace glyphor {

// What a locator hands to data decoding: the version, the sampled modules (column x, row y,
// 1 dark) and where the symbol's corners lie in the picture: top-left, top-right,
// bottom-right, bottom-left as the symbol is read.
struct SampledSymbol {
    Symbology symbology = Symbology::QrCode;
    int version = 0;
    int side = 0;  // QR Code's; every symbology gives width and height
    int width = 0;
    int height = 0;
    ModuleMatrix modules{};
    std::array<PicturePoint, 4> corners{};
};

// Gets each located symbol; true when its data corrected and the search may stop.
using SymbolAcceptor = std::function<bool(SampledSymbol&)>;

// The symbol read mirrored: rows become columns, and the top-right and bottom-left corners
// change places.
void transposeSymbol(SampledSymbol& symbol);

// Offers the symbol as sampled and mirrored, the one whose format information fits better
// first, either only when its format fits; true when accept took one.
bool offerOriented(SampledSymbol& symbol, const SymbolAcceptor& accept);
// The same with the symbology's own measure of how far the format information is from a code
// (more than 3: it does not fit).
bool offerOriented(SampledSymbol& symbol, const SymbolAcceptor& accept,
                   int (*formatDistance)(const SampledSymbol&));

}  // namespace glyphor
