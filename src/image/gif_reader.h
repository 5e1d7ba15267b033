#pragma once

#include <cstddef>
#include <cstdint>

#include "image/raster.h"

namespace glyphor {

// Reads the first frame of a GIF file held in memory, on its logical screen; what the frame
// leaves uncovered and its transparent colour are white, as paper. Throws PictureError.
Raster readGif(const std::uint8_t* data, std::size_t size);

}  // namespace glyphor
