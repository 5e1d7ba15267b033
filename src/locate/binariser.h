#pragma once

#include <cstdint>
#include <vector>

#include "image/grey_image.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// What the binarisations of one grey image share, each made once: the range of levels in
// each block of pixels, and the threshold of the whole picture's histogram (when first asked
// for). The image must outlive it.
class ThresholdBasis {
  public:
    explicit ThresholdBasis(const GreyImage& image);

    const GreyImage& image() const { return *image_; }
    int blockSize() const { return blockSize_; }
    int blocksWide() const { return blocksWide_; }
    int blocksHigh() const { return blocksHigh_; }
    std::uint8_t lowest(int bx, int by) const { return lowest_[by * blocksWide_ + bx]; }
    std::uint8_t highest(int bx, int by) const { return highest_[by * blocksWide_ + bx]; }
    // One row of blocks, blocksWide() of them.
    const std::uint8_t* lowestRow(int by) const {
        return lowest_.data() + static_cast<std::size_t>(by) * blocksWide_;
    }
    const std::uint8_t* highestRow(int by) const {
        return highest_.data() + static_cast<std::size_t>(by) * blocksWide_;
    }
    int histogramThreshold() const;

  private:
    const GreyImage* image_;
    int blockSize_ = 0;
    int blocksWide_ = 0;
    int blocksHigh_ = 0;
    std::vector<std::uint8_t> lowest_;
    std::vector<std::uint8_t> highest_;
    mutable int histogramThreshold_ = -1;
};

// Threshold by neighbourhood: each block of pixels compares against the range of the blocks
// around it, so gradients, shadows and low contrast (down to about 10 grey levels) keep
// their modules. Blocks with no contrast around them take the threshold of a wider area, or
// the whole picture's. nearRadius: the neighbourhood in blocks either side; a smaller one
// follows the edge of a shadow more closely, a larger one keeps more of noisy pictures.
// 1 dark, 0 light. storage: a buffer to make the pixels in (see BinaryPixels).
BinaryPixels adaptiveBinary(const ThresholdBasis& basis, int nearRadius = 2,
                            std::vector<std::uint8_t>&& storage = {});
BinaryPixels adaptiveBinary(const GreyImage& image, int nearRadius = 2);

// One threshold for the whole picture, between the two peaks of its histogram (the split
// that best separates them).
int histogramThreshold(const GreyImage& image);
BinaryPixels globalBinary(const ThresholdBasis& basis, std::vector<std::uint8_t>&& storage = {});
BinaryPixels globalBinary(const GreyImage& image);

// Light for dark and dark for light: light modules on a dark ground.
BinaryPixels invertedBinary(const BinaryPixels& bits);
// The same in place: a large picture's pixels are turned over and back rather than copied.
void invertBinary(BinaryPixels& bits);

}  // namespace glyphor
