#pragma once

#include <cstdint>
#include <vector>

#include "image/raster.h"

namespace glyphor::test {

// An 8-bit grey picture in memory, rows top first: what the peer readers take as it is.
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    GreyPicture() = default;
    GreyPicture(int w, int h, std::uint8_t fill = 255)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    std::uint8_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Raster toRaster(const GreyPicture& picture);
// The green channel, which is the grey of a grey picture.
GreyPicture fromRaster(const Raster& raster);

}  // namespace glyphor::test
