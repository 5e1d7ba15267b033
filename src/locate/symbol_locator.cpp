#include "locate/symbol_locator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "decoder/decoder_tables.h"
#include "locate/alignment_search.h"
#include "locate/finder_edge_corner.h"
#include "locate/grid_sampler.h"
#include "locate/perspective_transform.h"
#include "locate/symbol_information.h"

namespace glyphor {
namespace {

// One module's steps at (u, v) of the map.
ModuleSteps stepsAt(const PerspectiveTransform& t, double u, double v) {
    const PicturePoint at = t.map(u, v);
    const PicturePoint right = t.map(u + 1, v);
    const PicturePoint below = t.map(u, v + 1);
    return {{right.x - at.x, right.y - at.y}, {below.x - at.x, below.y - at.y}};
}

struct Frame {
    PicturePoint topLeft;
    PicturePoint topRight;
    PicturePoint bottomLeft;
    double moduleSize = 0;
};

// The transforms worth sampling a symbol of this side through, best first: through the
// bottom-right alignment pattern where one is found near where the finders predict it,
// through the corner the finders' edges give, and the parallelogram of the finder centres.
std::vector<PerspectiveTransform> frameTransforms(const BinaryPixels& bits, const Frame& f,
                                                  int side) {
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
        if (const auto found =
                findAlignmentPattern(bits, affine.map(a, a), stepsAt(affine, a, a), radius)) {
            through(PicturePoint{a, a}, *found);
        }
    }
    if (const auto corner = cornerFromFinderEdges(bits, affine, side)) {
        through(PicturePoint{double(side), double(side)}, *corner);
    }
    transforms.push_back(affine);
    return transforms;
}

// Every alignment pattern looked for where the transform predicts it; each cell of their
// lattice gets the transform of its four corners.
RegionTransform regionTransform(const BinaryPixels& bits, const PerspectiveTransform& global,
                                int version, double moduleSize) {
    const VersionRecord& record = decoderVersionTable[version];
    std::vector<double> lines{6.5};
    for (int k = 0; k < record.alignmentCount - 1; ++k) {
        lines.push_back(record.alignmentPositions[k] + 0.5);
    }
    const int n = static_cast<int>(lines.size());
    std::vector<PicturePoint> points(n * n);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const PicturePoint predicted = global.map(lines[i], lines[j]);
            const bool finderCorner =
                (i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0);
            std::optional<PicturePoint> found;
            if (!finderCorner) {
                found = findAlignmentPattern(bits, predicted, stepsAt(global, lines[i], lines[j]),
                                             2.5 * moduleSize);
            }
            points[j * n + i] = found ? *found : predicted;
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

template <class Map>
void setCorners(SampledSymbol& symbol, const Map& map) {
    const double s = symbol.side;
    symbol.corners = {map.map(0, 0), map.map(s, 0), map.map(s, s), map.map(0, s)};
}

}  // namespace

bool SymbolLocator::locate(const FinderCandidate& topLeft, const FinderCandidate& topRight,
                           const FinderCandidate& bottomLeft, double estimatedSide,
                           const SymbolAcceptor& accept) const {
    Frame frame{topLeft.centre, topRight.centre, bottomLeft.centre,
                (topLeft.moduleSize + topRight.moduleSize + bottomLeft.moduleSize) / 3};
    const int estimated =
        std::clamp(static_cast<int>(std::lround((estimatedSide - 17) / 4)), 1, 40);
    std::vector<int> versions{estimated};
    for (int d : {1, -1, 2, -2}) {
        if (estimated + d >= 1 && estimated + d <= 40 && (std::abs(d) == 1 || estimated >= 7)) {
            versions.push_back(estimated + d);
        }
    }
    std::vector<int> tried;
    SampledSymbol symbol;
    for (std::size_t next = 0; next < versions.size(); ++next) {
        const int version = versions[next];
        if (std::find(tried.begin(), tried.end(), version) != tried.end()) {
            continue;
        }
        tried.push_back(version);
        const std::vector<PerspectiveTransform> transforms =
            frameTransforms(bits_, frame, 17 + 4 * version);
        symbol.version = version;
        symbol.side = 17 + 4 * version;
        if (version >= 7 &&
            sampleGrid(bits_, transforms[0], symbol.side, frame.moduleSize, symbol.modules)) {
            const VersionFit read = readVersionInformation(symbol.modules, symbol.side);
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
        for (const PerspectiveTransform& transform : transforms) {
            if (!worthSampling(bits_, transform, symbol.side, symbol.modules)) {
                continue;
            }
            if (version >= 7) {
                const RegionTransform regions =
                    regionTransform(bits_, transform, version, frame.moduleSize);
                if (sampleGrid(bits_, regions, symbol.side, frame.moduleSize, symbol.modules)) {
                    setCorners(symbol, regions);
                    if (offerOriented(symbol, accept)) {
                        return true;
                    }
                }
            }
            if (sampleGrid(bits_, transform, symbol.side, frame.moduleSize, symbol.modules)) {
                setCorners(symbol, transform);
                if (offerOriented(symbol, accept)) {
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace glyphor
