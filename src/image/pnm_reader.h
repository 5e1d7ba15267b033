#pragma once

#include <cstddef>
#include <cstdint>

#include "image/raster.h"

namespace glyphor {

// Reads a PBM, PGM or PPM file held in memory (P1 to P6, plain or raw, any maximum value up
// to 65535); only the first picture of a file holding several. Throws PictureError.
Raster readPnm(const std::uint8_t* data, std::size_t size);

}  // namespace glyphor
