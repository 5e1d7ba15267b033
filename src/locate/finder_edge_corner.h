#pragma once

#include <optional>

#include "locate/perspective_transform.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// From a finder's centre towards target (and up to 60% beyond it): where the third change of
// colour (centre, light ring, dark ring, outside) happens.
std::optional<PicturePoint> finderEdgeAlong(const BinaryPixels& bits, PicturePoint from,
                                            PicturePoint target);

// The symbol's bottom-right corner where no alignment pattern marks it: where the outer edge
// of the top-right finder's right side meets that of the bottom-left finder's bottom side.
// guess maps module coordinates to pixels well enough to aim at the edges. None when an edge
// is not found or the corner lies implausibly far from the guess.
std::optional<PicturePoint> cornerFromFinderEdges(const BinaryPixels& bits,
                                                  const PerspectiveTransform& guess, int side);

}  // namespace glyphor
