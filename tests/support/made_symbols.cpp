/*
 * Builds module matrices either by copying a finished Symbol or by driving SymbolEncoder's steps
 * by hand from raw bit fields. The second way fills the data bits first, then pads them, adds
 * error correction and places the modules.
 */
#include "support/made_symbols.h"

#include <memory>

#include "encoder/symbol_encoder.h"
#include "symbology/symbol_tables.h"

namespace glyphor::test {

MatrixSymbol matrixOf(const Symbol& made) {
    MatrixSymbol m;
    m.side = made.side();
    for (int y = 0; y < made.side(); ++y) {
        for (int x = 0; x < made.side(); ++x) {
            m.modules[moduleIndex(x, y)] = made.dark(x, y) ? 1 : 0;
        }
    }
    return m;
}

MatrixSymbol symbolOfBits(int version, int ecLevel,
                          const std::vector<std::pair<unsigned, int>>& bits) {
    auto encoder = std::make_unique<SymbolEncoder>();
    encoder->ecLevel = ecLevel;
    encoder->version = version;
    encoder->maskPattern = -1;
    encoder->dataCodewordBuf.fill(0);
    int at = 0;
    for (const auto& [value, count] : bits) {
        // appendBits returns the position after the field, where the next one starts; the last is
        // the total bit count.
        at = encoder->appendBits(count, at, value);
    }
    encoder->dataBitCount = at;
    encoder->completeBitStream(encoderVersionTable[version].dataCodewords[ecLevel]);
    encoder->makeErrorCorrection();
    // Version 1 gives 21 modules, version 40 gives 177.
    encoder->side = 17 + 4 * version;
    encoder->placeModules();
    MatrixSymbol m;
    m.side = encoder->side;
    for (int x = 0; x < m.side; ++x) {
        for (int y = 0; y < m.side; ++y) {
            // Only bit 0 says dark or light.
            m.modules[moduleIndex(x, y)] = encoder->modules[moduleIndex(x, y)] & 1;
        }
    }
    return m;
}

}  // namespace glyphor::test
