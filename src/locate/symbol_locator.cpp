#include "locate/symbol_locator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "decoder/decoder_tables.h"
#include "locate/alignment_search.h"
#include "locate/grid_sampler.h"
#include "locate/perspective_transform.h"
#include "locate/symbol_information.h"

namespace glyphor {
namespace {

struct Frame {
    PicturePoint topLeft;
    PicturePoint topRight;
    PicturePoint bottomLeft;
    double moduleSize = 0;
};

// The transform of a symbol of this side: the finders' centres, and the bottom-right
// alignment pattern where one is found near where they predict it.
PerspectiveTransform frameTransform(const BinaryPixels& bits, const Frame& f, int side,
                                    bool& alignmentFound) {
    const double far = side - 3.5;
    PerspectiveTransform affine;
    affine.fitAffine({PicturePoint{3.5, 3.5}, PicturePoint{far, 3.5}, PicturePoint{3.5, far}},
                     {f.topLeft, f.topRight, f.bottomLeft});
    alignmentFound = false;
    if (side <= 21) {
        return affine;
    }
    const double a = side - 6.5;
    const PicturePoint predicted = affine.map(a, a);
    // A tilt moves the far corner away from where the parallelogram puts it, more so in
    // larger symbols.
    const double radius = f.moduleSize * std::clamp(side * 0.1, 4.0, 12.0);
    const auto found = findAlignmentPattern(bits, predicted, f.moduleSize, radius);
    if (!found) {
        return affine;
    }
    PerspectiveTransform projective;
    if (!projective.fit({PicturePoint{3.5, 3.5}, PicturePoint{far, 3.5}, PicturePoint{3.5, far},
                         PicturePoint{a, a}},
                        {f.topLeft, f.topRight, f.bottomLeft, *found})) {
        return affine;
    }
    alignmentFound = true;
    return projective;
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
                found = findAlignmentPattern(bits, predicted, moduleSize, 2.5 * moduleSize);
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
void setCorners(LocatedSymbol& symbol, const Map& map) {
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
    LocatedSymbol symbol;
    for (std::size_t next = 0; next < versions.size(); ++next) {
        int version = versions[next];
        if (std::find(tried.begin(), tried.end(), version) != tried.end()) {
            continue;
        }
        tried.push_back(version);
        bool alignment = false;
        PerspectiveTransform transform = frameTransform(bits_, frame, 17 + 4 * version, alignment);
        symbol.version = version;
        symbol.side = 17 + 4 * version;
        if (!sampleGrid(bits_, transform, symbol.side, frame.moduleSize, symbol.modules)) {
            continue;
        }
        if (version >= 7) {
            const int read = readVersionInformation(symbol.modules, symbol.side);
            if (read != 0 && read != version) {
                if (std::find(tried.begin(), tried.end(), read) != tried.end()) {
                    continue;
                }
                // The version information outranks the distance.
                version = read;
                tried.push_back(version);
                transform = frameTransform(bits_, frame, 17 + 4 * version, alignment);
                symbol.version = version;
                symbol.side = 17 + 4 * version;
                if (!sampleGrid(bits_, transform, symbol.side, frame.moduleSize, symbol.modules)) {
                    continue;
                }
            }
        }
        if (version >= 7) {
            const RegionTransform regions =
                regionTransform(bits_, transform, version, frame.moduleSize);
            LocatedSymbol local = symbol;
            if (sampleGrid(bits_, regions, local.side, frame.moduleSize, local.modules)) {
                setCorners(local, regions);
                if (orientByFormat(local) && accept(local)) {
                    return true;
                }
            }
        }
        setCorners(symbol, transform);
        if (orientByFormat(symbol) && accept(symbol)) {
            return true;
        }
    }
    return false;
}

}  // namespace glyphor
