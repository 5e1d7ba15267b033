#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/raster.h"

namespace glyphor {

// Grey levels of a picture, 0 black to 255 white, row by row: what every reading path and
// every binarisation works on, made once per picture. Either its own levels, or the caller's
// read where they lie (over), which must outlive every use of the image.
class GreyImage {
  public:
    GreyImage() = default;
    GreyImage(int width, int height)
        : width_(width),
          height_(height),
          stride_(width),
          levels_(static_cast<std::size_t>(width) * height),
          base_(levels_.data()) {}
    // In storage another picture left behind: what it held stays, for a maker that writes
    // every level.
    GreyImage(int width, int height, std::vector<std::uint8_t>&& storage)
        : width_(width), height_(height), stride_(width), levels_(std::move(storage)) {
        levels_.resize(static_cast<std::size_t>(width) * height);
        base_ = levels_.data();
    }
    // By the weights 30:59:11 of red, green and blue, rounded down.
    explicit GreyImage(const Raster& picture);
    // The caller's levels, rowStride bytes from one row's start to the next's, not copied.
    static GreyImage over(const std::uint8_t* levels, int width, int height,
                          std::ptrdiff_t rowStride) {
        GreyImage view;
        view.width_ = width;
        view.height_ = height;
        view.stride_ = rowStride;
        view.base_ = levels;
        return view;
    }

    GreyImage(const GreyImage& other)
        : width_(other.width_),
          height_(other.height_),
          stride_(other.stride_),
          levels_(other.levels_),
          base_(other.owned() ? levels_.data() : other.base_) {}
    GreyImage& operator=(const GreyImage& other) {
        if (this != &other) {
            *this = GreyImage(other);
        }
        return *this;
    }
    // A vector's move keeps its buffer, so base_ stays valid.
    GreyImage(GreyImage&&) noexcept = default;
    GreyImage& operator=(GreyImage&&) noexcept = default;

    // The image's own levels' storage, for another picture of the same size; the image is
    // left empty.
    std::vector<std::uint8_t> release() {
        std::vector<std::uint8_t> storage = std::move(levels_);
        *this = GreyImage();
        return storage;
    }

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint8_t at(int x, int y) const {
        return base_[static_cast<std::ptrdiff_t>(y) * stride_ + x];
    }
    // Writing is for the image's own levels only, never the caller's.
    std::uint8_t* row(int y) { return levels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint8_t* row(int y) const {
        return base_ + static_cast<std::ptrdiff_t>(y) * stride_;
    }

  private:
    bool owned() const { return base_ == levels_.data(); }

    int width_ = 0;
    int height_ = 0;
    std::ptrdiff_t stride_ = 0;
    std::vector<std::uint8_t> levels_;
    const std::uint8_t* base_ = nullptr;
};

// The order of a pixel's bytes in memory.
enum class PixelOrder { Grey, Rgb, Bgr, Rgba, Bgra };

// Bytes per pixel of the order: 1, 3 or 4.
int bytesPerPixel(PixelOrder order);

// The same levels from pixels in memory, rows top first, rowStride bytes apart; colours
// weighed as above, transparent parts on white as in a PNG file. Grey pixels are read where
// they lie, not copied: they must outlive the image.
GreyImage greyFromPixels(const std::uint8_t* pixels, int width, int height,
                         std::ptrdiff_t rowStride, PixelOrder order);

// The same from rows without padding: channels 1 (grey), 3 (RGB) or 4 (RGBA).
GreyImage greyFromPixels(const std::uint8_t* pixels, int width, int height, int channels);

}  // namespace glyphor
