#pragma once

#include <cstddef>
#include <cstdint>

#include "image/raster.h"

namespace glyphor {

// Reads a JPEG file held in memory: colour, grey, and CMYK (Adobe's inverted form too).
// A file that ends early is refused rather than shown with a grey bottom. Throws PictureError.
Raster readJpeg(const std::uint8_t* data, std::size_t size);

}  // namespace glyphor
