/*
 * Measures a symbol from its three finders and samples it on a grid laid square to the picture.
 * locate first turns away finders that are out of line, then has outerEdge walk the binary pixels
 * from the finder centres and refine each stop with the grey ones. Those edges give the bounds and
 * module size, and from them a version estimate. Each candidate version must pass the pattern
 * checks before its modules are sampled and offered to accept, whose approval ends the search.
 */
#include "locate/upright_locator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "locate/function_pattern_check.h"
#include "locate/grid_sampler.h"
#include "locate/perspective_transform.h"
#include "symbology/symbol_information.h"

namespace glyphor {

double UprightLocator::outerEdge(PicturePoint centre, int dx, int dy, double moduleSize) const {
    int x = static_cast<int>(centre.x);
    int y = static_cast<int>(centre.y);
    const int limit = static_cast<int>(6 * moduleSize) + 4;
    int steps = 0;
    // The runs are dark, light, dark. Only the last may end at the picture's border, since a
    // symbol can touch it; leaving earlier means the rings are incomplete.
    for (int run = 0; run < 3; ++run) {
        const int want = run == 1 ? 0 : 1;
        while (bits_.contains(x, y) && bits_.at(x, y) == want) {
            x += dx;
            y += dy;
            // The count spans all three runs. The outer edge is expected 3.5 modules out, so at 2
            // pixels a module it lies near step 7 and the walk gives up past 16.
            if (++steps > limit) {
                return -1;
            }
        }
        if (!bits_.contains(x, y) && run < 2) {
            return -1;
        }
    }
    // (x, y) is the first pixel past the edge, so the edge lies on its near side, moved by
    // how dark the two pixels either side of it are between the centre's level and the
    // ground's (a scale of 1.5 pixels per module leaves half-covered pixels there).
    const int ix = x - dx;
    const int iy = y - dy;
    const double dark = grey_.at(static_cast<int>(centre.x), static_cast<int>(centre.y));
    // The ground's level is taken one pixel further out when that is light, because the pixel at
    // (x, y) may itself be partly covered.
    const int gx = x + dx;
    const int gy = y + dy;
    const double light = bits_.contains(gx, gy) && bits_.at(gx, gy) == 0
                             ? grey_.at(gx, gy)
                             : (bits_.contains(x, y) ? grey_.at(x, y) : 255.0);
    double shift = 0;
    // Too little contrast would make the division meaningless, so the edge then stays on the pixel
    // boundary, as it does at the picture's border.
    if (light - dark > 8 && bits_.contains(x, y)) {
        auto coverage = [&](int px, int py) {
            return std::clamp((light - grey_.at(px, py)) / (light - dark), 0.0, 1.0);
        };
        // With the inner pixel fully dark and the outer 0.4 covered, shift is 0.4: going right
        // with x = 10 the edge is 10.4, going left with x = 4 it is 4.6.
        shift = coverage(ix, iy) - 1 + coverage(x, y);
    }
    if (dx != 0) {
        return dx > 0 ? x + shift : x + 1 - shift;
    }
    return dy > 0 ? y + shift : y + 1 - shift;
}

bool UprightLocator::locate(const FinderCandidate& topLeft, const FinderCandidate& topRight,
                            const FinderCandidate& bottomLeft, const SymbolAcceptor& accept) const {
    const double m = (topLeft.moduleSize + topRight.moduleSize + bottomLeft.moduleSize) / 3;
    // At version 1's finder distance of 14 modules, 1.5 modules allow a tilt of about 6 degrees,
    // and less in larger symbols.
    if (std::abs(topRight.centre.y - topLeft.centre.y) > 1.5 * m ||
        std::abs(bottomLeft.centre.x - topLeft.centre.x) > 1.5 * m ||
        topRight.centre.x <= topLeft.centre.x || bottomLeft.centre.y <= topLeft.centre.y) {
        return false;
    }
    const double left = outerEdge(topLeft.centre, -1, 0, m);
    const double top = outerEdge(topLeft.centre, 0, -1, m);
    const double right = outerEdge(topRight.centre, 1, 0, m);
    const double bottom = outerEdge(bottomLeft.centre, 0, 1, m);
    const double tlRight = outerEdge(topLeft.centre, 1, 0, m);
    const double tlBottom = outerEdge(topLeft.centre, 0, 1, m);
    const double trLeft = outerEdge(topRight.centre, -1, 0, m);
    const double blTop = outerEdge(bottomLeft.centre, 0, -1, m);
    // Zero is a valid edge, at the picture's border; only a failed walk gives a negative one.
    if (left < 0 || top < 0 || right < 0 || bottom < 0 || tlRight < 0 || tlBottom < 0 ||
        trLeft < 0 || blTop < 0) {
        return false;
    }
    const double width = right - left;
    const double height = bottom - top;
    // Four finder widths of seven modules each.
    const double module =
        ((tlRight - left) + (tlBottom - top) + (right - trLeft) + (bottom - blTop)) / 28;
    if (module <= 0 || width <= 0 || height <= 0) {
        return false;
    }
    const double side = (width + height) / 2 / module;
    // Sides grow by four modules a version: 58 pixels at a measured 2.1 give 27.6 modules, then
    // 2.65, rounded to version 3.
    const int estimated = std::clamp(static_cast<int>(std::lround((side - 17) / 4)), 1, 40);
    std::vector<int> versions{estimated};
    for (int d : {1, -1, 2, -2}) {
        if (estimated + d >= 1 && estimated + d <= 40) {
            versions.push_back(estimated + d);
        }
    }
    // Shared by all candidates, so a version reached through the version information is not
    // sampled again when its own turn comes.
    std::vector<int> tried;
    SampledSymbol symbol;
    for (std::size_t next = 0; next < versions.size(); ++next) {
        int version = versions[next];
        // The second pass exists only for a version that the symbol's own version information
        // names.
        for (int pass = 0; pass < 2; ++pass) {
            if (std::find(tried.begin(), tried.end(), version) != tried.end()) {
                break;
            }
            tried.push_back(version);
            const int n = versionSide(version);
            PerspectiveTransform grid;
            grid.fitAffine(
                {PicturePoint{0, 0}, PicturePoint{double(n), 0}, PicturePoint{0, double(n)}},
                {PicturePoint{left, top}, PicturePoint{right, top}, PicturePoint{left, bottom}});
            symbol.version = version;
            symbol.side = n;
            symbol.width = symbol.height = n;
            // The tests run left to right and stop at the first failure, leaving the full sampling
            // for grids that passed the others.
            const int format = formatDistanceThrough(bits_, grid, n, symbol.modules);
            if (format > 3 || !timingAlternatesThrough(bits_, grid, n, format) ||
                hopelessGrid(functionPatternFit(bits_, grid, version, n)) ||
                !sampleGrid(bits_, grid, n, std::min(width, height) / n, symbol.modules)) {
                break;
            }
            symbol.corners = {PicturePoint{left, top}, PicturePoint{right, top},
                              PicturePoint{right, bottom}, PicturePoint{left, bottom}};
            // Smaller versions carry no version information; a read version of 0 leaves the
            // measured one standing.
            if (version >= 7) {
                const VersionFit read = readVersionInformation(symbol.modules, n);
                if (read.version != 0 && read.version != version) {
                    // The version information outranks the measured size.
                    version = read.version;
                    continue;
                }
            }
            if (offerOriented(symbol, accept)) {
                return true;
            }
            break;
        }
    }
    return false;
}

}  // namespace glyphor
