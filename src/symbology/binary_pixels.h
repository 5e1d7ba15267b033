#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace glyphor {

// The binarised picture, 1 dark and 0 light, read as at(x, y). Stored row by row so that
// the row scans and the classification run through memory in order.
class BinaryPixels {
  public:
    BinaryPixels() = default;
    BinaryPixels(int width, int height)
        : width_(width), height_(height), bits_(static_cast<std::size_t>(width) * height) {}
    // In storage another picture's pixels left behind (its pages are the process's already):
    // what it held stays, for a maker that writes every pixel.
    BinaryPixels(int width, int height, std::vector<std::uint8_t>&& storage)
        : width_(width), height_(height), bits_(std::move(storage)) {
        bits_.resize(static_cast<std::size_t>(width) * height);
    }
    // The storage, for another picture of the same size; the pixels are left empty.
    std::vector<std::uint8_t> release() {
        width_ = 0;
        height_ = 0;
        return std::move(bits_);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return bits_.empty(); }

    std::uint8_t at(int x, int y) const { return bits_[static_cast<std::size_t>(y) * width_ + x]; }
    void set(int x, int y, std::uint8_t v) { bits_[static_cast<std::size_t>(y) * width_ + x] = v; }
    // Light outside the picture.
    std::uint8_t atOrLight(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ ? at(x, y) : 0;
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    std::uint8_t* row(int y) { return bits_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint8_t* row(int y) const {
        return bits_.data() + static_cast<std::size_t>(y) * width_;
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bits_;
};

}  // namespace glyphor
