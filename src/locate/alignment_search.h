#pragma once

#include <optional>

#include "decoder/binary_pixels.h"
#include "locate/located_symbol.h"

namespace glyphor {

// The centre of the alignment pattern nearest to `predicted` within `radius` pixels: a dark
// module in a light ring in a dark ring, confirmed across rows and columns. None when no
// such pattern is there.
std::optional<PicturePoint> findAlignmentPattern(const BinaryPixels& bits, PicturePoint predicted,
                                                 double moduleSize, double radius);

}  // namespace glyphor
