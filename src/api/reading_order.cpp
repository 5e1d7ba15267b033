/*
 * Turns a list of found symbols into reading order in three passes: drop repeats, sort by vertical
 * centre, then cut that list into rows and sort each by horizontal centre. Extents are computed
 * once and kept in a vector parallel to the kept results. The sorts move only indexes, so each
 * result is moved out once, at the end.
 */
#include "api/reading_order.h"

#include <algorithm>

namespace glyphor {
namespace {

struct Extent {
    double cx, cy, left, top, right, bottom;
};

// The first corner seeds the bounds, so the loop only has to widen them. The divisor 4 makes the
// centre the mean of four corners.
Extent extentOf(const ReadResult& r) {
    Extent e{0, 0, r.corners[0].x, r.corners[0].y, r.corners[0].x, r.corners[0].y};
    for (const Corner& c : r.corners) {
        e.cx += c.x / 4;
        e.cy += c.y / 4;
        e.left = std::min(e.left, c.x);
        e.right = std::max(e.right, c.x);
        e.top = std::min(e.top, c.y);
        e.bottom = std::max(e.bottom, c.y);
    }
    return e;
}

}  // namespace

std::vector<ReadResult> inReadingOrder(std::vector<ReadResult> results) {
    std::vector<Extent> extents;
    std::vector<ReadResult> unique;
    for (ReadResult& r : results) {
        const Extent e = extentOf(r);
        bool seen = false;
        // Only kept results are compared, so extents[k] must go on describing unique[k]: both
        // vectors grow together.
        for (std::size_t k = 0; k < unique.size() && !seen; ++k) {
            const Extent& o = extents[k];
            seen = unique[k].data == r.data && e.cx >= o.left && e.cx <= o.right && e.cy >= o.top &&
                   e.cy <= o.bottom;
        }
        if (!seen) {
            extents.push_back(e);
            unique.push_back(std::move(r));
        }
    }
    std::vector<std::size_t> order(unique.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return extents[a].cy < extents[b].cy; });
    // Rows: each starts with the highest symbol left and takes, in turn, those that share at
    // least half their height with the rows' span so far.
    std::vector<ReadResult> ordered;
    for (std::size_t begin = 0; begin < order.size();) {
        double top = extents[order[begin]].top;
        double bottom = extents[order[begin]].bottom;
        std::size_t end = begin + 1;
        for (; end < order.size(); ++end) {
            const Extent& e = extents[order[end]];
            // With a row spanning 0 to 20, a symbol from 12 to 28 shares 8 of its 16 and joins;
            // the span becomes 0 to 28.
            if (std::min(bottom, e.bottom) - std::max(top, e.top) < (e.bottom - e.top) / 2) {
                break;
            }
            top = std::min(top, e.top);
            bottom = std::max(bottom, e.bottom);
        }
        // Sorts this row's slice only; equal centres keep their vertical order.
        std::stable_sort(
            order.begin() + static_cast<std::ptrdiff_t>(begin),
            order.begin() + static_cast<std::ptrdiff_t>(end),
            [&](std::size_t a, std::size_t b) { return extents[a].cx < extents[b].cx; });
        for (std::size_t k = begin; k < end; ++k) {
            ordered.push_back(std::move(unique[order[k]]));
        }
        begin = end;
    }
    return ordered;
}

}  // namespace glyphor
