/*
 * Looks for small symbols lying inside the area of symbols already read. A finder counts as nested
 * when its centre is inside the outer symbol and its modules are clearly smaller, and three such
 * finders are needed before anything is done. findersBeside only reports on one binarisation,
 * while searchNestedSymbols cuts out the rectangle round the nested finders and runs the symbol
 * search on that part. Results pass through a wrapper that moves corners into the picture's
 * coordinates and turns away symbols already read.
 */
#include "locate/nested_search.h"

#include <algorithm>
#include <cmath>

#include "locate/finder_candidate_search.h"
#include "locate/symbol_search.h"

namespace glyphor {
namespace {

// A finder of modules this much smaller than a symbol's cannot be one of its own patterns,
// nor made of its modules.
constexpr double kNestedSizeRatio = 0.6;
// Round the nested finders' centres the search takes this many of their modules: the
// symbol's edge lies 3.5 beyond them, and its quiet zone beyond that.
constexpr double kMarginModules = 8;

bool nestedIn(const ReadSymbolArea& symbol, const FinderCandidate& c) {
    return c.moduleSize < kNestedSizeRatio * symbol.moduleSize &&
           insideQuadrilateral(symbol.corners, c.centre);
}

}  // namespace

double moduleSizeWithin(const std::array<PicturePoint, 4>& corners, int width, int height) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    auto edge = [&](int a, int b) {
        return std::hypot(corners[b].x - corners[a].x, corners[b].y - corners[a].y);
    };
    // Each bracketed sum holds two opposite edges, so the four module sizes are averaged: with
    // every edge 210 long and 21 modules a side, (420 / 21 + 420 / 21) / 4 = 10.
    return ((edge(0, 1) + edge(3, 2)) / width + (edge(0, 3) + edge(1, 2)) / height) / 4;
}

FindersBeside findersBeside(const BinaryPixels& bits, const ReadSymbolArea& symbol) {
    FindersBeside beside;
    int nested = 0;
    for (const std::vector<FinderCandidate>& polarity :
         findFinderCandidatesOfBoth(bits, kQrSearchCandidates)) {
        for (const FinderCandidate& c : polarity) {
            if (!insideQuadrilateral(symbol.corners, c.centre)) {
                beside.outside = true;
            } else if (nestedIn(symbol, c)) {
                ++nested;
            }
        }
    }
    // A QR Code has three finders; the count is pooled over both polarities.
    beside.nested = nested >= 3;
    return beside;
}

int searchNestedSymbols(PictureScans& scans, const std::vector<ReadSymbolArea>& read,
                        const SymbolAcceptor& accept) {
    const GreyImage& grey = scans.grey();
    if (grey.width() == 0 || grey.height() == 0 || read.empty()) {
        return 0;
    }
    const BinaryPixels& bits = scans.binary(SharedBinarisation::Neighbourhood);
    const auto candidates =
        scans.candidates(SharedBinarisation::Neighbourhood, bits, kQrSearchCandidatesEvery);
    const std::ptrdiff_t stride = grey.height() > 1 ? grey.row(1) - grey.row(0) : grey.width();
    int taken = 0;
    for (const ReadSymbolArea& outer : read) {
        int count = 0;
        double x0 = grey.width();
        double y0 = grey.height();
        double x1 = 0;
        double y1 = 0;
        for (const std::vector<FinderCandidate>& polarity : candidates) {
            for (const FinderCandidate& c : polarity) {
                if (!nestedIn(outer, c)) {
                    continue;
                }
                ++count;
                // With modules of 4 pixels the box reaches 8 * 4 + 2 = 34 pixels from the centre.
                const double margin = kMarginModules * c.moduleSize + 2;
                x0 = std::min(x0, c.centre.x - margin);
                y0 = std::min(y0, c.centre.y - margin);
                x1 = std::max(x1, c.centre.x + margin);
                y1 = std::max(y1, c.centre.y + margin);
            }
        }
        if (count < 3) {
            continue;
        }
        // The limits keep the part inside the picture and at least one pixel wide and high.
        const int left = std::clamp(static_cast<int>(std::floor(x0)), 0, grey.width() - 1);
        const int top = std::clamp(static_cast<int>(std::floor(y0)), 0, grey.height() - 1);
        const int right = std::clamp(static_cast<int>(std::ceil(x1)), left + 1, grey.width());
        const int bottom = std::clamp(static_cast<int>(std::ceil(y1)), top + 1, grey.height());
        const GreyImage part =
            GreyImage::over(grey.row(top) + left, right - left, bottom - top, stride);
        // What the part shows of a symbol read (the outer one's modules) is not a new one.
        const SymbolAcceptor shifted = [&](SampledSymbol& symbol) {
            // The symbols in read have their corners in the picture's coordinates, and accept gets
            // them so too.
            for (PicturePoint& p : symbol.corners) {
                p.x += left;
                p.y += top;
            }
            const double size = moduleSizeWithin(symbol.corners, symbol.width, symbol.height);
            const PicturePoint centre = centreOf(symbol.corners);
            const bool known = std::any_of(read.begin(), read.end(), [&](const ReadSymbolArea& r) {
                return insideQuadrilateral(r.corners, centre) &&
                       size >= kNestedSizeRatio * r.moduleSize;
            });
            const bool took = !known && accept(symbol);
            // Moved back because a refused symbol may be offered again mirrored, with the same
            // corners reordered; otherwise the offset would be added twice.
            for (PicturePoint& p : symbol.corners) {
                p.x -= left;
                p.y -= top;
            }
            return took;
        };
        taken += searchSymbols(part, shifted, true);
    }
    return taken;
}

}  // namespace glyphor
