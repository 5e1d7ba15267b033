#include "locate/finder_corner_fit.h"

#include <cmath>
#include <vector>

#include "locate/micro_locator.h"

namespace glyphor {

std::optional<FinderCornerPoints> finderCornerPoints(const BinaryPixels& bits,
                                                     const std::array<FinderCandidate, 3>& finders,
                                                     const PerspectiveTransform& guess, int side) {
    const double s = side;
    // Each finder's top-left corner in module coordinates.
    const PicturePoint origins[3] = {{0, 0}, {s - 7, 0}, {0, s - 7}};
    FinderCornerPoints points;
    for (int f = 0; f < 3; ++f) {
        const auto found = finderCorners(bits, finders[f]);
        if (!found) {
            return std::nullopt;
        }
        const double reach = 2 * finders[f].moduleSize;
        const PicturePoint offsets[4] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}};
        for (int k = 0; k < 4; ++k) {
            const PicturePoint module{origins[f].x + offsets[k].x, origins[f].y + offsets[k].y};
            const PicturePoint aim = guess.map(module.x, module.y);
            // The found corner nearest where the guess puts this one.
            const PicturePoint* nearest = nullptr;
            double best = reach;
            for (const PicturePoint& c : *found) {
                const double d = std::hypot(c.x - aim.x, c.y - aim.y);
                if (d < best) {
                    best = d;
                    nearest = &c;
                }
            }
            if (!nearest) {
                return std::nullopt;
            }
            points.modules[f * 4 + k] = module;
            points.pixels[f * 4 + k] = *nearest;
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
