/*
 * Refuses a picture by its claimed width and height alone, so a reader can call it before
 * allocating pixels.
 */
#include "image/picture_limits.h"

#include <string>

#include "image/picture_error.h"

namespace glyphor {

void checkPictureSize(long long width, long long height, const char* format) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) {
        throw PictureError(std::string(format) + " picture of " + size + " pixels is empty");
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        throw PictureError(std::string(format) + " picture of " + size +
                           " pixels is wider or higher than " + std::to_string(kMaxPictureSide) +
                           " pixels");
    }
    // Both sides are positive and at most kMaxPictureSide by now, which bounds the product; tested
    // first, it could overflow on huge claimed sides.
    if (width * height > kMaxPicturePixels) {
        throw PictureError(std::string(format) + " picture of " + size + " pixels has more than " +
                           std::to_string(kMaxPicturePixels) + " pixels");
    }
}

}  // namespace glyphor
