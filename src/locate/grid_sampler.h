#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "locate/perspective_transform.h"
#include "symbology/binary_pixels.h"
#include "symbology/module_matrix.h"
#include "symbology/symbol_information.h"

namespace glyphor {

// Module coordinates to pixels region by region: the alignment patterns' lattice splits the
// symbol into cells, each with its own transform, so that a bent surface does not carry one
// region's error into the next.
class RegionTransform {
  public:
    // lines: module coordinates of the lattice lines, ascending (at least two); cells
    // (lines - 1) squared, indexed [row][column].
    RegionTransform(std::vector<double> lines, std::vector<PerspectiveTransform> cells)
        : lines_(std::move(lines)), cells_(std::move(cells)) {}

    PicturePoint map(double u, double v) const {
        return cells_[cellOf(v) * (lines_.size() - 1) + cellOf(u)].map(u, v);
    }

  private:
    std::size_t cellOf(double t) const {
        std::size_t c = 0;
        while (c + 2 < lines_.size() && t >= lines_[c + 1]) {
            ++c;
        }
        return c;
    }

    std::vector<double> lines_;
    std::vector<PerspectiveTransform> cells_;
};

namespace grid_sampling {

// Where the centre and the four vote points of each module lie, around u = column + 0.5 and
// v = row + 0.5.
constexpr std::array<std::pair<double, double>, 4> kVoteOffsets{
    std::pair{-0.25, -0.25}, std::pair{0.25, -0.25}, std::pair{-0.25, 0.25}, std::pair{0.25, 0.25}};

// Reads the modules through pixel(x, y, k), the pixel of module (x, y)'s centre for k 0, of
// its vote points for k 1 to 4.
template <class PixelOf>
bool sampleModules(const BinaryPixels& bits, const PixelOf& pixel, int width, int height,
                   double moduleSize, ModuleMatrix& modules) {
    const bool vote = moduleSize >= 3;
    int outside = 0;
    const int allowed = width * height / 50;
    auto sample = [&](int x, int y, int k) -> int {
        const auto [px, py] = pixel(x, y, k);
        if (!bits.contains(px, py)) {
            return -1;
        }
        return bits.at(px, py);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int centre = sample(x, y, 0);
            if (centre < 0) {
                modules[moduleIndex(x, y)] = 0;
                if (++outside > allowed) {
                    return false;
                }
                continue;
            }
            if (vote) {
                // The centre counts twice and wins ties, so a dark centre stays dark with one
                // dark point beside it and a light one turns dark only with all four: the first
                // point that agrees with the centre settles the vote.
                bool agreed = false;
                for (int k = 1; k <= 4; ++k) {
                    if (std::max(0, sample(x, y, k)) == centre) {
                        agreed = true;
                        break;
                    }
                }
                if (!agreed) {
                    centre ^= 1;
                }
            }
            modules[moduleIndex(x, y)] = static_cast<std::uint8_t>(centre);
        }
    }
    return true;
}

// The widest grid whose rows' and columns' products are kept.
constexpr int kMostKeptSide = 177;

}  // namespace grid_sampling

// Reads width x height modules at their centres through the map into modules (column x,
// row y, 1 dark). Where modules are several pixels wide, five points of each vote, so that specks
// do not flip them. False when more than a few module centres fall outside the picture.
template <class Map>
bool sampleGrid(const BinaryPixels& bits, const Map& map, int width, int height, double moduleSize,
                ModuleMatrix& modules) {
    using grid_sampling::kVoteOffsets;
    if constexpr (std::is_same_v<Map, PerspectiveTransform>) {
        if (width <= grid_sampling::kMostKeptSide && height <= grid_sampling::kMostKeptSide) {
            // The products of each column and row once, not for every module: the same
            // points to the bit.
            using Terms = PerspectiveTransform::Terms;
            std::array<std::array<Terms, 3>, grid_sampling::kMostKeptSide> columns;
            std::array<std::array<Terms, 3>, grid_sampling::kMostKeptSide> rows;
            for (int x = 0; x < width; ++x) {
                const double u = x + 0.5;
                columns[x] = {map.uTerms(u), map.uTerms(u + -0.25), map.uTerms(u + 0.25)};
            }
            for (int y = 0; y < height; ++y) {
                const double v = y + 0.5;
                rows[y] = {map.vTerms(v), map.vTerms(v + -0.25), map.vTerms(v + 0.25)};
            }
            // Offsets -0.25 and 0.25 are entries 1 and 2.
            auto sampleThrough = [&](const auto& pixelOfTerms) {
                auto pixel = [&](int x, int y, int k) {
                    if (k == 0) {
                        return pixelOfTerms(columns[x][0], rows[y][0]);
                    }
                    const auto& [du, dv] = kVoteOffsets[k - 1];
                    return pixelOfTerms(columns[x][du < 0 ? 1 : 2], rows[y][dv < 0 ? 1 : 2]);
                };
                return grid_sampling::sampleModules(bits, pixel, width, height, moduleSize,
                                                    modules);
            };
            // An upright symbol's map is affine: the same points without two divisions each.
            if (map.affine()) {
                return sampleThrough(
                    [&](const Terms& u, const Terms& v) { return map.pixelOfAffineTerms(u, v); });
            }
            return sampleThrough(
                [&](const Terms& u, const Terms& v) { return map.pixelOfTerms(u, v); });
        }
    }
    auto pixel = [&](int x, int y, int k) {
        const double u = x + 0.5;
        const double v = y + 0.5;
        if (k == 0) {
            return PerspectiveTransform::pixelOf(map.map(u, v));
        }
        const auto& [du, dv] = kVoteOffsets[k - 1];
        return PerspectiveTransform::pixelOf(map.map(u + du, v + dv));
    };
    return grid_sampling::sampleModules(bits, pixel, width, height, moduleSize, modules);
}

// The same for a square symbol of side x side modules.
template <class Map>
bool sampleGrid(const BinaryPixels& bits, const Map& map, int side, double moduleSize,
                ModuleMatrix& modules) {
    return sampleGrid(bits, map, side, side, moduleSize, modules);
}

// Samples only the format information's modules (into modules): how near a code it is as
// sampled or mirrored, whichever is nearer; 16 when neither is within 3 bits. Near the
// finders, so a map that holds there is enough.
template <class Map>
int formatDistanceThrough(const BinaryPixels& bits, const Map& map, int side,
                          ModuleMatrix& modules) {
    auto sample = [&](int x, int y) {
        const PicturePoint p = map.map(x + 0.5, y + 0.5);
        modules[moduleIndex(x, y)] =
            bits.atOrLight(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
    };
    for (int k = 0; k < 9; ++k) {
        sample(k, 8);
        sample(8, k);
        sample(side - 1 - k, 8);
        sample(8, side - 1 - k);
    }
    const int asSampled = readFormatInformation(modules, side).distance;
    for (int k = 0; k < 9; ++k) {
        std::swap(modules[moduleIndex(k, 8)], modules[moduleIndex(8, k)]);
        std::swap(modules[moduleIndex(side - 1 - k, 8)], modules[moduleIndex(8, side - 1 - k)]);
    }
    return std::min(asSampled, readFormatInformation(modules, side).distance);
}

// The version information read through the map, both copies, sampling nothing else.
template <class Map>
VersionFit versionThrough(const BinaryPixels& bits, const Map& map, int side) {
    VersionFit best;
    for (int copy = 0; copy < 2; ++copy) {
        best = nearerVersion(best, versionBits([&](int i, int j) {
                                 const int x = copy == 0 ? side - 11 + j : i;
                                 const int y = copy == 0 ? i : side - 11 + j;
                                 const PicturePoint p = map.map(x + 0.5, y + 0.5);
                                 return bits.atOrLight(static_cast<int>(std::floor(p.x)),
                                                       static_cast<int>(std::floor(p.y)));
                             }));
    }
    return best;
}

// Whether the timing patterns mostly alternate through the map: random texture comes within
// 3 bits of a format code about half the time, and passes this test hardly ever. A format
// within one bit is rare enough by chance to go without it (a logo may cover the timing
// patterns of a small symbol).
template <class Map>
bool timingAlternatesThrough(const BinaryPixels& bits, const Map& map, int side,
                             int formatDistance) {
    if (formatDistance <= 1) {
        return true;
    }
    auto sample = [&](int x, int y) {
        const PicturePoint p = map.map(x + 0.5, y + 0.5);
        return bits.atOrLight(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
    };
    int broken = 0;
    for (int k = 8; k < side - 8; ++k) {
        const int expected = k % 2 == 0 ? 1 : 0;
        broken += (sample(k, 6) != expected) + (sample(6, k) != expected);
    }
    return broken <= (side - 16) / 2;
}

}  // namespace glyphor
