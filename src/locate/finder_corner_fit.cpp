#include "locate/finder_corner_fit.h"

#include <cmath>
#include <vector>

#include "locate/micro_locator.h"

namespace glyphor {

std::optional<FinderCornerPoints> finderCornerPoints(const BinaryPixels& bits,
                                                     const std::array<FinderCandidate, 3>& finders,
                                                     const PerspectiveTransform& guess, int side) {
    const double s = side;
    // Each finder's centre in module coordinates.
    const PicturePoint middles[3] = {{3.5, 3.5}, {s - 3.5, 3.5}, {3.5, s - 3.5}};
    FinderCornerPoints points;
    for (int f = 0; f < 3; ++f) {
        const auto found = finderCorners(bits, finders[f]);
        if (!found) {
            return std::nullopt;
        }
        // Which corner each is, from its direction in the guess's module steps there: a
        // strong tilt moves the corners far from where the guess puts them, but not round
        // the centre.
        const PicturePoint m = middles[f];
        const PicturePoint at = guess.map(m.x, m.y);
        const PicturePoint right = guess.map(m.x + 1, m.y);
        const PicturePoint below = guess.map(m.x, m.y + 1);
        const double ax = right.x - at.x;
        const double ay = right.y - at.y;
        const double bx = below.x - at.x;
        const double by = below.y - at.y;
        const double det = ax * by - ay * bx;
        if (std::abs(det) < 1e-9) {
            return std::nullopt;
        }
        bool taken[4] = {false, false, false, false};
        for (const PicturePoint& c : *found) {
            const double dx = c.x - finders[f].centre.x;
            const double dy = c.y - finders[f].centre.y;
            const double du = (dx * by - dy * bx) / det;
            const double dv = (ax * dy - ay * dx) / det;
            // Round the finder as the symbol is read: top-left, top-right, bottom-right,
            // bottom-left.
            const int k = dv < 0 ? (du < 0 ? 0 : 1) : (du < 0 ? 3 : 2);
            if (taken[k]) {
                return std::nullopt;
            }
            taken[k] = true;
            const double ou = k == 1 || k == 2 ? 3.5 : -3.5;
            const double ov = k >= 2 ? 3.5 : -3.5;
            points.modules[f * 4 + k] = {m.x + ou, m.y + ov};
            points.pixels[f * 4 + k] = c;
        }
    }
    return points;
}

std::optional<PerspectiveTransform> fitToFinderCorners(const FinderCornerPoints& corners) {
    PerspectiveTransform t;
    if (!t.fitLeastSquares(
            std::vector<PicturePoint>(corners.modules.begin(), corners.modules.end()),
            std::vector<PicturePoint>(corners.pixels.begin(), corners.pixels.end()))) {
        return std::nullopt;
    }
    return t;
}

}  // namespace glyphor
