#pragma once

#include <cstddef>
#include <cstdint>

#include "image/raster.h"

namespace glyphor {

// Reads a JPEG file held in memory: colour, grey, and CMYK (Adobe's inverted form too).
// A file that ends early or whose data is damaged is refused rather than shown with grey
// filled in; so is one of more than 100 scans, or one whose decoding needs more than 512 MiB
// (said before anything is allocated). Throws PictureError.
Raster readJpeg(const std::uint8_t* data, std::size_t size);

}  // namespace glyphor
