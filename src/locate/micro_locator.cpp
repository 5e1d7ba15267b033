#include "locate/micro_locator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "locate/grid_sampler.h"
#include "symbology/micro_tables.h"

namespace glyphor {
namespace {

constexpr int kRays = 64;
// Modules of the timing patterns looked at, from the separator to two past M4's edge.
constexpr int kTimingFirst = 7;
constexpr int kTimingLast = 18;
// Of the 24 modules along both edges, this many may disagree (specks, blur at the ends).
constexpr int kMaxTimingMismatches = 3;
constexpr int kMaxRefitMismatches = 12;
constexpr int kRefitMargin = 4;

// floor() for the coordinates of a picture, without the library call's general cases.
int floorToInt(double v) {
    const int i = static_cast<int>(v);
    return i - (v < i ? 1 : 0);
}

// The rays' directions, and those of four times their angle, worked out once.
struct Rays {
    std::array<double, kRays> angle{};
    std::array<double, kRays> dx{};
    std::array<double, kRays> dy{};
    std::array<double, kRays> dx4{};
    std::array<double, kRays> dy4{};
};
const Rays& rays() {
    static const Rays r = [] {
        Rays made;
        for (int k = 0; k < kRays; ++k) {
            made.angle[k] = 2 * std::numbers::pi * k / kRays;
            made.dx[k] = std::cos(made.angle[k]);
            made.dy[k] = std::sin(made.angle[k]);
            made.dx4[k] = std::cos(4 * made.angle[k]);
            made.dy4[k] = std::sin(4 * made.angle[k]);
        }
        return made;
    }();
    return r;
}

struct Line {
    PicturePoint point;      // on the line
    PicturePoint direction;  // unit
};

// The line through the points by least squares perpendicular to it.
std::optional<Line> fitLine(const std::vector<PicturePoint>& points) {
    if (points.size() < 3) {
        return std::nullopt;
    }
    double mx = 0;
    double my = 0;
    for (const PicturePoint& p : points) {
        mx += p.x;
        my += p.y;
    }
    mx /= static_cast<double>(points.size());
    my /= static_cast<double>(points.size());
    double sxx = 0;
    double syy = 0;
    double sxy = 0;
    for (const PicturePoint& p : points) {
        sxx += (p.x - mx) * (p.x - mx);
        syy += (p.y - my) * (p.y - my);
        sxy += (p.x - mx) * (p.y - my);
    }
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    return Line{{mx, my}, {std::cos(angle), std::sin(angle)}};
}

std::optional<PicturePoint> meet(const Line& a, const Line& b) {
    const double d = a.direction.x * b.direction.y - a.direction.y * b.direction.x;
    if (std::abs(d) < 0.2) {
        return std::nullopt;  // sides of a finder meet at something near a right angle
    }
    const double t =
        ((b.point.x - a.point.x) * b.direction.y - (b.point.y - a.point.y) * b.direction.x) / d;
    return PicturePoint{a.point.x + t * a.direction.x, a.point.y + t * a.direction.y};
}

// The first pixel of the outside along the ray: past the centre, the light ring and the
// dark ring.
std::optional<PicturePoint> outerEdge(const BinaryPixels& bits, PicturePoint centre, double dx,
                                      double dy, double reach, double kStep) {
    int changes = 0;
    int colour = 1;
    for (double t = 0; t <= reach; t += kStep) {
        const double x = centre.x + dx * t;
        const double y = centre.y + dy * t;
        const int c = bits.atOrLight(floorToInt(x), floorToInt(y));
        if (c != colour) {
            colour = c;
            if (++changes == 3) {
                // The edge lies between this sample and the one before.
                return PicturePoint{x - dx * kStep / 2, y - dy * kStep / 2};
            }
        }
    }
    return std::nullopt;
}

// How near the format information comes to a code of the symbol's own version; 16 when no
// code of it lies within 3 bits.
int formatDistance(const SampledSymbol& symbol) {
    const MicroFormatFit fit = readMicroFormat(symbol.modules);
    int version = 0;
    int level = 0;
    if (fit.format < 0 || !microSymbolOf(fit.format >> 2, version, level) ||
        version != symbol.version) {
        return 16;
    }
    return fit.distance;
}

// The affine map nearest the finder's corners (modules (0, 0), (7, 0), (7, 7), (0, 7) in
// turn), by least squares: each corner's error is spread over the whole square instead of
// tilting a projective map that the sampling carries twice as far beyond the finder.
bool squareMap(const std::array<PicturePoint, 4>& p, PerspectiveTransform& map) {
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

// d turned into [-pi, pi], the same to the bit as std::remainder(d, 2 pi) (the one
// subtraction is exact, as d and 2 pi are within a factor of two), without the library's
// switches of rounding mode (a twentieth of a small picture's read).
double withinHalfTurn(double d) {
    constexpr double pi = std::numbers::pi;
    constexpr double full = 2 * pi;
    if (d >= -pi && d <= pi) {
        return d;
    }
    if (d > pi && d < full) {
        return d - full;
    }
    if (d < -pi && d > -full) {
        return d + full;
    }
    return std::remainder(d, full);
}

}  // namespace

std::optional<std::array<PicturePoint, 4>> finderCorners(const BinaryPixels& bits,
                                                         const FinderCandidate& finder) {
    const double m = finder.moduleSize;
    const PicturePoint c = finder.centre;
    const Rays& ray = rays();
    const std::array<double, kRays>& angle = ray.angle;
    std::array<std::optional<PicturePoint>, kRays> edge;
    double re = 0;
    double im = 0;
    int found = 0;
    // An eighth of a module a step, and never more than a pixel: the edge to a fraction of a
    // pixel, the ring found where it is one pixel wide.
    const double step = std::clamp(m / 8, 0.25, 1.0);
    for (int k = 0; k < kRays; ++k) {
        edge[k] = outerEdge(bits, c, ray.dx[k], ray.dy[k], 7 * m + 3, step);
        if (!edge[k]) {
            continue;
        }
        // The outer edge lies 3.5 modules from the centre at the least: a change nearer is a
        // speck inside the pattern.
        const double r = std::hypot(edge[k]->x - c.x, edge[k]->y - c.y);
        if (r < 2.5 * m) {
            edge[k].reset();
            continue;
        }
        re += r * ray.dx4[k];
        im += r * ray.dy4[k];
        ++found;
    }
    if (found < kRays * 3 / 4) {
        return std::nullopt;
    }
    // A square lies furthest from its centre at the corners, every quarter turn: the fourth
    // harmonic of the distance points at them.
    const double corner = std::atan2(im, re) / 4;
    std::array<Line, 4> sides;
    std::vector<PicturePoint> points;
    points.reserve(kRays);
    for (int j = 0; j < 4; ++j) {
        const double middle = corner + std::numbers::pi / 4 + j * std::numbers::pi / 2;
        points.clear();
        for (int k = 0; k < kRays; ++k) {
            // Rays near a corner may cut it: only the middle of each side.
            if (edge[k] &&
                std::abs(withinHalfTurn(angle[k] - middle)) < std::numbers::pi * 3 / 16) {
                points.push_back(*edge[k]);
            }
        }
        std::optional<Line> line = fitLine(points);
        // Once more without the points off the line: rays through a gap in the ring.
        if (line) {
            const double allowed = std::max(1.0, 0.3 * m);
            std::erase_if(points, [&](const PicturePoint& p) {
                const double off = (p.x - line->point.x) * line->direction.y -
                                   (p.y - line->point.y) * line->direction.x;
                return std::abs(off) > allowed;
            });
            line = fitLine(points);
        }
        if (!line) {
            return std::nullopt;
        }
        sides[j] = *line;
    }
    std::array<PicturePoint, 4> corners;
    for (int j = 0; j < 4; ++j) {
        const std::optional<PicturePoint> p = meet(sides[j], sides[(j + 1) % 4]);
        if (!p) {
            return std::nullopt;
        }
        corners[j] = *p;
    }
    return corners;
}

int MicroLocator::timingMismatches(const PerspectiveTransform& map, int side, int last) const {
    auto at = [&](double u, double v) {
        const PicturePoint p = map.map(u, v);
        return bits_.atOrLight(floorToInt(p.x), floorToInt(p.y));
    };
    int mismatches = 0;
    for (int k = kTimingFirst; k <= last; ++k) {
        const int expected = k >= 8 && k < side && k % 2 == 0 ? 1 : 0;
        mismatches += (at(k + 0.5, 0.5) != expected) + (at(0.5, k + 0.5) != expected);
    }
    return mismatches;
}

std::optional<PerspectiveTransform> MicroLocator::fitToTiming(
    const PerspectiveTransform& map, const std::array<PicturePoint, 4>& finder, int side) const {
    std::vector<PicturePoint> from = {PicturePoint{0, 0}, PicturePoint{7, 0}, PicturePoint{7, 7},
                                      PicturePoint{0, 7}};
    std::vector<PicturePoint> to(finder.begin(), finder.end());
    constexpr double kStep = 0.1;
    for (const bool row : {true, false}) {
        // a: along the timing pattern, o: across it, 0 at the symbol's edge.
        auto at = [&](double a, double o) { return row ? map.map(a, o) : map.map(o, a); };
        auto dark = [&](double a, double o) {
            const PicturePoint p = at(a, o);
            return bits_.atOrLight(floorToInt(p.x), floorToInt(p.y)) == 1;
        };
        for (int k = 8; k < side; k += 2) {
            // Each dark module of the timing pattern lies alone between light ones: the middle
            // of its run along the pattern, and half a module in from the symbol's edge.
            const double middle = k + 0.5;
            if (!dark(middle, 0.5)) {
                continue;
            }
            double low = middle;
            double high = middle;
            while (low > k - 0.5 && dark(low - kStep, 0.5)) {
                low -= kStep;
            }
            while (high < k + 1.5 && dark(high + kStep, 0.5)) {
                high += kStep;
            }
            const double a = (low + high) / 2;
            double edge = 0.5;
            while (edge > -0.5 && dark(a, edge - kStep)) {
                edge -= kStep;
            }
            if (low <= k - 0.5 || high >= k + 1.5 || edge <= -0.5) {
                continue;
            }
            from.push_back(row ? PicturePoint{middle, 0.5} : PicturePoint{0.5, middle});
            to.push_back(at(a, edge + 0.5));
        }
    }
    // Too few timing modules found to say more than the finder does.
    PerspectiveTransform refined;
    if (from.size() < 4 + static_cast<std::size_t>(side - 7) / 2 ||
        !refined.fitLeastSquares(from, to)) {
        return std::nullopt;
    }
    return refined;
}

bool MicroLocator::locate(const FinderCandidate& finder, const SymbolAcceptor& accept) const {
    const std::optional<std::array<PicturePoint, 4>> corners = finderCorners(bits_, finder);
    if (!corners) {
        return false;
    }
    struct Hypothesis {
        int mismatches;
        int version;
        PerspectiveTransform map;
    };
    std::vector<Hypothesis> hypotheses;
    for (int s = 0; s < 4; ++s) {
        const std::array<PicturePoint, 4> at = {(*corners)[s], (*corners)[(s + 1) % 4],
                                                (*corners)[(s + 2) % 4], (*corners)[(s + 3) % 4]};
        PerspectiveTransform square;
        // The timing patterns begin beside the finder, where its map holds best: a corner
        // without them there is not the symbol's.
        if (!squareMap(at, square) || timingMismatches(square, 11, 10) > 1) {
            continue;
        }
        // Through the finder's map the right size fits best, or nearly: only sizes within a
        // few modules of the best are refitted.
        std::array<int, kMicroMaxVersion + 1> through{};
        int fewest = kMaxRefitMismatches;
        for (int v = kMicroMinVersion; v <= kMicroMaxVersion; ++v) {
            through[v] = timingMismatches(square, microSide(v), kTimingLast);
            fewest = std::min(fewest, through[v]);
        }
        for (int v = kMicroMinVersion; v <= kMicroMaxVersion; ++v) {
            const int side = microSide(v);
            if (through[v] > std::min(fewest + kRefitMargin, kMaxRefitMismatches)) {
                continue;
            }
            // Refitted to the timing modules found through the finder's map, and, where that
            // map missed some, once more through the refitted one, which comes nearer them
            // under perspective.
            PerspectiveTransform map = square;
            for (int pass = 0; pass < (through[v] == 0 ? 1 : 2); ++pass) {
                if (const std::optional<PerspectiveTransform> refined =
                        fitToTiming(map, at, side)) {
                    map = *refined;
                }
            }
            const int mismatches = timingMismatches(map, side, kTimingLast);
            if (mismatches <= kMaxTimingMismatches) {
                hypotheses.push_back({mismatches, v, map});
            }
        }
    }
    std::stable_sort(
        hypotheses.begin(), hypotheses.end(),
        [](const Hypothesis& a, const Hypothesis& b) { return a.mismatches < b.mismatches; });
    for (const Hypothesis& h : hypotheses) {
        const int side = microSide(h.version);
        SampledSymbol symbol;
        symbol.symbology = Symbology::MicroQr;
        symbol.version = h.version;
        symbol.side = side;
        symbol.width = side;
        symbol.height = side;
        if (!sampleGrid(bits_, h.map, side, finder.moduleSize, symbol.modules)) {
            continue;
        }
        const double s = side;
        symbol.corners = {h.map.map(0, 0), h.map.map(s, 0), h.map.map(s, s), h.map.map(0, s)};
        if (offerOriented(symbol, accept, formatDistance)) {
            return true;
        }
    }
    return false;
}

}  // namespace glyphor
