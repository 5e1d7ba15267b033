#include "locate/rmqr_locator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "locate/grid_sampler.h"
#include "locate/micro_locator.h"
#include "symbology/rmqr_layout.h"
#include "symbology/rmqr_tables.h"

namespace glyphor {
namespace {

// Values of the expected function patterns; 0 where a module holds data.
constexpr std::uint8_t kLight = 1;
constexpr std::uint8_t kDark = 2;
constexpr std::uint8_t kFormat = 3;

// The top row from the finder's separator to before the first alignment pattern of any width.
constexpr int kTopFirst = 7;
constexpr int kTopLast = 17;
constexpr int kTopNear = 12;
constexpr int kMaxTopMismatches = 2;
// Of the ten modules above the top row beyond the finder's separator: the symbols that read
// show at most one dark, a QR Code symbol's data about half.
constexpr int kMaxDarkAboveTop = 3;
// Pixels a module below which the finder's binarised edges may be a quarter module off.
constexpr double kSmallModule = 2.5;
// Far below the finder perspective bends the left edge away from its map; the fit along the
// edges and the function patterns decide between heights that come near.
constexpr int kMaxHeightMismatches = 10;

constexpr std::array<int, 6> kHeights = {7, 9, 11, 13, 15, 17};
// The first fit along the edges reaches this far, and each next one twice as far. Out to a
// fit's reach, beyond the top row and the finder, a symbol of the size has at most about a
// quarter of the function modules wrong through it (fewer, once the fit has settled a tall
// symbol's bottom edge). Another symbology's finder, whose one timing row passed for the top
// row, has a third to a half of them wrong: it is not followed further.
constexpr int kFirstReach = 20;
constexpr double kMaxNearMismatchShare = 0.4;

ModuleMatrix expectedPatterns(int size) {
    ModuleMatrix m{};
    placeRmqrFunctionPatterns(size, m, kLight, kDark);
    const RmqrSize& s = rmqrSizes[size];
    for (int k = 0; k < kRmqrFormatBits; ++k) {
        for (int copy = 0; copy < 2; ++copy) {
            const RmqrModule at = rmqrFormatModule(s.width, s.height, k, copy);
            m[moduleIndex(at.x, at.y)] = kFormat;
        }
    }
    return m;
}

// The map of the finder: modules (0, 0), (7, 0), (7, 7), (0, 7) to its corners, as an affine
// map nearest all four, which holds better than a projective one carried far beyond them.
bool finderMap(const std::array<PicturePoint, 4>& p, PerspectiveTransform& map) {
    const PicturePoint across{((p[1].x - p[0].x) + (p[2].x - p[3].x)) / 14,
                              ((p[1].y - p[0].y) + (p[2].y - p[3].y)) / 14};
    const PicturePoint down{((p[3].x - p[0].x) + (p[2].x - p[1].x)) / 14,
                            ((p[3].y - p[0].y) + (p[2].y - p[1].y)) / 14};
    const PicturePoint mean{(p[0].x + p[1].x + p[2].x + p[3].x) / 4,
                            (p[0].y + p[1].y + p[2].y + p[3].y) / 4};
    const PicturePoint origin{mean.x - 3.5 * (across.x + down.x),
                              mean.y - 3.5 * (across.y + down.y)};
    return map.fitAffine({PicturePoint{0, 0}, PicturePoint{1, 0}, PicturePoint{0, 1}},
                         {origin, PicturePoint{origin.x + across.x, origin.y + across.y},
                          PicturePoint{origin.x + down.x, origin.y + down.y}});
}

// Whether two sizes of one height have the same function patterns out to the first fit's reach
// and, on the top and bottom rows, the module after it (which tells whether the last one there
// is isolated).
bool agreeNear(const ModuleMatrix& a, const ModuleMatrix& b, int height) {
    for (int x = 0; x <= kFirstReach; ++x) {
        for (int y = 0; y < height; ++y) {
            if ((x < kFirstReach || y == 0 || y == height - 1) &&
                a[moduleIndex(x, y)] != b[moduleIndex(x, y)]) {
                return false;
            }
        }
    }
    return true;
}

// Every size's, made once: each finder candidate looks at several sizes in eight turns.
const ModuleMatrix& patternsOf(int size) {
    static const std::vector<ModuleMatrix> all = [] {
        std::vector<ModuleMatrix> v(kRmqrSizeCount);
        for (int k = 0; k < kRmqrSizeCount; ++k) {
            v[k] = expectedPatterns(k);
        }
        return v;
    }();
    return all[size];
}

}  // namespace

int RmqrLocator::colourAt(const PerspectiveTransform& map, double u, double v) const {
    const PicturePoint p = map.map(u, v);
    return bits_.atOrLight(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

int RmqrLocator::functionMismatches(const PerspectiveTransform& map, int size,
                                    const ModuleMatrix& expected, int& count) const {
    const RmqrSize& s = rmqrSizes[size];
    int mismatches = 0;
    count = 0;
    for (int x = 0; x < s.width; ++x) {
        for (int y = 0; y < s.height; ++y) {
            const std::uint8_t e = expected[moduleIndex(x, y)];
            if (e != kLight && e != kDark) {
                continue;
            }
            ++count;
            mismatches += colourAt(map, x + 0.5, y + 0.5) != (e == kDark ? 1 : 0);
        }
    }
    return mismatches;
}

double RmqrLocator::nearMismatchShare(const PerspectiveTransform& map, int size,
                                      const ModuleMatrix& expected, int reach) const {
    const RmqrSize& s = rmqrSizes[size];
    int mismatches = 0;
    int count = 0;
    for (int x = 0; x < std::min(reach, s.width); ++x) {
        for (int y = 1; y < s.height; ++y) {
            const std::uint8_t e = expected[moduleIndex(x, y)];
            if ((x <= 7 && y <= 7) || (e != kLight && e != kDark)) {
                continue;
            }
            ++count;
            mismatches += colourAt(map, x + 0.5, y + 0.5) != (e == kDark ? 1 : 0);
        }
    }
    return count == 0 ? 0 : static_cast<double>(mismatches) / count;
}

std::optional<PerspectiveTransform> RmqrLocator::fitToEdges(
    const PerspectiveTransform& map, const std::array<PicturePoint, 4>& finder, int size,
    const ModuleMatrix& expected, int reach, bool topOnly, double edgeShift) const {
    const RmqrSize& s = rmqrSizes[size];
    std::vector<PicturePoint> from = {PicturePoint{0, 0}, PicturePoint{7, 0}, PicturePoint{7, 7},
                                      PicturePoint{0, 7}};
    std::vector<PicturePoint> to(finder.begin(), finder.end());
    constexpr double kStep = 0.05;
    auto e = [&](int x, int y) {
        return x < 0 || y < 0 || x >= s.width || y >= s.height ? kLight
                                                               : expected[moduleIndex(x, y)];
    };
    // Each isolated dark module of an edge: the middle of its run along the edge, and half a
    // module in from the symbol's outer edge. `row`: along a row; `outward`: the direction
    // across that leaves the symbol (-1 or +1).
    auto addModule = [&](int x, int y, bool row, int outward) {
        auto at = [&](double a, double o) { return row ? map.map(a, o) : map.map(o, a); };
        auto dark = [&](double a, double o) {
            const PicturePoint p = at(a, o);
            return bits_.atOrLight(static_cast<int>(std::floor(p.x)),
                                   static_cast<int>(std::floor(p.y))) == 1;
        };
        const int k = row ? x : y;
        const double o = (row ? y : x) + 0.5;
        const double middle = k + 0.5;
        if (!dark(middle, o)) {
            return;
        }
        double low = middle;
        double high = middle;
        while (low > k - 0.5 && dark(low - kStep, o)) {
            low -= kStep;
        }
        while (high < k + 1.5 && dark(high + kStep, o)) {
            high += kStep;
        }
        if (low <= k - 0.5 || high >= k + 1.5) {
            return;
        }
        const double a = (low + high) / 2;
        double edge = o;
        while (std::abs(edge - o) < 1 && dark(a, edge + outward * kStep)) {
            edge += outward * kStep;
        }
        if (std::abs(edge - o) >= 1) {
            return;
        }
        from.push_back(row ? PicturePoint{middle, o} : PicturePoint{o, middle});
        to.push_back(at(a, edge + outward * (edgeShift - 0.5)));
    };
    const int last = std::min(reach, s.width);
    for (int x = 8; x < last; ++x) {
        for (int y : {0, s.height - 1}) {
            if (topOnly && y != 0) {
                continue;
            }
            if (e(x, y) == kDark && e(x - 1, y) == kLight && e(x + 1, y) == kLight) {
                addModule(x, y, true, y == 0 ? -1 : 1);
            }
        }
    }
    for (int y = 1; y < s.height - 1 && !topOnly; ++y) {
        if (e(0, y) == kDark && e(0, y - 1) == kLight && e(0, y + 1) == kLight) {
            addModule(0, y, false, -1);
        }
        const int r = s.width - 1;
        if (reach >= s.width && e(r, y) == kDark && e(r, y - 1) == kLight &&
            e(r, y + 1) == kLight) {
            addModule(r, y, false, 1);
        }
    }
    PerspectiveTransform refined;
    if (from.size() < (topOnly ? 6u : 8u) || !refined.fitLeastSquares(from, to)) {
        return std::nullopt;
    }
    return refined;
}

bool RmqrLocator::locate(const FinderCandidate& finder, const SymbolAcceptor& accept) const {
    const std::optional<std::array<PicturePoint, 4>> corners = finderCorners(bits_, finder);
    if (!corners) {
        return false;
    }
    struct Hypothesis {
        double misfit;
        int size;
        PerspectiveTransform map;
    };
    std::vector<Hypothesis> hypotheses;
    // Each corner in turn as the top left, the corners taken round one way and, for a symbol
    // seen in a mirror, the other.
    for (int turn = 0; turn < 8; ++turn) {
        const int s = turn / 2;
        const int step = turn % 2 == 0 ? 1 : 3;
        std::array<PicturePoint, 4> at = {(*corners)[s], (*corners)[(s + step) % 4],
                                          (*corners)[(s + 2 * step) % 4],
                                          (*corners)[(s + 3 * step) % 4]};
        PerspectiveTransform square;
        if (!finderMap(at, square)) {
            continue;
        }
        // The timing row beside the finder: a corner without it is not the symbol's. Near
        // the finder through its own map, then further through it or, where perspective
        // bends the row away from it, through one refitted to the row's near part.
        auto topMismatches = [&](const PerspectiveTransform& map, int last) {
            int top = 0;
            for (int x = kTopFirst; x <= last; ++x) {
                top += colourAt(map, x + 0.5, 0.5) != (x % 2 == 0 ? 1 : 0);
            }
            return top;
        };
        // Below a few pixels a module the binarised finder may be half a pixel too small or
        // too large on every side, a quarter module. Grown and shrunk by as much, the one that
        // follows the top row further is taken, and the edges the fits find are moved by as
        // much: edgeShift, in modules.
        double edgeShift = 0;
        auto regrown = [&] {
            const PicturePoint c{(at[0].x + at[1].x + at[2].x + at[3].x) / 4,
                                 (at[0].y + at[1].y + at[2].y + at[3].y) / 4};
            const double side = 7 * finder.moduleSize;
            int best = kTopLast;
            const std::array<PicturePoint, 4> measured = at;
            for (double grow : {0.5, -0.5}) {
                const double f = (side + 2 * grow) / side;
                std::array<PicturePoint, 4> scaled = measured;
                for (PicturePoint& p : scaled) {
                    p = {c.x + (p.x - c.x) * f, c.y + (p.y - c.y) * f};
                }
                PerspectiveTransform map;
                if (!finderMap(scaled, map) || topMismatches(map, kTopNear) > 1) {
                    continue;
                }
                const int far = topMismatches(map, kTopLast);
                if (far < best) {
                    best = far;
                    at = scaled;
                    square = map;
                    edgeShift = grow / finder.moduleSize;
                }
            }
            return best < kTopLast;
        };
        if (topMismatches(square, kTopNear) > 1 &&
            (finder.moduleSize >= kSmallModule || !regrown())) {
            continue;
        }
        if (topMismatches(square, kTopLast) > kMaxTopMismatches) {
            // The top row of every size is timing out to kTopLast: the first size's serves.
            const auto refit =
                fitToEdges(square, at, 0, patternsOf(0), kTopNear + 1, true, edgeShift);
            if (!refit || topMismatches(*refit, kTopLast) > kMaxTopMismatches) {
                continue;
            }
            square = *refit;
        }
        // Above the top row lies the quiet zone. Another symbology's finder passes for this one
        // along its timing pattern, and there the row beyond holds its data.
        int darkAbove = 0;
        for (int x = kTopFirst + 1; x <= kTopLast; ++x) {
            darkAbove += colourAt(square, x + 0.5, -0.5);
        }
        if (darkAbove > kMaxDarkAboveTop) {
            continue;
        }
        // The height from the left edge below the finder: its timing, corner pattern and the
        // quiet zone below, and the bottom row's start.
        for (int h : kHeights) {
            int first = 0;
            while (rmqrSizes[first].height != h) {
                ++first;
            }
            const ModuleMatrix& e = patternsOf(first);
            int mismatches = 0;
            for (int y = 7; y <= h + 1; ++y) {
                const int expected = y < h && e[moduleIndex(0, y)] == kDark ? 1 : 0;
                mismatches += colourAt(square, 0.5, y + 0.5) != expected;
            }
            for (int x = 1; x <= 6 && h > 7; ++x) {
                mismatches += colourAt(square, x + 0.5, h - 0.5) !=
                              (e[moduleIndex(x, h - 1)] == kDark ? 1 : 0);
            }
            if (mismatches > kMaxHeightMismatches) {
                continue;
            }
            // The first fit and its test look at the modules out to the first reach alone:
            // the sizes of the height that agree there share them.
            int firstFitOf = -1;
            bool firstFitKept = false;
            PerspectiveTransform firstFit;
            for (int size = first; size < kRmqrSizeCount && rmqrSizes[size].height == h; ++size) {
                const ModuleMatrix& expected = patternsOf(size);
                const int width = rmqrSizes[size].width;
                // Out along the edges in steps, each fit carrying the next a little further.
                PerspectiveTransform map = square;
                bool lost = false;
                for (int reach = kFirstReach;; reach = std::min(width, reach * 2)) {
                    if (reach == kFirstReach && firstFitOf >= 0 &&
                        agreeNear(patternsOf(firstFitOf), expected, h)) {
                        if (!firstFitKept) {
                            lost = true;
                            break;
                        }
                        map = firstFit;
                        continue;
                    }
                    const std::optional<PerspectiveTransform> refined =
                        fitToEdges(map, at, size, expected, reach, false, edgeShift);
                    const bool kept =
                        refined &&
                        (reach >= width || nearMismatchShare(*refined, size, expected, reach) <=
                                               kMaxNearMismatchShare);
                    if (reach == kFirstReach && firstFitOf < 0) {
                        firstFitOf = size;
                        firstFitKept = kept;
                        if (kept) {
                            firstFit = *refined;
                        }
                    }
                    if (!kept) {
                        lost = true;
                        break;
                    }
                    map = *refined;
                    if (reach >= width) {
                        // Once more with the right edge's modules found through this fit.
                        if (const auto last =
                                fitToEdges(map, at, size, expected, width, false, edgeShift)) {
                            map = *last;
                        }
                        break;
                    }
                }
                if (lost) {
                    continue;
                }
                int count = 0;
                const int wrong = functionMismatches(map, size, expected, count);
                if (wrong * 10 <= count) {
                    hypotheses.push_back({static_cast<double>(wrong) / count, size, map});
                }
            }
        }
    }
    std::stable_sort(hypotheses.begin(), hypotheses.end(),
                     [](const Hypothesis& a, const Hypothesis& b) { return a.misfit < b.misfit; });
    for (const Hypothesis& h : hypotheses) {
        const RmqrSize& s = rmqrSizes[h.size];
        SampledSymbol symbol;
        symbol.symbology = Symbology::Rmqr;
        symbol.version = h.size + 1;
        symbol.width = s.width;
        symbol.height = s.height;
        if (!sampleGrid(bits_, h.map, s.width, s.height, finder.moduleSize, symbol.modules)) {
            continue;
        }
        // The format names the size: a sampling of another size is no symbol of it.
        const RmqrFormatFit format = readRmqrFormat(symbol.modules, s.width, s.height);
        if (format.format < 0 || (format.format & 31) != h.size) {
            continue;
        }
        const double w = s.width;
        const double ht = s.height;
        symbol.corners = {h.map.map(0, 0), h.map.map(w, 0), h.map.map(w, ht), h.map.map(0, ht)};
        if (accept(symbol)) {
            return true;
        }
    }
    return false;
}

}  // namespace glyphor
