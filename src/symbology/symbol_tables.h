#pragma once

#include <array>
#include <cstdint>

// Constant tables of the symbology (Model 2, versions 1 to 40), shared by the encoder and,
// apart from the version table, by the decoder.
namespace glyphor {

// Error-correction level; also the index of every per-level table.
enum class EcLevel : int { L = 0, M = 1, Q = 2, H = 3 };

inline constexpr int kMinVersion = 1;
inline constexpr int kMaxVersion = 40;

// Extremes over all versions and levels; they size the encoder's and decoder's buffers.
inline constexpr int kMaxTotalCodewords = 3706;
inline constexpr int kMaxDataCodewords = 2956;
inline constexpr int kMaxBlockCodewords = 153;
inline constexpr int kMaxBlockDataCodewords = 123;
inline constexpr int kMaxBlockEcCodewords = 30;

// One group of Reed-Solomon blocks of equal size; an absent group is all zero.
struct RsBlockInfo {
    std::int32_t blockCount;
    std::int32_t totalPerBlock;  // data and error correction together
    std::int32_t dataPerBlock;
};

struct VersionRecord {
    std::int32_t version;
    std::int32_t totalCodewords;
    std::array<std::int32_t, 4> dataCodewords;  // by EcLevel
    std::int32_t alignmentCount;
    // Alignment centres other than 6, ascending; unused entries are 0.
    std::array<std::int32_t, 6> alignmentPositions;
    std::array<RsBlockInfo, 4> blocks1;  // by EcLevel
    // Blocks with one data codeword more than those of blocks1, same error correction.
    std::array<RsBlockInfo, 4> blocks2;
};

// Indexed by version; record 0 is all zero.
extern const std::array<VersionRecord, 41> encoderVersionTable;

// 0 for versions 1 to 9 (and 0, the automatic choice), 1 for 10 to 26, 2 for 27 to 40.
constexpr int versionGroup(int version) {
    if (version >= 27) {
        return 2;
    }
    if (version >= 10) {
        return 1;
    }
    return 0;
}

// Rows of countIndicatorWidths.
inline constexpr int kCountRowNumeric = 0;
inline constexpr int kCountRowAlphanumeric = 1;
inline constexpr int kCountRowByte = 2;
inline constexpr int kCountRowDoubleByte = 3;

// Width in bits of the character-count indicator, [mode row][version group].
extern const std::array<std::array<std::int32_t, 3>, 4> countIndicatorWidths;

// GF(256) with x^8 + x^4 + x^3 + x^2 + 1, alpha = 2.
inline constexpr int kGfPrimitive = 0x11D;
// gfExp[i] = alpha^i for i < 255, gfExp[255] = 1.
extern const std::array<std::uint8_t, 256> gfExp;
// gfLog[alpha^i] = i; gfLog[0] = 0 is never used as a logarithm.
extern const std::array<std::uint8_t, 256> gfLog;

// Entry n: the n exponents e0..e(n-1) of (x - alpha^0)...(x - alpha^(n-1)) =
// x^n + alpha^e0 x^(n-1) + ... + alpha^e(n-1); null where no block uses n codewords
// (n other than 2, 5 to 8, 10, 13 to 18 and the even counts 20 to 68).
inline constexpr int kGeneratorCount = 69;
extern const std::array<const std::uint8_t*, kGeneratorCount> generatorExponents;

// Level indicators of the format information, by EcLevel: L 01, M 00, Q 11, H 10.
inline constexpr std::array<std::uint32_t, 4> formatLevelIndicator = {1, 0, 3, 2};
inline constexpr std::uint32_t kFormatGenerator = 0x537;
inline constexpr std::uint32_t formatMask = 0x5412;
// BCH(15,5) codewords by 5-bit format value (level indicator << 3 | mask), before formatMask.
extern const std::array<std::uint32_t, 32> formatInfoCodes;

inline constexpr std::uint32_t kVersionGenerator = 0x1F25;
// BCH(18,6) codewords of versions 7 to 40; entry k belongs to version k + 7.
extern const std::array<std::uint32_t, 34> versionInfoCodes;

}  // namespace glyphor
