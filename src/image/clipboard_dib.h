#pragma once

#include <cstdint>
#include <vector>

#include "image/raster.h"

namespace glyphor {

// The packed device-independent bitmap for the clipboard: the 40-byte information header,
// then the rows bottom-up at 32 bits per pixel (no colour table at that depth). The same
// header and pixels as the colour bitmap file. Empty when the image is empty or too large.
std::vector<std::uint8_t> buildClipboardDib(const Raster& output);

}  // namespace glyphor
