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

// The same as the symbol mirrored would give. Its format cells lie in row and column 8 beside
// the finders, which mirroring swaps among themselves, so only they change places, and back.
int mirroredQrFormatDistance(SampledSymbol& symbol) {
    const int side = symbol.side;
    auto swapCells = [&] {
        for (int k = 0; k < 9; ++k) {
            std::swap(symbol.modules[moduleIndex(k, 8)], symbol.modules[moduleIndex(8, k)]);
            std::swap(symbol.modules[moduleIndex(side - 1 - k, 8)],
                      symbol.modules[moduleIndex(8, side - 1 - k)]);
        }
    };
    swapCells();
    const int distance = qrFormatDistance(symbol);
    swapCells();
    return distance;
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
    // As the general offer, with the whole symbol mirrored only to be offered so.
    const int asSampled = qrFormatDistance(symbol);
    const int mirrored = mirroredQrFormatDistance(symbol);
    auto offerMirrored = [&] {
        transposeSymbol(symbol);
        if (accept(symbol)) {
            return true;
        }
        transposeSymbol(symbol);
        return false;
    };
    if (mirrored < asSampled && offerMirrored()) {
        return true;
    }
    if (asSampled <= 3 && accept(symbol)) {
        return true;
    }
    return mirrored <= 3 && mirrored >= asSampled && offerMirrored();
}

}  // namespace glyphor
