/*
 * Reduces colour pixels to one grey byte each, from a Raster or from a caller's raw buffer. Both
 * routes end in the same weighting, so equal colours give equal greys. Raw input that is already
 * grey skips the conversion and is not copied; other orders are converted row by row into a new
 * image.
 */
#include "image/grey_image.h"


namespace glyphor {
namespace {

// The division rounds down: pure red sums to 30 * 255 = 7650 and gives 76. White gives 25500 and
// so exactly 255, and the largest product, 25500 * 5243, still fits in 32 bits.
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
        std::uint8_t* out = row(y);
        for (int x = 0; x < width_; ++x) {
            out[x] = greyLevel(in[x]);
        }
    }
}

int bytesPerPixel(PixelOrder order) {
    switch (order) {
        case PixelOrder::Grey:
            return 1;
        case PixelOrder::Rgb:
        case PixelOrder::Bgr:
            return 3;
        case PixelOrder::Rgba:
        case PixelOrder::Bgra:
            return 4;
    }
    return 1;
}

GreyImage greyFromPixels(const std::uint8_t* pixels, int width, int height,
                         std::ptrdiff_t rowStride, PixelOrder order) {
    // The result refers to the caller's buffer, which must outlive it.
    if (order == PixelOrder::Grey) {
        // A grey level weighs its three equal parts back to itself: read where it lies.
        return GreyImage::over(pixels, width, height, rowStride);
    }
    GreyImage grey(width, height);
    // Where red and blue lie in a pixel.
    const bool bgr = order == PixelOrder::Bgr || order == PixelOrder::Bgra;
    // Green is at offset 1 either way. Bgr bytes 10, 20, 30 are read as red 30, green 20, blue 10:
    // 2190, grey 21.
    const int r = bgr ? 2 : 0, b = bgr ? 0 : 2;
    for (int y = 0; y < height; ++y) {
        // Each row starts afresh from the stride, so padding after the last pixel is skipped.
        const std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(y) * rowStride;
        std::uint8_t* out = grey.row(y);
        switch (order) {
            case PixelOrder::Grey:  // read in place, above
                break;
            case PixelOrder::Rgb:
            case PixelOrder::Bgr:
                for (int x = 0; x < width; ++x, p += 3) {
                    out[x] = greyLevel(p[r], p[1], p[b]);
                }
                break;
            case PixelOrder::Rgba:
            case PixelOrder::Bgra:
                for (int x = 0; x < width; ++x, p += 4) {
                    // Alpha is applied to the colour before weighting, since a grey byte cannot
                    // hold it.
                    out[x] = greyLevel(makePixelOverWhite(p[r], p[1], p[b], p[3]));
                }
                break;
        }
    }
    return grey;
}

// Takes rows as packed without padding, red first: 5 pixels of 3 channels make a stride of 15.
GreyImage greyFromPixels(const std::uint8_t* pixels, int width, int height, int channels) {
    const PixelOrder order = channels == 1   ? PixelOrder::Grey
                             : channels == 3 ? PixelOrder::Rgb
                                             : PixelOrder::Rgba;
    return greyFromPixels(pixels, width, height, static_cast<std::ptrdiff_t>(width) * channels,
                          order);
}

}  // namespace glyphor
