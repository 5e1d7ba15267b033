/*
 * Finds a symbol's bottom-right corner, where no finder stands, by extending the right edge of the
 * top-right finder and the bottom edge of the bottom-left one until they meet. The guess only aims
 * the rays and bounds the answer; the edge points are read from the pixels. A missed edge,
 * near-parallel lines or a distant meeting point gives no corner.
 */
#include "locate/finder_edge_corner.h"

#include <cmath>

namespace glyphor {
namespace {

// The line through a and b met with the line through c and d.
std::optional<PicturePoint> intersect(PicturePoint a, PicturePoint b, PicturePoint c,
                                      PicturePoint d) {
    const double rx = b.x - a.x;
    const double ry = b.y - a.y;
    const double sx = d.x - c.x;
    const double sy = d.y - c.y;
    const double denominator = rx * sy - ry * sx;
    if (std::abs(denominator) < 1e-9) {
        return std::nullopt;
    }
    // t may lie far outside 0 to 1: with edge points at rows 1 and 6 and the corner at row 21, it
    // is 4, so small errors in the points grow.
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / denominator;
    return PicturePoint{a.x + t * rx, a.y + t * ry};
}

}  // namespace

std::optional<PicturePoint> finderEdgeAlong(const BinaryPixels& bits, PicturePoint from,
                                            PicturePoint target) {
    const double dx = target.x - from.x;
    const double dy = target.y - from.y;
    const double length = std::hypot(dx, dy);
    if (length < 1) {
        return std::nullopt;
    }
    const double step = 0.25 / length;
    int changes = 0;
    int colour = 1;
    // Quarter-pixel steps; going to 1.6 still meets an edge that lies up to 60% beyond target.
    for (double t = 0; t <= 1.6; t += step) {
        const double x = from.x + dx * t;
        const double y = from.y + dy * t;
        const int c =
            bits.atOrLight(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
        if (c != colour) {
            colour = c;
            // From the dark centre: into the light ring, into the dark ring, then out of it, which
            // is the outer edge.
            if (++changes == 3) {
                return PicturePoint{x, y};
            }
        }
    }
    return std::nullopt;
}

std::optional<PicturePoint> cornerFromFinderEdges(const BinaryPixels& bits,
                                                  const PerspectiveTransform& guess, int side) {
    const double s = side;
    const PicturePoint topRight = guess.map(s - 3.5, 3.5);
    const PicturePoint bottomLeft = guess.map(3.5, s - 3.5);
    // Two rays to each side, aimed near the ends of the finder's side so that the edge's
    // direction is measured over most of its length.
    const auto r1 = finderEdgeAlong(bits, topRight, guess.map(s, 1));
    const auto r2 = finderEdgeAlong(bits, topRight, guess.map(s, 6));
    const auto b1 = finderEdgeAlong(bits, bottomLeft, guess.map(1, s));
    const auto b2 = finderEdgeAlong(bits, bottomLeft, guess.map(6, s));
    if (!r1 || !r2 || !b1 || !b2) {
        return std::nullopt;
    }
    const auto corner = intersect(*r1, *r2, *b1, *b2);
    if (!corner) {
        return std::nullopt;
    }
    const PicturePoint predicted = guess.map(s, s);
    const PicturePoint origin = guess.map(0, 0);
    const double diagonal = std::hypot(predicted.x - origin.x, predicted.y - origin.y);
    // Seen square on, side 21 has a diagonal of about 29.7 modules, which allows about 7.4 modules
    // of drift.
    if (std::hypot(corner->x - predicted.x, corner->y - predicted.y) > 0.25 * diagonal) {
        return std::nullopt;
    }
    return corner;
}

}  // namespace glyphor
