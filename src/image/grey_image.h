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
    // The caller's grey levels, not copied: they must outlive the image and its copies, which
    // only read them.
    static GreyImage view(const std::uint8_t* levels, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint8_t at(int x, int y) const { return row(y)[x]; }
    // Writing is for an image that holds its own levels, not a view.
    std::uint8_t* writableRow(int y) {
        return levels_.data() + static_cast<std::size_t>(y) * width_;
    }
    const std::uint8_t* row(int y) const {
        return (viewed_ != nullptr ? viewed_ : levels_.data()) +
               static_cast<std::size_t>(y) * width_;
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> levels_;
    const std::uint8_t* viewed_ = nullptr;
};

// The same levels from pixels in memory, rows top first without padding: channels 1 (grey,
// viewed where they are), 3 (RGB) or 4 (RGBA, transparent parts on white), as a Raster of
// them would give.
GreyImage greyFromPixels(const std::uint8_t* pixels, int width, int height, int channels);

}  // namespace glyphor
