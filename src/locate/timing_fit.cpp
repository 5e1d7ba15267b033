#include "locate/timing_fit.h"

#include <cmath>
#include <vector>

namespace glyphor {
namespace {

constexpr double kStep = 0.1;
// The finder centres are three points against dozens of timing modules; counted as several
// each, they keep the fit anchored where it is known best.
constexpr int kCentreWeight = 4;

}  // namespace

std::optional<PerspectiveTransform> fitToTimingPatterns(
    const BinaryPixels& bits, const PerspectiveTransform& guess, int side,
    const std::array<PicturePoint, 3>& centres) {
    const double far = side - 3.5;
    std::vector<PicturePoint> from;
    std::vector<PicturePoint> to;
    const PicturePoint centreModules[3] = {{3.5, 3.5}, {far, 3.5}, {3.5, far}};
    for (int k = 0; k < 3; ++k) {
        for (int w = 0; w < kCentreWeight; ++w) {
            from.push_back(centreModules[k]);
            to.push_back(centres[k]);
        }
    }
    int expected = 0;
    int found = 0;
    for (const bool row : {true, false}) {
        // a: along the timing pattern; the pattern's middle across it is where the guess
        // puts it.
        auto at = [&](double a) { return row ? guess.map(a, 6.5) : guess.map(6.5, a); };
        auto dark = [&](double a) {
            const PicturePoint p = at(a);
            return bits.atOrLight(static_cast<int>(std::floor(p.x)),
                                  static_cast<int>(std::floor(p.y))) == 1;
        };
        for (int k = 8; k < side - 8; k += 2) {
            ++expected;
            // Each dark module lies alone between light ones: the middle of its run.
            const double middle = k + 0.5;
            if (!dark(middle)) {
                continue;
            }
            double low = middle;
            double high = middle;
            while (low > k - 0.5 && dark(low - kStep)) {
                low -= kStep;
            }
            while (high < k + 1.5 && dark(high + kStep)) {
                high += kStep;
            }
            if (low <= k - 0.5 || high >= k + 1.5) {
                continue;
            }
            ++found;
            from.push_back(row ? PicturePoint{middle, 6.5} : PicturePoint{6.5, middle});
            to.push_back(at((low + high) / 2));
        }
    }
    PerspectiveTransform refined;
    if (found * 4 < expected * 3 || !refined.fitLeastSquares(from, to)) {
        return std::nullopt;
    }
    return refined;
}

}  // namespace glyphor
