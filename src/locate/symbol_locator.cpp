#include "locate/symbol_locator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "locate/alignment_search.h"
#include "locate/finder_corner_fit.h"
#include "locate/finder_edge_corner.h"
#include "locate/function_pattern_check.h"
#include "locate/grid_sampler.h"
#include "locate/perspective_transform.h"
#include "locate/timing_fit.h"
#include "symbology/decoder_tables.h"
#include "symbology/symbol_information.h"

namespace glyphor {
namespace {

// Finder centres moved less than this part of a module sample the same grid again.
constexpr double kLeastRecentring = 0.1;
// Version information read this near a code is taken as the version.
constexpr int kNamingVersionDistance = 2;
// An alignment search this many modules off one that found nothing finds nothing either.
constexpr double kSameSearch = 1.0;

// One module's steps at (u, v) of the map.
ModuleSteps stepsAt(const PerspectiveTransform& t, double u, double v) {
    const PicturePoint at = t.map(u, v);
    const PicturePoint right = t.map(u + 1, v);
    const PicturePoint below = t.map(u, v + 1);
    return {{right.x - at.x, right.y - at.y}, {below.x - at.x, below.y - at.y}};
}

// A disk searched for the bottom-right alignment pattern in vain.
struct MissedSearch {
    PicturePoint centre;
    double radius = 0;
};

struct Frame {
    PicturePoint topLeft;
    PicturePoint topRight;
    PicturePoint bottomLeft;
    double moduleSize = 0;
    // Each finder's own: top-left, top-right, bottom-left.
    std::array<double, 3> moduleSizes{};
};

// The transforms worth sampling a symbol of this side through, best first: through the
// bottom-right alignment pattern where one is found near where the finders predict it,
// through the corner the finders' edges give, and the parallelogram of the finder centres.
// fromFinderCorners: instead only the map fitted to the finders' corners (where the first of
// those aims at them) and that map refitted to the timing patterns.
// missed: the disks searched in vain for this frame's other sides; one within them is not
// searched again.
std::vector<PerspectiveTransform> frameTransforms(const BinaryPixels& bits, const Frame& f,
                                                  int side, std::vector<MissedSearch>& missed,
                                                  bool fromFinderCorners = false) {
    const double far = side - 3.5;
    PerspectiveTransform affine;
    affine.fitAffine({PicturePoint{3.5, 3.5}, PicturePoint{far, 3.5}, PicturePoint{3.5, far}},
                     {f.topLeft, f.topRight, f.bottomLeft});
    std::vector<PerspectiveTransform> transforms;
    auto through = [&](PicturePoint module, PicturePoint pixel) {
        PerspectiveTransform t;
        if (t.fit({PicturePoint{3.5, 3.5}, PicturePoint{far, 3.5}, PicturePoint{3.5, far}, module},
                  {f.topLeft, f.topRight, f.bottomLeft, pixel})) {
            transforms.push_back(t);
        }
    };
    if (side > 21) {
        const double a = side - 6.5;
        // A tilt moves the far corner away from where the parallelogram puts it, more so in
        // larger symbols.
        const double radius = f.moduleSize * std::clamp(side * 0.1, 4.0, 12.0);
        const PicturePoint predicted = affine.map(a, a);
        const bool searched = std::any_of(missed.begin(), missed.end(), [&](const MissedSearch& m) {
            return std::hypot(predicted.x - m.centre.x, predicted.y - m.centre.y) + radius <=
                   m.radius + kSameSearch * f.moduleSize;
        });
        if (!searched) {
            if (const auto found =
                    findAlignmentPattern(bits, predicted, stepsAt(affine, a, a), radius)) {
                through(PicturePoint{a, a}, *found);
            } else {
                missed.push_back({predicted, radius});
            }
        }
    }
    if (const auto corner = cornerFromFinderEdges(bits, affine, side)) {
        through(PicturePoint{double(side), double(side)}, *corner);
    }
    transforms.push_back(affine);
    if (!fromFinderCorners) {
        return transforms;
    }
    if (const auto corners = finderCornerPoints(bits,
                                                {FinderCandidate{f.topLeft, f.moduleSizes[0]},
                                                 FinderCandidate{f.topRight, f.moduleSizes[1]},
                                                 FinderCandidate{f.bottomLeft, f.moduleSizes[2]}},
                                                transforms.front(), side)) {
        if (const auto fitted = fitToFinderCorners(*corners)) {
            // Where a corner of a finder is off, the timing patterns beside it set it right.
            std::vector<PerspectiveTransform> maps{*fitted};
            if (const auto timed = fitToTimingPatterns(bits, *fitted, side,
                                                       {f.topLeft, f.topRight, f.bottomLeft})) {
                maps.push_back(*timed);
            }
            return maps;
        }
    }
    return {};
}

// Every alignment pattern looked for where the transform predicts it; each cell of their
// lattice gets the transform of its four corners.
// None when not even an alignment pattern next to the top-left finder is found: then the
// transform is wrong, or there is no symbol, and the lattice is not worth its searches.
std::optional<RegionTransform> regionTransform(const BinaryPixels& bits,
                                               const PerspectiveTransform& global, int version,
                                               double moduleSize) {
    const VersionRecord& record = decoderVersionTable[version];
    std::vector<double> lines{6.5};
    for (int k = 0; k < record.alignmentCount; ++k) {
        lines.push_back(record.alignmentPositions[k] + 0.5);
    }
    const int n = static_cast<int>(lines.size());
    std::vector<PicturePoint> points(n * n);
    std::vector<bool> looked(n * n, false);
    // The finder centres and the patterns found so far: where a strong tilt leaves the one
    // transform far from the patterns, the map fitted to those found nearer the finders
    // predicts the next.
    const double far = versionSide(version) - 3.5;
    std::vector<PicturePoint> from{{3.5, 3.5}, {far, 3.5}, {3.5, far}};
    std::vector<PicturePoint> to{global.map(3.5, 3.5), global.map(far, 3.5), global.map(3.5, far)};
    auto lookFor = [&](int i, int j) {
        const PicturePoint predicted = global.map(lines[i], lines[j]);
        auto found = findAlignmentPattern(bits, predicted, stepsAt(global, lines[i], lines[j]),
                                          2.5 * moduleSize);
        PerspectiveTransform local;
        if (!found && from.size() >= 4 && local.fitLeastSquares(from, to)) {
            const PicturePoint again = local.map(lines[i], lines[j]);
            if (std::hypot(again.x - predicted.x, again.y - predicted.y) > moduleSize) {
                found = findAlignmentPattern(bits, again, stepsAt(local, lines[i], lines[j]),
                                             2.5 * moduleSize);
            }
        }
        points[j * n + i] = found ? *found : predicted;
        looked[j * n + i] = true;
        if (found) {
            from.push_back({lines[i], lines[j]});
            to.push_back(*found);
        }
        return found.has_value();
    };
    if (!lookFor(1, 1) && !lookFor(1, 0) && !lookFor(0, 1)) {
        return std::nullopt;
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const bool finderCorner =
                (i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0);
            if (finderCorner) {
                points[j * n + i] = global.map(lines[i], lines[j]);
            } else if (!looked[j * n + i]) {
                lookFor(i, j);
            }
        }
    }
    std::vector<PerspectiveTransform> cells((n - 1) * (n - 1));
    for (int j = 0; j + 1 < n; ++j) {
        for (int i = 0; i + 1 < n; ++i) {
            PerspectiveTransform& cell = cells[j * (n - 1) + i];
            if (!cell.fit({PicturePoint{lines[i], lines[j]}, PicturePoint{lines[i + 1], lines[j]},
                           PicturePoint{lines[i + 1], lines[j + 1]},
                           PicturePoint{lines[i], lines[j + 1]}},
                          {points[j * n + i], points[j * n + i + 1], points[(j + 1) * n + i + 1],
                           points[(j + 1) * n + i]})) {
                cell = global;
            }
        }
    }
    return RegionTransform(std::move(lines), std::move(cells));
}

// One module's step at a finder along a unit direction: the pattern's width across its centre
// is seven modules. Zero when its edges are not found.
double finderPitch(const BinaryPixels& bits, PicturePoint centre, double ux, double uy,
                   double moduleSize, double* shift = nullptr) {
    const double reach = 4 * moduleSize + 2;
    const auto ahead =
        finderEdgeAlong(bits, centre, {centre.x + ux * reach, centre.y + uy * reach});
    const auto behind =
        finderEdgeAlong(bits, centre, {centre.x - ux * reach, centre.y - uy * reach});
    if (!ahead || !behind) {
        return 0;
    }
    if (shift) {
        *shift = ((ahead->x + behind->x) / 2 - centre.x) * ux +
                 ((ahead->y + behind->y) / 2 - centre.y) * uy;
    }
    return std::hypot(ahead->x - behind->x, ahead->y - behind->y) / 7;
}

// The finders' own module steps along the symbol's rows and columns, where surfaces and tilts
// make them differ from one finder to the next and from rows to columns.
struct FinderPitches {
    double along[3] = {0, 0, 0};  // top-left, top-right, bottom-left
    double down[3] = {0, 0, 0};
    double alongShift[3] = {0, 0, 0};
    double downShift[3] = {0, 0, 0};
    PicturePoint alongUnit;
    PicturePoint downUnit;
};

FinderPitches measurePitches(const BinaryPixels& bits, const Frame& f) {
    FinderPitches p;
    const double la = std::hypot(f.topRight.x - f.topLeft.x, f.topRight.y - f.topLeft.y);
    const double ld = std::hypot(f.bottomLeft.x - f.topLeft.x, f.bottomLeft.y - f.topLeft.y);
    p.alongUnit = {(f.topRight.x - f.topLeft.x) / la, (f.topRight.y - f.topLeft.y) / la};
    p.downUnit = {(f.bottomLeft.x - f.topLeft.x) / ld, (f.bottomLeft.y - f.topLeft.y) / ld};
    const PicturePoint centres[3] = {f.topLeft, f.topRight, f.bottomLeft};
    for (int k = 0; k < 3; ++k) {
        p.along[k] = finderPitch(bits, centres[k], p.alongUnit.x, p.alongUnit.y, f.moduleSize,
                                 &p.alongShift[k]);
        p.down[k] = finderPitch(bits, centres[k], p.downUnit.x, p.downUnit.y, f.moduleSize,
                                &p.downShift[k]);
    }
    return p;
}

// The version information read beside the top-right and bottom-left finders with their own
// module steps, so that it needs no side; 0 when neither copy is near a code.
VersionFit versionBesideFinders(const BinaryPixels& bits, const Frame& f, const FinderPitches& p) {
    VersionFit best;
    for (int copy = 0; copy < 2; ++copy) {
        const int k = copy == 0 ? 1 : 2;
        if (p.along[k] <= 0 || p.down[k] <= 0) {
            continue;
        }
        const PicturePoint c = copy == 0 ? f.topRight : f.bottomLeft;
        const PicturePoint u = {p.alongUnit.x * p.along[k], p.alongUnit.y * p.along[k]};
        const PicturePoint v = {p.downUnit.x * p.down[k], p.downUnit.y * p.down[k]};
        best = nearerVersion(best, versionBits([&](int i, int j) {
                                 // Block cell (j, i) beside the top-right finder, (i, j) beside
                                 // the bottom-left.
                                 const double du = copy == 0 ? j - 7 : i - 3;
                                 const double dv = copy == 0 ? i - 3 : j - 7;
                                 const double x = c.x + du * u.x + dv * v.x;
                                 const double y = c.y + du * u.y + dv * v.y;
                                 return bits.atOrLight(static_cast<int>(std::floor(x)),
                                                       static_cast<int>(std::floor(y)));
                             }));
    }
    return best;
}

template <class Map>
void setCorners(SampledSymbol& symbol, const Map& map) {
    const double s = symbol.side;
    symbol.corners = {map.map(0, 0), map.map(s, 0), map.map(s, s), map.map(0, s)};
}

}  // namespace

bool SymbolLocator::locate(const FinderCandidate& topLeft, const FinderCandidate& topRight,
                           const FinderCandidate& bottomLeft, double estimatedSide,
                           const SymbolAcceptor& accept, std::vector<int>* offeredOut,
                           const std::vector<int>* only, bool again) const {
    Frame frame{topLeft.centre,
                topRight.centre,
                bottomLeft.centre,
                (topLeft.moduleSize + topRight.moduleSize + bottomLeft.moduleSize) / 3,
                {topLeft.moduleSize, topRight.moduleSize, bottomLeft.moduleSize}};
    // The side from the finders' distance in their own module steps, where they were measured.
    const FinderPitches pitches = measurePitches(bits_, frame);
    if (pitches.along[0] > 0 && pitches.along[1] > 0 && pitches.down[0] > 0 &&
        pitches.down[2] > 0) {
        const double along =
            std::hypot(frame.topRight.x - frame.topLeft.x, frame.topRight.y - frame.topLeft.y) /
            ((pitches.along[0] + pitches.along[1]) / 2);
        const double down =
            std::hypot(frame.bottomLeft.x - frame.topLeft.x, frame.bottomLeft.y - frame.topLeft.y) /
            ((pitches.down[0] + pitches.down[2]) / 2);
        estimatedSide = (along + down) / 2 + 7;
    }
    const int estimated =
        std::clamp(static_cast<int>(std::lround((estimatedSide - 17) / 4)), 1, 40);
    std::vector<int> versions{estimated};
    if (only && !only->empty()) {
        versions = *only;
    } else {
        const VersionFit beside =
            estimated >= 6 ? versionBesideFinders(bits_, frame, pitches) : VersionFit{};
        // Version information within two bits of a code and near the distance's guess names
        // the version: its codes lie eight bits apart, so a neighbour's grid would be sampled
        // for nothing.
        const bool named = beside.version != 0 && beside.distance <= kNamingVersionDistance &&
                           std::abs(beside.version - estimated) <= 2;
        if (beside.version != 0 && beside.version != estimated) {
            versions.insert(versions.begin(), beside.version);
        }
        if (named) {
            versions.resize(1);
        } else {
            for (int d : {1, -1, 2, -2}) {
                if (estimated + d >= 1 && estimated + d <= 40 &&
                    (std::abs(d) == 1 || estimated >= 7)) {
                    versions.push_back(estimated + d);
                }
            }
        }
    }
    // The versions whose grid was sampled and offered, yet not taken, first offered first.
    std::vector<int> offered;
    // The first version whose format information came within two bits of a code.
    int formatRead = 0;
    // The searches that found nothing, for each frame and version tried after them.
    std::vector<MissedSearch> missed;
    std::vector<std::pair<int, std::array<PicturePoint, 3>>> latticeMissed;
    // Every grid of these finders is sampled into the one symbol: each is written whole
    // before it is offered.
    SampledSymbol symbol;
    // Sampled from the given finder centres with the versions in the order given.
    auto locateFrom = [&](const Frame& frame, std::vector<int> versions,
                          bool fromFinderCorners = false) {
        std::vector<int> tried;
        for (std::size_t next = 0; next < versions.size(); ++next) {
            const int version = versions[next];
            if (std::find(tried.begin(), tried.end(), version) != tried.end()) {
                continue;
            }
            tried.push_back(version);
            const std::vector<PerspectiveTransform> transforms =
                frameTransforms(bits_, frame, versionSide(version), missed, fromFinderCorners);
            if (transforms.empty()) {
                continue;
            }
            symbol.version = version;
            symbol.side = versionSide(version);
            symbol.width = symbol.height = symbol.side;
            if (version >= 7) {
                const VersionFit read = versionThrough(bits_, transforms[0], symbol.side);
                if (read.version != 0 && read.version != version &&
                    std::find(tried.begin(), tried.end(), read.version) == tried.end()) {
                    // The version information outranks the distance; only a clear reading of it
                    // replaces the measured version.
                    versions.insert(versions.begin() + next + 1, read.version);
                    if (read.distance <= 1) {
                        tried.pop_back();
                        versions.push_back(version);
                        continue;
                    }
                }
            }
            // A grid too far from its own timing and alignment patterns to correct is not
            // sampled or offered; it still counts as offered and not taken, as it would have
            // been, so that what is tried next stays the same. Only a grid wholly inside the
            // picture is judged: one partly outside may fail to sample, and then it never
            // counted.
            auto worthSampling = [&](const auto& map) {
                const double s = symbol.side;
                for (const auto& [u, v] :
                     {std::pair{0.0, 0.0}, std::pair{s, 0.0}, std::pair{s, s}, std::pair{0.0, s}}) {
                    const PicturePoint p = map.map(u, v);
                    if (!bits_.contains(static_cast<int>(std::floor(p.x)),
                                        static_cast<int>(std::floor(p.y)))) {
                        return true;
                    }
                }
                if (hopelessGrid(functionPatternFit(bits_, map, version, symbol.side))) {
                    offered.push_back(version);
                    return false;
                }
                return true;
            };
            // Where the alignment patterns next to the top-left finder were not found through
            // one transform, another that puts them in much the same places is not followed.
            const double nearFinder =
                version >= 7 ? decoderVersionTable[version].alignmentPositions[0] + 0.5 : 0;
            for (const PerspectiveTransform& transform : transforms) {
                const int format =
                    formatDistanceThrough(bits_, transform, symbol.side, symbol.modules);
                if (format > 3) {
                    continue;
                }
                if (format <= 2 && formatRead == 0) {
                    formatRead = version;
                }
                // Far from the finders a bent or curved symbol leaves the one transform; the
                // regions' own transforms follow it.
                if (version >= 7) {
                    const std::array<PicturePoint, 3> firstLooks{
                        transform.map(nearFinder, nearFinder), transform.map(nearFinder, 6.5),
                        transform.map(6.5, nearFinder)};
                    const bool missedBefore = std::any_of(
                        latticeMissed.begin(), latticeMissed.end(), [&](const auto& miss) {
                            const auto& [missedVersion, looks] = miss;
                            if (missedVersion != version) {
                                return false;
                            }
                            for (int k = 0; k < 3; ++k) {
                                if (std::hypot(looks[k].x - firstLooks[k].x,
                                               looks[k].y - firstLooks[k].y) >
                                    kSameSearch * frame.moduleSize) {
                                    return false;
                                }
                            }
                            return true;
                        });
                    const std::optional<RegionTransform> regions =
                        missedBefore ? std::nullopt
                                     : regionTransform(bits_, transform, version, frame.moduleSize);
                    if (!missedBefore && !regions) {
                        latticeMissed.emplace_back(version, firstLooks);
                    }
                    if (regions && timingAlternatesThrough(bits_, *regions, symbol.side, format) &&
                        worthSampling(*regions) &&
                        sampleGrid(bits_, *regions, symbol.side, frame.moduleSize,
                                   symbol.modules)) {
                        setCorners(symbol, *regions);
                        if (offerOriented(symbol, accept)) {
                            return true;
                        }
                        offered.push_back(version);
                    }
                }
                if (timingAlternatesThrough(bits_, transform, symbol.side, format) &&
                    worthSampling(transform) &&
                    sampleGrid(bits_, transform, symbol.side, frame.moduleSize, symbol.modules)) {
                    setCorners(symbol, transform);
                    if (offerOriented(symbol, accept)) {
                        return true;
                    }
                    offered.push_back(version);
                }
            }
        }
        return false;
    };
    if (locateFrom(frame, versions)) {
        return true;
    }
    if (offeredOut) {
        *offeredOut = offered;
    }
    if (offered.empty()) {
        // A strong tilt may bend the timing patterns away from the centres' map: the finders'
        // squares follow it.
        return formatRead != 0 && formatRead < 7 && locateFrom(frame, {formatRead}, true);
    }
    if (again) {
        return false;
    }
    // Centres averaged over scan lines drift in blur and on curved paper; the middle of each
    // finder's edges gives another frame, worth sampling only where it differs and only in
    // the first version whose format and timing were read.
    Frame recentred = frame;
    PicturePoint* centres[3] = {&recentred.topLeft, &recentred.topRight, &recentred.bottomLeft};
    double moved = 0;
    for (int k = 0; k < 3; ++k) {
        if (pitches.along[k] > 0 && pitches.down[k] > 0) {
            centres[k]->x += pitches.alongShift[k] * pitches.alongUnit.x +
                             pitches.downShift[k] * pitches.downUnit.x;
            centres[k]->y += pitches.alongShift[k] * pitches.alongUnit.y +
                             pitches.downShift[k] * pitches.downUnit.y;
            moved = std::max(moved, std::hypot(pitches.alongShift[k], pitches.downShift[k]));
        }
    }
    if (moved > kLeastRecentring * frame.moduleSize && locateFrom(recentred, {offered.front()})) {
        return true;
    }
    // Without alignment patterns to follow it, a strong perspective shows only in the
    // finders' own squares; worth their search only where a grid was read.
    return offered.front() < 7 && locateFrom(frame, {offered.front()}, true);
}

}  // namespace glyphor
