#include "decoder/geometry.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace glyphor {

int pixelLength(int dx, int dy) {
    // Wider than 32 bits only so that huge differences cannot overflow; below that the
    // result is the same as with 32-bit squares.
    const std::int64_t ax = std::llabs(dx);
    const std::int64_t ay = std::llabs(dy);
    return static_cast<int>(std::sqrt(static_cast<double>(ax * ax + ay * ay)));
}

bool Line::isAdjacent(const Line& a, const Line& b) {
    return std::abs(a.x1 - b.x1) < 2 && std::abs(a.y1 - b.y1) < 2 && std::abs(a.x2 - b.x2) < 2 &&
           std::abs(a.y2 - b.y2) < 2;
}

bool Line::crosses(const Line& a, const Line& b) {
    if (a.isRowLine() && b.isColumnLine()) {
        return b.y1 < a.y1 && a.y1 < b.y2 && a.x1 < b.x1 && b.x1 < a.x2;
    }
    if (a.isColumnLine() && b.isRowLine()) {
        return b.x1 < a.x1 && a.x1 < b.x2 && a.y1 < b.y1 && b.y1 < a.y2;
    }
    return false;
}

Line Line::longestOf(const Line& a, const Line& b, const Line& c) {
    Line best;
    int bestLength = 0;
    for (const Line* l : {&a, &b, &c}) {
        const int len = l->length();
        if (len > bestLength) {
            best = *l;
            bestLength = len;
        }
    }
    return best;
}

Point Axis::locate(int moduleX, int moduleY) const {
    // 64-bit products: the same results as 32-bit ones wherever those do not overflow.
    const std::int64_t px = (std::int64_t{moduleX} * pitch) >> fractionBits;
    const std::int64_t py = (std::int64_t{moduleY} * pitch) >> fractionBits;
    const std::int64_t dx = (cosine * px - sine * py) >> fractionBits;
    const std::int64_t dy = (sine * px + cosine * py) >> fractionBits;
    return {static_cast<int>(anchor.x + dx), static_cast<int>(anchor.y + dy)};
}

}  // namespace glyphor
