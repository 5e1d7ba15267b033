#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glyphor {

// The binarised picture, 1 dark and 0 light, read as at(x, y). Stored row by row so that
// the row scans and the classification run through memory in order.
class BinaryPixels {
  public:
    BinaryPixels() = default;
    BinaryPixels(int width, int height)
        : width_(width), height_(height), bits_(static_cast<std::size_t>(width) * height) {}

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
