#pragma once

#include <cstddef>
#include <cstdint>

#include "image/raster.h"

namespace glyphor {

// Reads a still WebP file held in memory, lossy or lossless; transparent parts are put on
// white. Animated files are refused. Throws PictureError.
Raster readWebp(const std::uint8_t* data, std::size_t size);

}  // namespace glyphor
