#include "locate/median_filter.h"

#include <algorithm>
#include <vector>

namespace glyphor {

GreyImage medianFiltered(const GreyImage& image) {
    const int w = image.width();
    const int h = image.height();
    GreyImage out(w, h);
    // Each column's three levels sorted once serve the three windows that hold them: the
    // median of nine is the median of the largest low, the middle middle and the smallest
    // high of the three columns.
    std::vector<std::uint8_t> lo(w + 2), mid(w + 2), hi(w + 2);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* a = image.row(std::max(y - 1, 0));
        const std::uint8_t* b = image.row(y);
        const std::uint8_t* c = image.row(std::min(y + 1, h - 1));
        for (int x = 0; x < w; ++x) {
            const std::uint8_t l = std::min(a[x], b[x]);
            const std::uint8_t u = std::max(a[x], b[x]);
            lo[x + 1] = std::min(l, c[x]);
            hi[x + 1] = std::max(u, c[x]);
            mid[x + 1] = std::max(l, std::min(u, c[x]));
        }
        lo[0] = lo[1];
        mid[0] = mid[1];
        hi[0] = hi[1];
        lo[w + 1] = lo[w];
        mid[w + 1] = mid[w];
        hi[w + 1] = hi[w];
        std::uint8_t* o = out.writableRow(y);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t maxLo = std::max(std::max(lo[x], lo[x + 1]), lo[x + 2]);
            const std::uint8_t minHi = std::min(std::min(hi[x], hi[x + 1]), hi[x + 2]);
            const std::uint8_t m0 = mid[x];
            const std::uint8_t m1 = mid[x + 1];
            const std::uint8_t m2 = mid[x + 2];
            const std::uint8_t medMid = std::max(std::min(m0, m1), std::min(std::max(m0, m1), m2));
            const std::uint8_t p = std::min(maxLo, medMid);
            const std::uint8_t q = std::max(maxLo, medMid);
            o[x] = std::max(p, std::min(q, minHi));
        }
    }
    return out;
}

}  // namespace glyphor
