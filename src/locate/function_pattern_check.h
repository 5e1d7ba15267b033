#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "symbology/binary_pixels.h"
#include "symbology/module_matrix.h"
#include "symbology/picture_point.h"
#include "symbology/symbol_tables.h"

namespace glyphor {

// How many of a grid's timing and alignment modules come out wrong through a map, and how
// many were looked at. Found finders sit right in any grid fitted to them, so they say
// nothing; these modules lie where the version and the map put them.
struct FunctionPatternFit {
    int wrong = 0;
    int looked = 0;
};

// Reads the timing patterns and every alignment pattern (version 2 and up) of a square
// symbol through dark(x, y), the module at column x, row y.
template <class Dark>
FunctionPatternFit functionPatternFitOf(const Dark& dark, int version, int side) {
    FunctionPatternFit fit;
    auto check = [&](int x, int y, int expected) {
        ++fit.looked;
        fit.wrong += dark(x, y) != expected;
    };
    for (int k = 8; k < side - 8; ++k) {
        check(k, 6, k % 2 == 0);
        check(6, k, k % 2 == 0);
    }
    const VersionRecord& record = encoderVersionTable[version];
    if (record.alignmentCount == 0) {
        return fit;
    }
    const int count = record.alignmentCount + 1;
    auto position = [&](int k) { return k == 0 ? 6 : record.alignmentPositions[k - 1]; };
    for (int j = 0; j < count; ++j) {
        for (int i = 0; i < count; ++i) {
            // The three corners under the finders hold none.
            if ((i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0)) {
                continue;
            }
            const int cx = position(i);
            const int cy = position(j);
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    // Row and column 6 are the timing patterns', counted once.
                    if (cx + dx == 6 || cy + dy == 6) {
                        continue;
                    }
                    check(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
                }
            }
        }
    }
    return fit;
}

// The same sampled at the modules' centres through the map.
template <class Map>
FunctionPatternFit functionPatternFit(const BinaryPixels& bits, const Map& map, int version,
                                      int side) {
    return functionPatternFitOf(
        [&](int x, int y) {
            const PicturePoint p = map.map(x + 0.5, y + 0.5);
            return bits.atOrLight(static_cast<int>(std::floor(p.x)),
                                  static_cast<int>(std::floor(p.y)));
        },
        version, side);
}

// The same in a sampled grid.
inline FunctionPatternFit functionPatternFit(const ModuleMatrix& modules, int version, int side) {
    return functionPatternFitOf(
        [&](int x, int y) { return static_cast<int>(modules[moduleIndex(x, y)] & 1); }, version,
        side);
}

// A grid whose timing and alignment modules are this far from their patterns has lost its
// data too: symbols that correct stay far below, even with a logo over a fifth of them, while
// a wrong version or a map gone astray comes out near half wrong. Too few modules (the
// smallest versions) say nothing.
inline bool hopelessGrid(const FunctionPatternFit& fit) {
    constexpr int kFewestModules = 64;
    constexpr int kHopelessPercent = 35;
    return fit.looked >= kFewestModules && fit.wrong * 100 > kHopelessPercent * fit.looked;
}

// A grid this near its timing and alignment patterns is a symbol's, whether or not its data
// correct: the grids that read come out at most this far, texture and wrong versions near
// half wrong. From version 2 on (43 modules) a grid of chance modules fits so about once in a
// million; version 1's ten timing modules say nothing.
inline bool fitsItsPatterns(const FunctionPatternFit& fit) {
    constexpr int kFewestModules = 40;
    constexpr int kFittingPercent = 15;
    return fit.looked >= kFewestModules && fit.wrong * 100 <= kFittingPercent * fit.looked;
}

}  // namespace glyphor
