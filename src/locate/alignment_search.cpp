#include "locate/alignment_search.h"

#include <algorithm>
#include <cmath>

namespace glyphor {
namespace {

// A run through the pattern's centre at any turn: one module, up to a diagonal's length.
bool moduleRun(double run, double m) {
    return run >= 0.4 * m - 0.5 && run <= 1.8 * m + 0.5;
}

// Light, dark, light along (dx, dy) through pixel (x, y), each about a module, with dark
// beyond both light runs. Gives the centre run's middle (in steps from the start).
bool crossAlignment(const BinaryPixels& bits, int x, int y, int dx, int dy, double m,
                    double& centreOffset) {
    if (!bits.contains(x, y) || bits.at(x, y) != 1) {
        return false;
    }
    const int limit = static_cast<int>(2 * m) + 2;
    int centre[2] = {0, 0};
    for (int way = 0; way < 2; ++way) {
        const int sx = way == 0 ? -dx : dx;
        const int sy = way == 0 ? -dy : dy;
        int px = x + (way == 0 ? 0 : sx);
        int py = y + (way == 0 ? 0 : sy);
        int dark = 0;
        while (bits.contains(px, py) && bits.at(px, py) == 1 && dark <= limit) {
            ++dark;
            px += sx;
            py += sy;
        }
        int light = 0;
        while (bits.contains(px, py) && bits.at(px, py) == 0 && light <= limit) {
            ++light;
            px += sx;
            py += sy;
        }
        if (!bits.contains(px, py) || bits.at(px, py) != 1 || !moduleRun(light, m)) {
            return false;
        }
        centre[way] = dark;
    }
    if (!moduleRun(centre[0] + centre[1], m)) {
        return false;
    }
    centreOffset = (centre[1] + 1 - (centre[0] - 1)) / 2.0;
    return true;
}

// How many of the pattern's 25 modules around centre are as they should be.
int fittingModules(const BinaryPixels& bits, PicturePoint centre, const ModuleSteps& steps) {
    int fitting = 0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            const double x = centre.x + i * steps.along.x + j * steps.down.x;
            const double y = centre.y + i * steps.along.y + j * steps.down.y;
            const int expected = std::max(std::abs(i), std::abs(j)) == 1 ? 0 : 1;
            fitting += bits.atOrLight(static_cast<int>(std::floor(x)),
                                      static_cast<int>(std::floor(y))) == expected;
        }
    }
    return fitting;
}

}  // namespace

std::optional<PicturePoint> findAlignmentPattern(const BinaryPixels& bits, PicturePoint predicted,
                                                 const ModuleSteps& steps, double radius) {
    const double moduleSize =
        (std::hypot(steps.along.x, steps.along.y) + std::hypot(steps.down.x, steps.down.y)) / 2;
    int bestFitting = 0;
    const int x0 = std::max(0, static_cast<int>(predicted.x - radius));
    const int x1 = std::min(bits.width() - 1, static_cast<int>(predicted.x + radius));
    const int y0 = std::max(0, static_cast<int>(predicted.y - radius));
    const int y1 = std::min(bits.height() - 1, static_cast<int>(predicted.y + radius));
    std::optional<PicturePoint> best;
    double bestDistance = 0;
    for (int y = y0; y <= y1; ++y) {
        const std::uint8_t* row = bits.row(y);
        for (int x = x0; x <= x1; ++x) {
            // Only the first dark pixel after light starts a centre run.
            if (row[x] != 1 || x == 0 || row[x - 1] != 0) {
                continue;
            }
            double offset = 0;
            if (!crossAlignment(bits, x, y, 1, 0, moduleSize, offset)) {
                continue;
            }
            const int cx = static_cast<int>(x + offset);
            double vertical = 0;
            if (!crossAlignment(bits, cx, y, 0, 1, moduleSize, vertical)) {
                continue;
            }
            const int cy = static_cast<int>(y + vertical);
            double horizontal = 0;
            if (!crossAlignment(bits, cx, cy, 1, 0, moduleSize, horizontal)) {
                continue;
            }
            const PicturePoint centre{cx + horizontal, y + vertical};
            const double d = (centre.x - predicted.x) * (centre.x - predicted.x) +
                             (centre.y - predicted.y) * (centre.y - predicted.y);
            if (d > radius * radius) {
                continue;
            }
            const int fitting = fittingModules(bits, centre, steps);
            if (fitting >= 23 &&
                (fitting > bestFitting || (fitting == bestFitting && d < bestDistance))) {
                best = centre;
                bestDistance = d;
                bestFitting = fitting;
            }
        }
    }
    return best;
}

}  // namespace glyphor
