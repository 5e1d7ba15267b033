#include "image/grey_image.h"

namespace glyphor {
namespace {

std::uint8_t greyLevel(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    // weighted / 100, exact for every weighted sum up to 25500, without a division.
    return static_cast<std::uint8_t>(((30 * red + 59 * green + 11 * blue) * 5243) >> 19);
}

std::uint8_t greyLevel(RasterPixel p) {
    return greyLevel((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

}  // namespace

GreyImage::GreyImage(const Raster& picture) : GreyImage(picture.width(), picture.height()) {
    for (int y = 0; y < height_; ++y) {
        const RasterPixel* in = picture.row(y);
        std::uint8_t* out = writableRow(y);
        for (int x = 0; x < width_; ++x) {
            out[x] = greyLevel(in[x]);
        }
    }
}

GreyImage GreyImage::view(const std::uint8_t* levels, int width, int height) {
    GreyImage image;
    image.width_ = width;
    image.height_ = height;
    image.viewed_ = levels;
    return image;
}

GreyImage greyFromPixels(const std::uint8_t* pixels, int width, int height, int channels) {
    if (channels == 1) {
        // A grey level weighs its three equal parts back to itself.
        return GreyImage::view(pixels, width, height);
    }
    GreyImage grey(width, height);
    const std::uint8_t* p = pixels;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = grey.writableRow(y);
        for (int x = 0; x < width; ++x, p += channels) {
            out[x] = channels == 3 ? greyLevel(p[0], p[1], p[2])
                                   : greyLevel(makePixelOverWhite(p[0], p[1], p[2], p[3]));
        }
    }
    return grey;
}

}  // namespace glyphor
