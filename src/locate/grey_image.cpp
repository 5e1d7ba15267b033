/*
 * Turns a colour picture into grey levels by weighted channel sums, and filters grey levels by a 3
 * x 3 median. The filter gathers nine levels per pixel and passes them to an exchange network that
 * works in place.
 */
#include "locate/grey_image.h"

#include <algorithm>

namespace glyphor {

GreyImage::GreyImage(const Raster& picture) : GreyImage(picture.width(), picture.height()) {
    for (int y = 0; y < height_; ++y) {
        const RasterPixel* in = picture.row(y);
        std::uint8_t* out = row(y);
        for (int x = 0; x < width_; ++x) {
            const RasterPixel p = in[x];
            const std::uint32_t weighted =
                30 * ((p >> 16) & 0xFF) + 59 * ((p >> 8) & 0xFF) + 11 * (p & 0xFF);
            // Divides by 100 without a division, rounding down: the weights sum to 100, so white
            // gives 25500 and then 255, and the product still fits 32 bits.
            out[x] = static_cast<std::uint8_t>((weighted * 5243) >> 19);
        }
    }
}

namespace {

inline void sort2(std::uint8_t& a, std::uint8_t& b) {
    const std::uint8_t lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}

// Median of nine by a fixed exchange network: no branches, the same work for every pixel.
inline std::uint8_t median9(std::uint8_t p[9]) {
    sort2(p[1], p[2]);
    sort2(p[4], p[5]);
    sort2(p[7], p[8]);
    sort2(p[0], p[1]);
    sort2(p[3], p[4]);
    sort2(p[6], p[7]);
    sort2(p[1], p[2]);
    sort2(p[4], p[5]);
    sort2(p[7], p[8]);
    // Each triple is now ascending. Next, p[6] gets the largest low, p[2] the smallest high, p[4]
    // the median of the middles.
    sort2(p[0], p[3]);
    sort2(p[5], p[8]);
    sort2(p[4], p[7]);
    sort2(p[3], p[6]);
    sort2(p[1], p[4]);
    sort2(p[2], p[5]);
    sort2(p[4], p[7]);
    // The median of those three is the median of all nine; the reversed operands leave it in p[4].
    sort2(p[4], p[2]);
    sort2(p[6], p[4]);
    sort2(p[4], p[2]);
    return p[4];
}

}  // namespace

GreyImage medianFiltered(const GreyImage& image) {
    const int w = image.width();
    const int h = image.height();
    GreyImage out(w, h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* rows[3] = {image.row(std::max(y - 1, 0)), image.row(y),
                                       image.row(std::min(y + 1, h - 1))};
        std::uint8_t* o = out.row(y);
        for (int x = 0; x < w; ++x) {
            const int xl = std::max(x - 1, 0);
            const int xr = std::min(x + 1, w - 1);
            // Refilled for each pixel, since median9 reorders it.
            std::uint8_t p[9];
            for (int r = 0; r < 3; ++r) {
                p[3 * r] = rows[r][xl];
                p[3 * r + 1] = rows[r][x];
                p[3 * r + 2] = rows[r][xr];
            }
            o[x] = median9(p);
        }
    }
    return out;
}

}  // namespace glyphor
