#pragma once

#include "symbology/binary_pixels.h"
#include "image/grey_image.h"

namespace glyphor {

// Threshold by neighbourhood: each block of pixels compares against the range of the blocks
// around it, so gradients, shadows and low contrast (down to about 10 grey levels) keep
// their modules. Blocks with no contrast around them take the threshold of a wider area, or
// the whole picture's. nearRadius: the neighbourhood in blocks either side; a smaller one
// follows the edge of a shadow more closely, a larger one keeps more of noisy pictures.
// 1 dark, 0 light.
BinaryPixels adaptiveBinary(const GreyImage& image, int nearRadius = 2);

// One threshold for the whole picture, between the two peaks of its histogram (the split
// that best separates them).
int histogramThreshold(const GreyImage& image);
BinaryPixels globalBinary(const GreyImage& image);

// Light for dark and dark for light: light modules on a dark ground.
BinaryPixels invertedBinary(const BinaryPixels& bits);

}  // namespace glyphor
