#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "reader/symbol_reader.h"

namespace glyphor {

// The order in which the readings form their set's message (indexes into parts). Throws
// Error(Decode) when one is no part of a set, when they belong to different sets, when a
// position is there twice or when positions are missing; names[k] names parts[k].
std::vector<std::size_t> structuredAppendOrder(const std::vector<SymbolReading>& parts,
                                               const std::vector<std::string>& names);

// Throws Error(Decode) when the joined bytes do not give the set's parity.
void checkStructuredAppendParity(const SymbolReading& joined);

}  // namespace glyphor
