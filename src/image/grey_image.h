#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/raster.h"

namespace glyphor {

// Grey levels of a picture, 0 black to 255 white, row by row: what every reading path and
// every binarisation works on, made once per picture.
class GreyImage {
  public:
    GreyImage() = default;
    GreyImage(int width, int height)
        : width_(width), height_(height), levels_(static_cast<std::size_t>(width) * height) {}
    // By the weights 30:59:11 of red, green and blue, rounded down.
    explicit GreyImage(const Raster& picture);

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint8_t at(int x, int y) const {
        return levels_[static_cast<std::size_t>(y) * width_ + x];
    }
    std::uint8_t* row(int y) { return levels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint8_t* row(int y) const {
        return levels_.data() + static_cast<std::size_t>(y) * width_;
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> levels_;
};

// The same levels from pixels in memory, rows top first without padding: channels 1 (grey),
// 3 (RGB) or 4 (RGBA, transparent parts on white), as a Raster of them would give.
GreyImage greyFromPixels(const std::uint8_t* pixels, int width, int height, int channels);

}  // namespace glyphor
