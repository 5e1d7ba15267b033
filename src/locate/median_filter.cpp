#include "locate/median_filter.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glyphor {
namespace {

// The loops work in runs of a fixed length, which compilers turn into vector code even where
// they vectorise only loops of a known trip count.
constexpr int kRun = 16;

inline std::uint8_t low(std::uint8_t a, std::uint8_t b) {
    return a < b ? a : b;
}
inline std::uint8_t high(std::uint8_t a, std::uint8_t b) {
    return a > b ? a : b;
}

// Each column's three levels, sorted.
void sortColumns(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                 const std::uint8_t* __restrict c, std::uint8_t* __restrict lo,
                 std::uint8_t* __restrict mid, std::uint8_t* __restrict hi, int from, int to) {
    for (int x = from; x < to; ++x) {
        const std::uint8_t l = low(a[x], b[x]);
        const std::uint8_t u = high(a[x], b[x]);
        lo[x] = low(l, c[x]);
        hi[x] = high(u, c[x]);
        mid[x] = high(l, low(u, c[x]));
    }
}

// The median of the three columns around each, from their sorted levels (shifted by one).
void medianOfColumns(const std::uint8_t* __restrict lo, const std::uint8_t* __restrict mid,
                     const std::uint8_t* __restrict hi, std::uint8_t* __restrict out, int from,
                     int to);

#ifdef __SSE2__
static_assert(kRun == 16, "the vector code works on sixteen levels");
// Sixteen columns at once: GCC leaves the scalar loop unvectorised at -O2, and the filter is a
// large part of a noisy picture's search.
void medianOfSixteen(const std::uint8_t* lo, const std::uint8_t* mid, const std::uint8_t* hi,
                     std::uint8_t* out) {
    auto load = [](const std::uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i maxLo = _mm_max_epu8(_mm_max_epu8(load(lo), load(lo + 1)), load(lo + 2));
    const __m128i minHi = _mm_min_epu8(_mm_min_epu8(load(hi), load(hi + 1)), load(hi + 2));
    const __m128i m0 = load(mid);
    const __m128i m1 = load(mid + 1);
    const __m128i m2 = load(mid + 2);
    const __m128i medMid =
        _mm_max_epu8(_mm_min_epu8(m0, m1), _mm_min_epu8(_mm_max_epu8(m0, m1), m2));
    const __m128i p = _mm_min_epu8(maxLo, medMid);
    const __m128i q = _mm_max_epu8(maxLo, medMid);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_max_epu8(p, _mm_min_epu8(q, minHi)));
}
#endif

void medianOfColumns(const std::uint8_t* __restrict lo, const std::uint8_t* __restrict mid,
                     const std::uint8_t* __restrict hi, std::uint8_t* __restrict out, int from,
                     int to) {
    for (int x = from; x < to; ++x) {
        const std::uint8_t maxLo = high(high(lo[x], lo[x + 1]), lo[x + 2]);
        const std::uint8_t minHi = low(low(hi[x], hi[x + 1]), hi[x + 2]);
        const std::uint8_t m0 = mid[x];
        const std::uint8_t m1 = mid[x + 1];
        const std::uint8_t m2 = mid[x + 2];
        const std::uint8_t medMid = high(low(m0, m1), low(high(m0, m1), m2));
        const std::uint8_t p = low(maxLo, medMid);
        const std::uint8_t q = high(maxLo, medMid);
        out[x] = high(p, low(q, minHi));
    }
}

}  // namespace

GreyImage medianFiltered(const GreyImage& image, std::vector<std::uint8_t>&& storage) {
    const int w = image.width();
    const int h = image.height();
    GreyImage out(w, h, std::move(storage));
    // Each column's three levels sorted once serve the three windows that hold them: the
    // median of nine is the median of the largest low, the middle middle and the smallest
    // high of the three columns.
    std::vector<std::uint8_t> lo(w + 2), mid(w + 2), hi(w + 2);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* a = image.row(std::max(y - 1, 0));
        const std::uint8_t* b = image.row(y);
        const std::uint8_t* c = image.row(std::min(y + 1, h - 1));
        int x = 0;
        for (; x + kRun <= w; x += kRun) {
            sortColumns(a + x, b + x, c + x, lo.data() + 1 + x, mid.data() + 1 + x,
                        hi.data() + 1 + x, 0, kRun);
        }
        sortColumns(a, b, c, lo.data() + 1, mid.data() + 1, hi.data() + 1, x, w);
        lo[0] = lo[1];
        mid[0] = mid[1];
        hi[0] = hi[1];
        lo[w + 1] = lo[w];
        mid[w + 1] = mid[w];
        hi[w + 1] = hi[w];
        std::uint8_t* o = out.row(y);
        x = 0;
        for (; x + kRun <= w; x += kRun) {
#ifdef __SSE2__
            medianOfSixteen(lo.data() + x, mid.data() + x, hi.data() + x, o + x);
#else
            medianOfColumns(lo.data() + x, mid.data() + x, hi.data() + x, o + x, 0, kRun);
#endif
        }
        medianOfColumns(lo.data(), mid.data(), hi.data(), o, x, w);
    }
    return out;
}

}  // namespace glyphor
