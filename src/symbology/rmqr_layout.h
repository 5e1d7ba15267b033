#pragma once

#include <cstdint>

#include "symbology/module_matrix.h"

namespace glyphor {

// Where the modules of a rectangular symbol lie: function patterns, the two format copies and
// the order of the codeword modules, the same for making and reading.

// Writes the function patterns of the size (finder, sub-finder, corner patterns, timing rows and
// columns, alignment patterns) and reserves both format areas, as `light` or `dark`; other
// modules are left as they are.
void placeRmqrFunctionPatterns(int size, ModuleMatrix& modules, std::uint8_t light,
                               std::uint8_t dark);

struct RmqrModule {
    int x;
    int y;
};
inline constexpr int kRmqrFormatBits = 18;
// Bit k (0 = least significant) of the format copy beside the finder (copy 0) or beside the
// sub-finder (copy 1).
RmqrModule rmqrFormatModule(int width, int height, int k, int copy);

// Visits the modules of a width x height symbol in codeword order (two-column strips from the
// column before the right edge's timing, upward and downward in turn), skipping those for
// which isFunction(x, y) holds.
template <typename IsFunction, typename Visit>
void visitRmqrCodewordModules(int width, int height, IsFunction isFunction, Visit visit) {
    bool upward = true;
    for (int right = width - 2; right >= 1; right -= 2) {
        for (int step = 0; step < height; ++step) {
            const int y = upward ? height - 1 - step : step;
            for (int x = right; x >= right - 1; --x) {
                if (!isFunction(x, y)) {
                    visit(x, y);
                }
            }
        }
        upward = !upward;
    }
}

// The one mask of the symbology: (y div 2 + x div 3) mod 2 = 0 inverts a data module.
constexpr bool rmqrMaskCondition(int x, int y) {
    return (y / 2 + x / 3) % 2 == 0;
}

}  // namespace glyphor
