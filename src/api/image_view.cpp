/*
 * Describes and checks pictures that stay in the caller's memory. A format is mapped to the core's
 * pixel order, which gives the bytes per pixel used in cropping and in the stride check.
 * greyOfView runs checkView before it reads a pixel, and cropping checks its rectangle before it
 * moves the pointer. Usage mistakes are thrown as Error, while an oversized picture raises
 * PictureError for the caller to translate.
 */
#include "glyphor/image_view.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "api/image_view_grey.h"
#include "glyphor/error.h"
#include "image/picture_limits.h"

namespace glyphor {
namespace {

// An enum can carry a value outside its names through a cast; such a value matches no case and
// reaches the final return.
bool known(PixelFormat format) {
    switch (format) {
        case PixelFormat::Grey:
        case PixelFormat::Rgb:
        case PixelFormat::Bgr:
        case PixelFormat::Rgba:
        case PixelFormat::Bgra:
            return true;
    }
    return false;
}

PixelOrder orderOf(PixelFormat format) {
    switch (format) {
        case PixelFormat::Grey:
            return PixelOrder::Grey;
        case PixelFormat::Rgb:
            return PixelOrder::Rgb;
        case PixelFormat::Bgr:
            return PixelOrder::Bgr;
        case PixelFormat::Rgba:
            return PixelOrder::Rgba;
        case PixelFormat::Bgra:
            return PixelOrder::Bgra;
    }
    return PixelOrder::Grey;
}

}  // namespace

int bytesPerPixel(PixelFormat format) {
    // An unknown format counts as one byte, so this never fails; checkView is what refuses it.
    return known(format) ? bytesPerPixel(orderOf(format)) : 1;
}

ImageView ImageView::cropped(int left, int top, int width, int height) const {
    // In 64 bits, so that no sum of ints wraps.
    const long long right = static_cast<long long>(left) + width;
    const long long bottom = static_cast<long long>(top) + height;
    if (pixels_ == nullptr) {
        throw Error(ErrorKind::Usage, "the picture has no pixels");
    }
    // The right and bottom edges are exclusive: in a picture 14 wide, left 10 with width 4 ends at
    // 14 and fits, while width 5 ends at 15 and is refused.
    if (width < 1 || height < 1 || left < 0 || top < 0 || right > width_ || bottom > height_) {
        throw Error(ErrorKind::Usage, "the rectangle " + std::to_string(width) + " x " +
                                          std::to_string(height) + " at (" + std::to_string(left) +
                                          ", " + std::to_string(top) + ") is not inside the " +
                                          std::to_string(width_) + " x " + std::to_string(height_) +
                                          " picture");
    }
    // Nothing is copied: the crop points into the same memory and keeps the full stride, so the
    // original pixels must outlive it.
    return ImageView(
        pixels_ + top * rowStride_ + static_cast<std::ptrdiff_t>(left) * bytesPerPixel(format_),
        width, height, format_, rowStride_);
}

void checkView(const ImageView& image) {
    if (image.pixels() == nullptr || image.width() < 1 || image.height() < 1) {
        throw Error(ErrorKind::Usage, "the picture has no pixels");
    }
    if (!known(image.format())) {
        throw Error(ErrorKind::Usage, "the pixel format is none of grey, RGB, BGR, RGBA and BGRA");
    }
    checkPictureSize(image.width(), image.height(), "in-memory");
    const long long rowBytes =
        static_cast<long long>(image.width()) * bytesPerPixel(image.format());
    // Ten RGB pixels need 30 bytes, so a stride of 32 passes as padding and 29 is refused.
    // Negative strides, as of bottom-up pictures, fail here too.
    if (image.rowStride() < rowBytes) {
        throw Error(ErrorKind::Usage, "the row stride of " + std::to_string(image.rowStride()) +
                                          " bytes is shorter than a row of " +
                                          std::to_string(image.width()) + " pixels (" +
                                          std::to_string(rowBytes) + " bytes)");
    }
    // Beyond this the offset of the last row would not fit a pointer difference.
    if (image.rowStride() > PTRDIFF_MAX / image.height()) {
        throw Error(ErrorKind::Usage, "the row stride of " + std::to_string(image.rowStride()) +
                                          " bytes is larger than any picture in memory");
    }
}

GreyImage greyOfView(const ImageView& image) {
    checkView(image);
    if (image.format() == PixelFormat::Grey) {
        // Grey pixels are used where they lie, so they must outlive the returned image.
        return GreyImage::over(image.pixels(), image.width(), image.height(), image.rowStride());
    }
    return greyFromPixels(image.pixels(), image.width(), image.height(), image.rowStride(),
                          orderOf(image.format()));
}

}  // namespace glyphor
