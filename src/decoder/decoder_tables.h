#pragma once

#include <array>
#include <cstdint>

namespace glyphor {

// The decoder's own copy of the version table's alignment data. Unlike the symbology, it
// gives version 1 a point at module 14: the fourth corner of that version's sampling grid.
struct DecoderVersionRecord {
    int version = 0;
    int alignmentCount = 0;
    // Alignment centres other than 6, ascending; entries past alignmentCount are 0.
    std::array<int, 6> alignmentPositions{};
};

extern const std::array<DecoderVersionRecord, 41> decoderVersionTable;

// The 18-bit version information codewords of versions 7 to 40 (entry k is version k + 7).
extern const std::array<std::uint32_t, 34> versionInfoCodes;

}  // namespace glyphor
