#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/raster.h"

namespace glyphor {

// What a file of none of the kinds read is told.
extern const char* const kUnknownPictureMessage;

// Reads a BMP, PNG, JPEG, GIF (first frame), WebP, TIFF (first page) or PNM (PBM, PGM, PPM)
// picture, told apart by its content, not its name. The result has the top row first as
// displayed. Throws PictureError naming what is wrong.
Raster readPicture(const std::uint8_t* data, std::size_t size);

// Reads the whole file, at most kMaxPictureFileBytes, and then the picture in it.
Raster readPictureFile(const std::string& path);

}  // namespace glyphor
