#include "locate/located_symbol.h"

#include <utility>

#include "symbology/symbol_information.h"

namespace glyphor {

void transposeSymbol(SampledSymbol& symbol) {
    for (int x = 0; x < symbol.side; ++x) {
        for (int y = x + 1; y < symbol.side; ++y) {
            std::swap(symbol.modules[moduleIndex(x, y)], symbol.modules[moduleIndex(y, x)]);
        }
    }
    std::swap(symbol.corners[1], symbol.corners[3]);
}

bool offerOriented(SampledSymbol& symbol, const SymbolAcceptor& accept) {
    const int asSampled = readFormatInformation(symbol.modules, symbol.side).distance;
    transposeSymbol(symbol);
    const int mirrored = readFormatInformation(symbol.modules, symbol.side).distance;
    if (mirrored < asSampled && accept(symbol)) {
        return true;
    }
    transposeSymbol(symbol);
    if (asSampled <= 3 && accept(symbol)) {
        return true;
    }
    if (mirrored <= 3 && mirrored >= asSampled) {
        transposeSymbol(symbol);
        if (accept(symbol)) {
            return true;
        }
        transposeSymbol(symbol);
    }
    return false;
}

}  // namespace glyphor
