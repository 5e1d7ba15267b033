#include "locate/located_symbol.h"

#include <utility>

namespace glyphor {

void transposeSymbol(SampledSymbol& symbol) {
    for (int x = 0; x < symbol.side; ++x) {
        for (int y = x + 1; y < symbol.side; ++y) {
            std::swap(symbol.modules[moduleIndex(x, y)], symbol.modules[moduleIndex(y, x)]);
        }
    }
    std::swap(symbol.corners[1], symbol.corners[3]);
}

}  // namespace glyphor
