#include "locate/sheared_search.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "locate/alignment_search.h"
#include "locate/binariser.h"
#include "locate/finder_outline.h"
#include "locate/function_pattern_check.h"
#include "locate/grid_sampler.h"
#include "locate/perspective_transform.h"
#include "locate/symbol_search.h"
#include "symbology/symbol_information.h"

namespace glyphor {
namespace {

// Triples tried in all: a sheared symbol's finders are few, and are found often.
constexpr int kMaxTriples = 8;
// The square candidates found most often that the triples may take.
constexpr std::size_t kSquareCandidates = 24;
// How far apart the finders of a sheared symbol may lie in module size (their shortest
// crossings), leg lengths and angle.
constexpr double kMaxSizeRatio = 3.5;
constexpr double kMaxLegRatio = 2.5;
constexpr double kMaxCosine = 0.9;
// How far out along the lesser of the centres' axes a finder's corner lies at the least, as a
// part of how far along the other: perspective bends a sheared finder's corners this far.
constexpr double kLeastCornerSpread = 0.3;
// The corner's cosine beyond which the search's own triples do not go.
constexpr double kSquareCosine = 0.4;

std::optional<PicturePoint> meet(PicturePoint a, PicturePoint a2, PicturePoint b, PicturePoint b2) {
    const double dax = a2.x - a.x;
    const double day = a2.y - a.y;
    const double dbx = b2.x - b.x;
    const double dby = b2.y - b.y;
    const double d = dax * dby - day * dbx;
    if (std::abs(d) < 1e-6 * (std::hypot(dax, day) * std::hypot(dbx, dby))) {
        return std::nullopt;
    }
    const double t = ((b.x - a.x) * dby - (b.y - a.y) * dbx) / d;
    return PicturePoint{a.x + t * dax, a.y + t * day};
}

// Each finder's corners as the symbol is read (top-left, top-right, bottom-right,
// bottom-left), told apart by their direction from its centre in the steps of the map the
// three centres give; none when two fall the same way or one lies near an axis.
std::optional<std::array<std::array<PicturePoint, 4>, 3>> cornersInRoles(
    const std::array<std::array<PicturePoint, 4>, 3>& outlines,
    const std::array<FinderCandidate, 3>& finders) {
    const PicturePoint& o = finders[0].centre;
    const double ax = finders[1].centre.x - o.x;
    const double ay = finders[1].centre.y - o.y;
    const double bx = finders[2].centre.x - o.x;
    const double by = finders[2].centre.y - o.y;
    const double det = ax * by - ay * bx;
    if (std::abs(det) < 1e-9) {
        return std::nullopt;
    }
    std::array<std::array<PicturePoint, 4>, 3> roles;
    for (int f = 0; f < 3; ++f) {
        bool taken[4] = {false, false, false, false};
        for (const PicturePoint& c : outlines[f]) {
            const double dx = c.x - finders[f].centre.x;
            const double dy = c.y - finders[f].centre.y;
            const double du = (dx * by - dy * bx) / det;
            const double dv = (ax * dy - ay * dx) / det;
            const int k = dv < 0 ? (du < 0 ? 0 : 1) : (du < 0 ? 3 : 2);
            // A finder sheared with its symbol has its corners out along both of the
            // symbol's diagonals; a square one in a sheared triple has two near its axes.
            if (taken[k] || std::min(std::abs(du), std::abs(dv)) <
                                kLeastCornerSpread * std::max(std::abs(du), std::abs(dv))) {
                return std::nullopt;
            }
            taken[k] = true;
            roles[f][k] = c;
        }
    }
    return roles;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The longest crossing of a sheared finder is at most six times its shortest, and its ring
// of 24 modules covers at most about as many modules six times as long, with room for
// perspective.
std::optional<std::array<PicturePoint, 4>> outlineOf(const BinaryPixels& bits,
                                                     const FinderCandidate& finder) {
    const double m = finder.moduleSize;
    return finderOutline(bits, finder.centre, 24 * m + 4,
                         static_cast<std::size_t>(200 * m * m) + 64);
}

bool locateFromOutlines(const BinaryPixels& bits, const std::array<FinderCandidate, 3>& finders,
                        const std::array<std::array<PicturePoint, 4>, 3>& outlines,
                        const SymbolAcceptor& accept) {
    const auto roles = cornersInRoles(outlines, finders);
    if (!roles) {
        return false;
    }
    const auto& q = *roles;
    // The symbol's corners: the finders' outer ones, and where the top-right finder's right
    // edge meets the bottom-left one's bottom edge.
    const auto farCorner = meet(q[1][1], q[1][2], q[2][3], q[2][2]);
    if (!farCorner) {
        return false;
    }
    const std::array<PicturePoint, 4> corners{q[0][0], q[1][1], *farCorner, q[2][3]};
    PerspectiveTransform inverse;
    if (!inverse.fit(
            {corners[0], corners[1], corners[2], corners[3]},
            {PicturePoint{0, 0}, PicturePoint{1, 0}, PicturePoint{1, 1}, PicturePoint{0, 1}})) {
        return false;
    }
    // Each inner corner of a finder lies seven modules from the symbol's edges; where it falls
    // in the unit square gives the side.
    std::vector<double> sides;
    auto along = [&](PicturePoint p, bool fromFar, bool across) {
        const PicturePoint u = inverse.map(p.x, p.y);
        const double part = across ? u.y : u.x;
        const double modules = fromFar ? 1 - part : part;
        if (modules > 0.02 && modules < 0.5) {
            sides.push_back(7 / modules);
        }
    };
    along(q[0][1], false, false);
    along(q[0][2], false, false);
    along(q[0][2], false, true);
    along(q[0][3], false, true);
    along(q[1][0], true, false);
    along(q[1][3], true, false);
    along(q[1][3], false, true);
    along(q[1][2], false, true);
    along(q[2][0], true, true);
    along(q[2][1], true, true);
    along(q[2][1], false, false);
    along(q[2][2], false, false);
    if (sides.size() < 6) {
        return false;
    }
    const int estimated = static_cast<int>(std::lround((median(sides) - 17) / 4));
    SampledSymbol symbol;
    for (const int version : {estimated, estimated + 1, estimated - 1}) {
        if (version < 1 || version > 40) {
            continue;
        }
        const int side = versionSide(version);
        const double s = side;
        PerspectiveTransform outline;
        if (!outline.fit(
                {PicturePoint{0, 0}, PicturePoint{s, 0}, PicturePoint{s, s}, PicturePoint{0, s}},
                {corners[0], corners[1], corners[2], corners[3]})) {
            continue;
        }
        std::vector<PerspectiveTransform> maps;
        const PicturePoint first = outline.map(0, 0);
        const PicturePoint next = outline.map(1, 0);
        const double moduleSize = std::hypot(next.x - first.x, next.y - first.y);
        if (version >= 2) {
            // The far corner rests on two edges' directions; the bottom-right alignment
            // pattern fixes it where it is found.
            const double a = s - 6.5;
            const PicturePoint at = outline.map(a, a);
            const PicturePoint right = outline.map(a + 1, a);
            const PicturePoint below = outline.map(a, a + 1);
            const ModuleSteps steps{{right.x - at.x, right.y - at.y},
                                    {below.x - at.x, below.y - at.y}};
            const double radius = 3 * std::max(std::hypot(steps.along.x, steps.along.y),
                                               std::hypot(steps.down.x, steps.down.y));
            if (const auto found = findAlignmentPattern(bits, at, steps, radius)) {
                PerspectiveTransform through;
                if (through.fit({PicturePoint{0, 0}, PicturePoint{s, 0}, PicturePoint{0, s},
                                 PicturePoint{a, a}},
                                {corners[0], corners[1], corners[3], *found})) {
                    maps.push_back(through);
                }
            }
        }
        maps.push_back(outline);
        for (const PerspectiveTransform& map : maps) {
            // Texture comes within three bits of a format often; it seldom shows the timing
            // and alignment patterns too.
            const int format = formatDistanceThrough(bits, map, side, symbol.modules);
            if (format > 3 || !timingAlternatesThrough(bits, map, side, format) ||
                hopelessGrid(functionPatternFit(bits, map, version, side))) {
                continue;
            }
            symbol.version = version;
            symbol.side = side;
            symbol.width = symbol.height = side;
            if (!sampleGrid(bits, map, side, moduleSize, symbol.modules)) {
                continue;
            }
            symbol.corners = {map.map(0, 0), map.map(s, 0), map.map(s, s), map.map(0, s)};
            if (offerOriented(symbol, accept)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool locateShearedSymbol(const BinaryPixels& bits, const std::array<FinderCandidate, 3>& finders,
                         const SymbolAcceptor& accept) {
    std::array<std::array<PicturePoint, 4>, 3> outlines;
    for (int f = 0; f < 3; ++f) {
        const auto outline = outlineOf(bits, finders[f]);
        if (!outline) {
            return false;
        }
        outlines[f] = *outline;
    }
    return locateFromOutlines(bits, finders, outlines, accept);
}

int searchShearedSymbols(PictureScans& scans, const SymbolAcceptor& accept) {
    const std::array<std::vector<FinderCandidate>, 2> sheared =
        scans.sheared(SharedBinarisation::Neighbourhood);
    const auto square = scans.scanned(SharedBinarisation::Neighbourhood, kQrSearchCandidates);
    if (sheared[0].empty() && sheared[1].empty() && !square) {
        return 0;
    }
    BinaryPixels& bits = scans.binary(SharedBinarisation::Neighbourhood);
    int tried = 0;
    for (int polarity = 0; polarity < 2 && tried < kMaxTriples; ++polarity) {
        // Sheared first: a triple holds one of them, or has a corner further from square than
        // the search's own triples allow.
        std::vector<FinderCandidate> pool = sheared[polarity];
        const int firstSquare = static_cast<int>(pool.size());
        if (square) {
            const std::vector<FinderCandidate>& most = (*square)[polarity];
            pool.insert(pool.end(), most.begin(),
                        most.begin() + std::min<std::size_t>(most.size(), kSquareCandidates));
        }
        struct Triple {
            std::array<int, 3> roles;
            double score;
        };
        std::vector<Triple> triples;
        const int n = static_cast<int>(pool.size());
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                for (int k = j + 1; k < n; ++k) {
                    const int members[3] = {i, j, k};
                    const double sizes[3] = {pool[i].moduleSize, pool[j].moduleSize,
                                             pool[k].moduleSize};
                    const double largest = *std::max_element(sizes, sizes + 3);
                    if (largest > kMaxSizeRatio * *std::min_element(sizes, sizes + 3)) {
                        continue;
                    }
                    for (int corner = 0; corner < 3; ++corner) {
                        const FinderCandidate& c = pool[members[corner]];
                        int p = members[(corner + 1) % 3];
                        int r = members[(corner + 2) % 3];
                        const double ax = pool[p].centre.x - c.centre.x;
                        const double ay = pool[p].centre.y - c.centre.y;
                        const double bx = pool[r].centre.x - c.centre.x;
                        const double by = pool[r].centre.y - c.centre.y;
                        const double la = std::sqrt(ax * ax + ay * ay);
                        const double lb = std::sqrt(bx * bx + by * by);
                        // Finders of a symbol lie at least their width apart.
                        if (std::min(la, lb) < 14 * largest) {
                            continue;
                        }
                        const double cosine = (ax * bx + ay * by) / (la * lb);
                        const double legRatio = std::max(la, lb) / std::min(la, lb);
                        if (std::abs(cosine) > kMaxCosine || legRatio > kMaxLegRatio ||
                            (i >= firstSquare && std::abs(cosine) <= kSquareCosine)) {
                            continue;
                        }
                        if (ax * by - ay * bx < 0) {
                            std::swap(p, r);
                        }
                        triples.push_back(
                            {{members[corner], p, r}, std::abs(cosine) + (legRatio - 1)});
                    }
                }
            }
        }
        std::stable_sort(triples.begin(), triples.end(),
                         [](const Triple& a, const Triple& b) { return a.score < b.score; });
        // Light patterns are found in the pixels turned over, and turned back after.
        struct TurnBack {
            BinaryPixels& bits;
            bool over;
            ~TurnBack() {
                if (over) {
                    invertBinary(bits);
                }
            }
        } turn{bits, polarity == 1};
        if (turn.over) {
            invertBinary(bits);
        }
        std::vector<std::optional<std::optional<std::array<PicturePoint, 4>>>> outlineMemo(
            pool.size());
        for (const Triple& t : triples) {
            if (tried >= kMaxTriples) {
                break;
            }
            ++tried;
            // A candidate's outline serves every triple it is in.
            std::array<std::array<PicturePoint, 4>, 3> outlines;
            bool outlined = true;
            for (int f = 0; f < 3 && outlined; ++f) {
                auto& known = outlineMemo[t.roles[f]];
                if (!known) {
                    known = outlineOf(bits, pool[t.roles[f]]);
                }
                outlined = known->has_value();
                if (outlined) {
                    outlines[f] = **known;
                }
            }
            if (outlined &&
                locateFromOutlines(bits, {pool[t.roles[0]], pool[t.roles[1]], pool[t.roles[2]]},
                                   outlines, accept)) {
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace glyphor
