#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/raster.h"

namespace glyphor {

// A PNG of the image, 8 bits per channel: grey when every pixel is grey (red = green = blue,
// as for the default black on white), RGB otherwise. Empty when the image is empty or the
// encoder fails.
std::vector<std::uint8_t> encodePngFile(const Raster& image);

// Writes encodePngFile's bytes to path as replaceFileContents does; false, with an existing
// file left as it was and the reason in reason when given, on failure.
bool writePngFile(const std::string& path, const Raster& image, std::string* reason = nullptr);

}  // namespace glyphor
