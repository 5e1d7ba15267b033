#pragma once

#include <array>
#include <optional>

#include "locate/finder_candidate_search.h"
#include "locate/perspective_transform.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// The outer corners of the three finder patterns in module coordinates and in pixels: twelve
// points that span the symbol.
struct FinderCornerPoints {
    std::array<PicturePoint, 12> modules;
    std::array<PicturePoint, 12> pixels;
};

// The finders' corners of a symbol of this side; finders: top-left, top-right, bottom-left.
// guess maps module coordinates to pixels well enough to tell the corners of each finder
// apart. None when a finder's corners are not found or two seem the same corner.
std::optional<FinderCornerPoints> finderCornerPoints(const BinaryPixels& bits,
                                                     const std::array<FinderCandidate, 3>& finders,
                                                     const PerspectiveTransform& guess, int side);

// The map fitted to the finders' twelve corners: each finder's square shows how the surface
// tilts where it lies, so that the far corner of a symbol without an alignment pattern follows
// a perspective that three centres cannot show.
std::optional<PerspectiveTransform> fitToFinderCorners(const FinderCornerPoints& corners);

}  // namespace glyphor
