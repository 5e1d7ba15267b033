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

namespace {

int qrFormatDistance(const SampledSymbol& symbol) {
    return readFormatInformation(symbol.modules, symbol.side).distance;
}

}  // namespace

bool offerOriented(SampledSymbol& symbol, const SymbolAcceptor& accept,
                   int (*formatDistance)(const SampledSymbol&)) {
    const int asSampled = formatDistance(symbol);
    transposeSymbol(symbol);
    const int mirrored = formatDistance(symbol);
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

bool offerOriented(SampledSymbol& symbol, const SymbolAcceptor& accept) {
    return offerOriented(symbol, accept, qrFormatDistance);
}

}  // namespace glyphor
