#pragma once

#include <array>
#include <optional>

#include "locate/perspective_transform.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// The map refitted to where the timing patterns' dark modules lie along them, beside the
// finder centres: their spacing along the row and the column between the finders shows the
// tilt that three centres cannot, and so places the far corner of a symbol without an
// alignment pattern. guess: module coordinates to pixels, close enough to follow the
// patterns; centres: top-left, top-right and bottom-left finder centres. None when too few of
// the dark modules are found where they should be.
std::optional<PerspectiveTransform> fitToTimingPatterns(const BinaryPixels& bits,
                                                        const PerspectiveTransform& guess, int side,
                                                        const std::array<PicturePoint, 3>& centres);

}  // namespace glyphor
