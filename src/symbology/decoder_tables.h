#pragma once

#include <cstddef>

#include "symbology/symbol_tables.h"

namespace glyphor {

// The decoder's copy of the version table, indexed by version 0 to 40. It differs from the
// encoder's only in version 1, which lists an alignment position 14: the fourth corner of
// that version's sampling grid. The other symbology tables (format and version information
// codes, count widths) are the encoder's. Usable from any static initialiser.
class DecoderVersionTable {
  public:
    const VersionRecord& operator[](int version) const;
    static constexpr std::size_t size() { return 41; }
};

inline constexpr DecoderVersionTable decoderVersionTable{};

// Widest Reed-Solomon block layout: 81 blocks at 40-H.
inline constexpr int kMaxBlockCount = 81;

}  // namespace glyphor
