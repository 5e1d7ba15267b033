#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/device_independent_bitmap.h"
#include "image/raster.h"

namespace glyphor {

// Offset of the pixel data in the file, in colour and in monochrome alike.
inline constexpr std::size_t kBitmapPixelOffset = 62;

// The bitmap file of the output image: 14-byte file header, 40-byte information header, an
// 8-byte colour table (black, white for monochrome; zero for colour), then the rows bottom-up.
// Colour is 32 bits per pixel; monochrome makes the pixels of exactly the `light` colour 1
// (white) and all others 0 (black). For a symbol, light is its background colour, so that
// light modules and the quiet zone stay light whatever the two colours are.
// Empty when the image is empty or too large for the format.
std::vector<std::uint8_t> encodeBitmapFile(const Raster& output, bool monochrome,
                                           RasterPixel light = kWhitePixel);

// Writes encodeBitmapFile's bytes to path as replaceFileContents does; false, with an existing
// file left as it was and the reason in reason when given, when the image cannot be encoded
// or the file cannot be written.
bool writeBitmapFile(const std::string& path, const Raster& output, bool monochrome,
                     RasterPixel light = kWhitePixel, std::string* reason = nullptr);

}  // namespace glyphor
