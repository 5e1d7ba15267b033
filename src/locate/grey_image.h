#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/raster.h"

namespace glyphor {

// Grey levels of a picture, 0 black to 255 white, row by row.
class GreyImage {
  public:
    GreyImage() = default;
    GreyImage(int width, int height)
        : width_(width), height_(height), levels_(static_cast<std::size_t>(width) * height) {}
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

// Every level replaced by the median of its 3 x 3 neighbourhood (edges repeated): removes
// isolated specks while keeping edges where they are.
GreyImage medianFiltered(const GreyImage& image);

}  // namespace glyphor
