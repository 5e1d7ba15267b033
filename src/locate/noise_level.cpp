#include "locate/noise_level.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glyphor {

int finderContrastFloor(const GreyImage& image) {
    const int w = image.width();
    const int h = image.height();
    if (w < 2 || h < 1) {
        return 0;
    }
    // Every fourth row is enough for a histogram of 256 bins. Four counts of each
    // difference, for neighbouring pairs of like difference would otherwise wait on each
    // other's increment.
    std::array<std::array<std::uint32_t, 256>, 4> counts{};
    std::array<std::uint64_t, 256> histogram{};
    std::uint64_t count = 0;
    auto countFour = [&](const std::uint8_t* row, int at) {
        ++counts[0][std::abs(row[at] - row[at - 1])];
        ++counts[1][std::abs(row[at + 1] - row[at])];
        ++counts[2][std::abs(row[at + 2] - row[at + 1])];
        ++counts[3][std::abs(row[at + 3] - row[at + 2])];
    };
    for (int y = 0; y < h; y += 4) {
        const std::uint8_t* row = image.row(y);
        int x = 1;
#ifdef __SSE2__
        // Sixteen pixels like the ones before them, as in the plain parts of a picture, count
        // at once.
        for (; x + 16 <= w; x += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 1));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(here, before)) == 0xFFFF) {
                counts[0][0] += 16;
                continue;
            }
            for (int k = x; k < x + 16; k += 4) {
                countFour(row, k);
            }
        }
#endif
        for (; x + 4 <= w; x += 4) {
            countFour(row, x);
        }
        for (; x < w; ++x) {
            ++counts[0][std::abs(row[x] - row[x - 1])];
        }
        count += static_cast<std::uint64_t>(w - 1);
        // Emptied before a count of 32 bits can overflow.
        if (y % 4096 == 4092 || y + 4 >= h) {
            for (auto& c : counts) {
                for (int k = 0; k < 256; ++k) {
                    histogram[k] += c[k];
                }
                c.fill(0);
            }
        }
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
