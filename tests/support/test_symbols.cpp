/*
 * Makes test pictures from given bytes, encoding them and drawing through symbolPicture, and
 * builds digit strings that fill a version and level to the last few bits.
 */
#include "support/test_symbols.h"

#include <memory>

#include "symbology/decoder_tables.h"
#include "encoder/symbol_encoder.h"
#include "support/symbol_fixtures.h"

namespace glyphor::test {

MadeSymbol makeSymbolImage(std::string_view bytes, int ecLevel, int version, int maskPattern,
                           int moduleSize) {
    auto encoder = std::make_unique<SymbolEncoder>();
    MadeSymbol made;
    if (!encoder->encode(ecLevel, version, version == 0, maskPattern, bytes)) {
        return made;
    }
    MatrixSymbol symbol;
    symbol.modules = encoder->modules;
    symbol.side = encoder->side;
    made.image = symbolPicture(symbol, moduleSize);
    made.ok = true;
    made.version = encoder->version;
    made.maskPattern = encoder->maskPattern;
    return made;
}

std::string fillingDigits(int version, int ecLevel) {
    const int capacity = 8 * decoderVersionTable[version].dataCodewords[ecLevel];
    // Besides the count field, 4 bits go to the mode indicator. Version 1 at level L: 152 - 4 - 10
    // = 138 bits, so 13 groups give 39 digits and the 8 bits left take two more, 41 in all.
    const int room = capacity - 4 - countIndicatorWidths[kCountRowNumeric][versionGroup(version)];
    // Three digits take 10 bits, two 7 and one 4.
    const int n = room / 10 * 3 + (room % 10 >= 7 ? 2 : room % 10 >= 4 ? 1 : 0);
    std::string digits;
    for (int i = 0; i < n; ++i) {
        digits += static_cast<char>('0' + (7 * i + version) % 10);
    }
    return digits;
}

}  // namespace glyphor::test
