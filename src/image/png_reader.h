#pragma once

#include <cstddef>
#include <cstdint>

#include "image/raster.h"

namespace glyphor {

// Reads a PNG file held in memory, any colour type, depth or interlacing. Transparent parts are
// put on white, so a see-through screenshot background reads as light. Throws PictureError.
Raster readPng(const std::uint8_t* data, std::size_t size);

}  // namespace glyphor
