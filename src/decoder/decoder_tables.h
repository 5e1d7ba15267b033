#pragma once

#include <array>

#include "encoder/symbol_tables.h"

namespace glyphor {

// The decoder's copy of the version table. It differs from the encoder's only in version 1,
// which lists an alignment position 14: the fourth corner of that version's sampling grid.
// The other symbology tables (format and version information codes, count widths) are the
// encoder's.
extern const std::array<VersionRecord, 41> decoderVersionTable;

// Widest Reed-Solomon block layout: 81 blocks at 40-H.
inline constexpr int kMaxBlockCount = 81;

}  // namespace glyphor
