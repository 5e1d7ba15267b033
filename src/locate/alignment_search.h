#pragma once

#include <optional>

#include "locate/located_symbol.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// One module's step along the symbol's rows (along) and columns (down), in pixels, where the
// pattern is looked for.
struct ModuleSteps {
    PicturePoint along;
    PicturePoint down;
};

// The centre of the alignment pattern near `predicted`, within `radius` pixels: a dark module
// in a light ring in a dark ring, found by its runs across rows and columns and confirmed
// by all 25 modules of it (laid out by steps) but at most two. Of several, the one that fits
// best, then the nearest. None when no such pattern is there.
std::optional<PicturePoint> findAlignmentPattern(const BinaryPixels& bits, PicturePoint predicted,
                                                 const ModuleSteps& steps, double radius);

}  // namespace glyphor
