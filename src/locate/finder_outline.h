#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "symbology/binary_pixels.h"
#include "symbology/picture_point.h"

namespace glyphor {

// The four outer corners of a finder pattern of any convex shape, in order round it
// (clockwise on screen): a square sheared into a narrow parallelogram, or seen in strong
// perspective, whose corners do not lie a quarter turn apart. From the dark ring's pixels,
// all of them, found from the centre and followed within reach pixels of it: the one
// furthest from the ring's middle, the one furthest from that, and the two furthest from the
// line between them on either side. None when the ring is not found, or joins other dark
// pixels beyond reach or more than mostPixels of them (blur or a stain joined it to the
// data, or the centre was none).
std::optional<std::array<PicturePoint, 4>> finderOutline(const BinaryPixels& bits,
                                                         PicturePoint centre, double reach,
                                                         std::size_t mostPixels);

}  // namespace glyphor
