/*
 * Keeps an RGBA picture, four bytes a pixel with rows packed end to end, behind a pointer that is
 * set on construction and stays set through copies and moves. Sizes are checked before pixels are
 * allocated. A picture built from a view goes through an opaque Raster, which checks the view on
 * the way. The accessors rely on the pointer being set and do not test it.
 */
#include "glyphor/image.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "api/image_raster.h"
#include "glyphor/error.h"

namespace glyphor {

struct Image::Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

namespace {

constexpr int kChannels = 4;

void checkSize(int width, int height) {
    if (width < 0 || height < 0) {
        throw Error(ErrorKind::Usage, "a picture of " + std::to_string(width) + " x " +
                                          std::to_string(height) + " pixels has a negative side");
    }
    // The product is taken in 64 bits, since two sides that each fit an int can overflow one when
    // multiplied.
    if (width > kMaxPictureSide || height > kMaxPictureSide ||
        static_cast<long long>(width) * height > kMaxPicturePixels) {
        throw Error(ErrorKind::Picture, "a picture of " + std::to_string(width) + " x " +
                                            std::to_string(height) + " pixels is larger than " +
                                            std::to_string(kMaxPictureSide) + " pixels a side or " +
                                            std::to_string(kMaxPicturePixels) + " pixels");
    }
}

}  // namespace

Image::Image() : pixels_(std::make_unique<Pixels>()) {}

Image::Image(int width, int height, std::uint32_t rgb) : Image() {
    checkSize(width, height);
    // A picture with one zero side, such as 5 x 0, stays 0 x 0, so its size and empty() agree.
    if (width == 0 || height == 0) {
        return;
    }
    pixels_->width = width;
    pixels_->height = height;
    pixels_->bytes.resize(static_cast<std::size_t>(width) * height * kChannels);
    // Byte order in memory is red, green, blue, alpha: 0x112233 becomes 0x11, 0x22, 0x33, 255.
    const std::uint8_t pixel[kChannels] = {static_cast<std::uint8_t>(rgb >> 16),
                                           static_cast<std::uint8_t>(rgb >> 8),
                                           static_cast<std::uint8_t>(rgb), 255};
    for (std::size_t at = 0; at < pixels_->bytes.size(); at += kChannels) {
        std::memcpy(pixels_->bytes.data() + at, pixel, kChannels);
    }
}

Image::Image(const ImageView& view) : Image(imageOf(rasterOf(view))) {}

Image::Image(const Image& other) : pixels_(std::make_unique<Pixels>(*other.pixels_)) {}

// A moved-from image is empty, not without its pixel store.
Image::Image(Image&& other) noexcept : Image() {
    std::swap(pixels_, other.pixels_);
}

Image& Image::operator=(const Image& other) {
    if (this != &other) {
        *pixels_ = *other.pixels_;
    }
    return *this;
}

Image& Image::operator=(Image&& other) noexcept {
    // The source receives this image's old pixels instead of being emptied, and moving an image
    // onto itself changes nothing.
    std::swap(pixels_, other.pixels_);
    return *this;
}

Image::~Image() = default;

int Image::width() const {
    return pixels_->width;
}

int Image::height() const {
    return pixels_->height;
}

bool Image::empty() const {
    return pixels_->bytes.empty();
}

std::uint8_t* Image::pixels() {
    return empty() ? nullptr : pixels_->bytes.data();
}

const std::uint8_t* Image::pixels() const {
    return empty() ? nullptr : pixels_->bytes.data();
}

std::ptrdiff_t Image::rowStride() const {
    return static_cast<std::ptrdiff_t>(pixels_->width) * kChannels;
}

ImageView Image::view() const {
    // The view borrows these bytes, so it must not outlive the image or an assignment to it. An
    // empty image gives a null pointer, which checkView refuses.
    return ImageView(pixels(), width(), height(), PixelFormat::Rgba, rowStride());
}

std::uint32_t Image::rgb(int x, int y) const {
    // Outside the picture the result is 0, the same value as a black pixel.
    if (x < 0 || y < 0 || x >= width() || y >= height()) {
        return 0;
    }
    const std::uint8_t* p = pixels() + y * rowStride() + static_cast<std::ptrdiff_t>(x) * kChannels;
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

bool Image::operator==(const Image& other) const {
    return width() == other.width() && height() == other.height() &&
           pixels_->bytes == other.pixels_->bytes;
}

}  // namespace glyphor
