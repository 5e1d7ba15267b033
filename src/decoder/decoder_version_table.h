#pragma once

#include <array>
#include <cstdint>

namespace glyphor {

// One group of Reed-Solomon blocks of equal size; an absent group is all zero.
struct DecoderBlockInfo {
    std::int32_t blockCount;
    std::int32_t totalPerBlock;
    std::int32_t dataPerBlock;
};

struct DecoderVersionRecord {
    std::int32_t version;
    std::int32_t totalCodewords;
    std::int32_t dataCodewords[4];  // by EcLevel
    std::int32_t alignmentCount;
    std::int32_t alignmentPositions[6];  // centres other than 6, ascending
    DecoderBlockInfo blocks1[4];         // short blocks, by EcLevel
    DecoderBlockInfo blocks2[4];         // long blocks (one data codeword more), by EcLevel
};

// The decoder's own copy of the version table, indexed by version (record 0 is empty). It
// differs from the standard only in version 1, which lists an alignment position 14: the
// sampling grid takes its fourth corner from there.
extern const std::array<DecoderVersionRecord, 41> decoderVersionTable;

// Character-count indicator widths by version group (0: 1-9, 1: 10-26, 2: 27-40).
inline constexpr int numericCountWidths[3] = {10, 12, 14};
inline constexpr int alphanumericCountWidths[3] = {9, 11, 13};
inline constexpr int byteCountWidths[3] = {8, 16, 16};
inline constexpr int hanziCountWidths[3] = {8, 10, 12};

inline constexpr int decoderVersionGroup(int version) {
    return version >= 27 ? 2 : version >= 10 ? 1 : 0;
}

inline constexpr int kMaxTotalCodewords = 3706;
inline constexpr int kMaxDataCodewords = 2956;
inline constexpr int kMaxBlockCount = 81;
inline constexpr int kMaxBlockLength = 153;

}  // namespace glyphor
