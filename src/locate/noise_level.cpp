#include "locate/noise_level.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace glyphor {

int finderContrastFloor(const GreyImage& image) {
    const int w = image.width();
    const int h = image.height();
    if (w < 2 || h < 1) {
        return 0;
    }
    // Every fourth row is enough for a histogram of 256 bins.
    std::array<std::uint64_t, 256> histogram{};
    std::uint64_t count = 0;
    for (int y = 0; y < h; y += 4) {
        const std::uint8_t* row = image.row(y);
        for (int x = 1; x < w; ++x) {
            ++histogram[std::abs(row[x] - row[x - 1])];
        }
        count += static_cast<std::uint64_t>(w - 1);
    }
    // The lowest quarter of the differences comes from pairs of like pixels even where
    // modules, text or edges fill most of the picture: for noise of deviation s the
    // difference of two pixels has deviation s * sqrt(2), and a quarter of them lie below
    // 0.45 s.
    std::uint64_t below = 0;
    int quartile = 0;
    while (quartile < 255 && (below + histogram[quartile]) * 4 < count) {
        below += histogram[quartile];
        ++quartile;
    }
    const double deviation = quartile / 0.45;
    return static_cast<int>(std::lround(3 * deviation));
}

}  // namespace glyphor
