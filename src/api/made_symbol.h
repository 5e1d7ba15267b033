#pragma once

#include "api/module_layout.h"
#include "encoder/symbol_encoder.h"
#include "glyphor/symbol.h"

namespace glyphor {

// The public form of the encoder's finished symbol, at the level it was made with.
inline Symbol symbolOf(const SymbolEncoder& encoder) {
    Symbol symbol;
    symbol.setVersion(encoder.version)
        .setMask(encoder.maskPattern)
        .setLevel(static_cast<Level>(encoder.ecLevel))
        .setSide(encoder.side)
        .setSymbology(encoder.symbology)
        .setWidth(encoder.width)
        .setHeight(encoder.height)
        .setModules(rowMajorModules(encoder.modules, encoder.width, encoder.height));
    return symbol;
}

}  // namespace glyphor
