#pragma once

#include <cstddef>
#include <cstdint>

#include "image/raster.h"

namespace glyphor {

// Reads a Windows bitmap file held in memory: core (12-byte) and info (40-, 52-, 56-, 108- and
// 124-byte) headers; 1-, 4- and 8-bit palettes, plain or RLE8/RLE4; 16- and 32-bit plain or
// with bit fields; 24-bit; bottom-up and top-down rows. Alpha is ignored. Pixels that an RLE
// stream leaves unwritten take palette entry 0; indexes past the stored palette read as black.
// Throws PictureError naming what is wrong.
Raster readBmp(const std::uint8_t* data, std::size_t size);

}  // namespace glyphor
