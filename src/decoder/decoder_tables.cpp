#include "decoder/decoder_tables.h"

namespace glyphor {

// The encoder's table is constant-initialised, so it is complete before this copy is made.
const std::array<VersionRecord, 41> decoderVersionTable = [] {
    std::array<VersionRecord, 41> table = encoderVersionTable;
    table[1].alignmentCount = 1;
    table[1].alignmentPositions[0] = 14;
    return table;
}();

}  // namespace glyphor
