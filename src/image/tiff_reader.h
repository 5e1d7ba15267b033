#pragma once

#include <cstddef>
#include <cstdint>

#include "image/raster.h"

namespace glyphor {

// Reads the first page of a TIFF file held in memory, in any layout libtiff turns into RGBA;
// transparent parts are put on white. A file that ends early or whose data is damaged is
// refused rather than shown with holes. Throws PictureError.
Raster readTiff(const std::uint8_t* data, std::size_t size);

}  // namespace glyphor
