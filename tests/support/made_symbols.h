#pragma once

#include <utility>
#include <vector>

#include <glyphor/symbol.h>

#include "support/qrencode.h"

namespace glyphor::test {

// The public API's symbol as a module matrix.
MatrixSymbol matrixOf(const Symbol& made);

// A symbol of the version and level whose data are the bit stream given, (value, bit count)
// in order, padded as the encoder pads: for modes and fields no making option writes.
MatrixSymbol symbolOfBits(int version, int ecLevel,
                          const std::vector<std::pair<unsigned, int>>& bits);

}  // namespace glyphor::test
