#include "locate/alignment_search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace glyphor {
namespace {

// A run through the pattern's centre at any turn: one module, up to a diagonal's length.
bool moduleRun(double run, double m) {
    return run >= 0.4 * m - 0.5 && run <= 1.8 * m + 0.5;
}

// Light, dark, light along the row through pixel (x, y), or down its column, each about a
// module, with dark beyond both light runs. Gives the centre run's middle (in
// steps from the start). The pixels are walked by pointer, each way only as far as the
// picture reaches.
bool crossAlignment(const BinaryPixels& bits, int x, int y, bool down, double m,
                    double& centreOffset) {
    if (!bits.contains(x, y) || bits.at(x, y) != 1) {
        return false;
    }
    const int limit = static_cast<int>(2 * m) + 2;
    const std::ptrdiff_t stride = down ? bits.width() : 1;
    const std::uint8_t* start = bits.row(y) + x;
    int centre[2] = {0, 0};
    for (int way = 0; way < 2; ++way) {
        const std::ptrdiff_t step = way == 0 ? -stride : stride;
        // Pixels from the start on, the start included, before the edge of the picture.
        const int room =
            down ? (way == 0 ? y + 1 : bits.height() - y) : (way == 0 ? x + 1 : bits.width() - x);
        int k = way == 0 ? 0 : 1;
        auto pixel = [&] { return start[k * step]; };
        int dark = 0;
        while (k < room && pixel() == 1 && dark <= limit) {
            ++dark;
            ++k;
        }
        int light = 0;
        while (k < room && pixel() == 0 && light <= limit) {
            ++light;
            ++k;
        }
        if (k >= room || pixel() != 1 || !moduleRun(light, m)) {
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
            // Eight pixels at once where none is dark after light (low bits of each byte).
            if (x >= 1 && x + 8 <= x1 + 1) {
                std::uint64_t here;
                std::uint64_t before;
                std::memcpy(&here, row + x, 8);
                std::memcpy(&before, row + x - 1, 8);
                if ((here & ~before & 0x0101010101010101ULL) == 0) {
                    x += 7;
                    continue;
                }
            }
            // Only the first dark pixel after light starts a centre run.
            if (row[x] != 1 || x == 0 || row[x - 1] != 0) {
                continue;
            }
            double offset = 0;
            if (!crossAlignment(bits, x, y, false, moduleSize, offset)) {
                continue;
            }
            const int cx = static_cast<int>(x + offset);
            double vertical = 0;
            if (!crossAlignment(bits, cx, y, true, moduleSize, vertical)) {
                continue;
            }
            const int cy = static_cast<int>(y + vertical);
            double horizontal = 0;
            if (!crossAlignment(bits, cx, cy, false, moduleSize, horizontal)) {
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
