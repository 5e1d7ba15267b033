#pragma once

#include <string>

#include "encoder/symbol_encoder.h"
#include "glyphor/symbol.h"

namespace glyphor {

// The rectangular symbology's settings, refused as bad usage: its levels, sizes and the
// features it has no place for.
void checkRmqrSettings(const MakeOptions& options);

// The rectangular symbol of the stored bytes (beyondLimit: more than kMaxTextBytes of them,
// not looked at). Throws Error(Encode) saying why no allowed size holds them.
Symbol makeRmqrSymbol(const MakeOptions& options, const std::string& bytes, bool beyondLimit,
                      const SymbolEncoder::Extensions& extensions);

}  // namespace glyphor
