#pragma once

#include <string>

#include "image/raster.h"

namespace glyphor::test {

// The picture formats beyond BMP, PNG and JPEG, written through their own libraries.

struct GifLayout {
    bool interlaced = false;
    int left = 0, top = 0;      // the frame's place on a screen this much larger
    int transparentIndex = -1;  // palette index of the frame's transparent colour
    bool secondFrame = false;   // a black second frame that must not be shown
};
// The palette lists the picture's colours in order of first appearance.
std::string encodeGif(const Raster& picture, const GifLayout& layout = {});

std::string encodeWebp(const Raster& picture, bool lossless = true);

struct TiffLayout {
    int compression = 1;  // COMPRESSION_*: 1 none, 5 LZW, 8 deflate, 32773 PackBits
    bool grey = false;
    bool tiled = false;
    bool bigEndian = false;
};
std::string encodeTiff(const Raster& picture, const TiffLayout& layout = {});

// P1 to P6; grey kinds take the green channel, bitmaps dark below 128.
std::string encodePnm(const Raster& picture, int kind, int maxValue = 255);

}  // namespace glyphor::test
