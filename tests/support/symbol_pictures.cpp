/*
 * Fills a symbol of a fixed version and level with nearly as much seeded text as fits, found in
 * shrinking steps, and draws it at a chosen scale.
 */
#include "support/symbol_pictures.h"

#include <memory>

#include "encoder/symbol_encoder.h"
#include "image/symbol_image.h"
#include "support/symbol_fixtures.h"

namespace glyphor::test {

EncodedSymbol encodeFullSymbol(int version, int ecLevel, unsigned seed) {
    auto encoder = std::make_unique<SymbolEncoder>();
    const int side = 17 + 4 * version;
    EncodedSymbol symbol;
    // Version 2 starts at 25 * 25 / 8 = 78 bytes, then tries 70 and 63; if no length fits, the
    // symbol keeps side 0.
    for (int length = side * side / 8; length > 0; length = length * 9 / 10) {
        if (encoder->encode(ecLevel, version, false, -1, sampleText(length, seed)) &&
            encoder->version == version) {
            symbol.version = version;
            symbol.ecLevel = ecLevel;
            symbol.side = encoder->side;
            symbol.modules = encoder->modules;
            return symbol;
        }
    }
    return symbol;
}

Raster encodedPicture(const EncodedSymbol& symbol, int ppm) {
    const Raster image = buildSymbolImage(symbol.modules, symbol.side, 0x000000, 0xFFFFFF);
    return makeOutputImage(image, image.width() * ppm);
}

}  // namespace glyphor::test
