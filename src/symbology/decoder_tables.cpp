/*
 * Answers version lookups from the encoder's table, except version 1, whose changed copy is built
 * on the first call and shared by later ones.
 */
#include "symbology/decoder_tables.h"

namespace glyphor {

const VersionRecord& DecoderVersionTable::operator[](int version) const {
    if (version == 1) {
        static const VersionRecord first = [] {
            VersionRecord record = encoderVersionTable[1];
            record.alignmentCount = 1;
            record.alignmentPositions[0] = 14;
            return record;
        }();
        return first;
    }
    return encoderVersionTable[version];
}

}  // namespace glyphor
