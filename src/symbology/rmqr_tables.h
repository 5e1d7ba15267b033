#pragma once

#include <array>
#include <cstdint>

#include "symbology/symbol_tables.h"

// Constant tables of the rectangular symbology (32 sizes from R7x43 to R17x139, levels M and
// H), shared by its encoder and decoder.
namespace glyphor {

inline constexpr int kRmqrSizeCount = 32;
inline constexpr int kRmqrMaxWidth = 139;
inline constexpr int kRmqrMaxHeight = 17;
inline constexpr int kRmqrMaxTotalCodewords = 232;
inline constexpr int kRmqrMaxDataCodewords = 152;
inline constexpr int kRmqrMaxBlockCodewords = 74;
inline constexpr int kRmqrMaxBlockEcCodewords = 30;

// The two levels the symbology has; also the index of its per-level tables.
inline constexpr int kRmqrLevelM = 0;
inline constexpr int kRmqrLevelH = 1;
// The table index of a level, -1 for L and Q.
constexpr int rmqrLevelIndex(EcLevel level) {
    return level == EcLevel::M ? kRmqrLevelM : level == EcLevel::H ? kRmqrLevelH : -1;
}

struct RmqrSize {
    std::int32_t height;
    std::int32_t width;
    std::int32_t totalCodewords;
    std::array<std::int32_t, 2> dataCodewords;  // M, H
    std::array<std::int32_t, 2> blockCount;     // M, H
    // Character-count indicator widths: numeric, alphanumeric, byte, Kanji.
    std::array<std::int32_t, 4> countWidths;
};

// Indexed by the size's 5-bit indicator: R7x43 = 0 ... R17x139 = 31, by height, then width.
// height, width, total codewords, data codewords M/H, blocks M/H, count-indicator widths
// numeric/alphanumeric/byte/Kanji.
// clang-format off
inline constexpr std::array<RmqrSize, kRmqrSizeCount> rmqrSizes = {{
    {7, 43, 13, {6, 3}, {1, 1}, {4, 3, 3, 2}},
    {7, 59, 21, {12, 7}, {1, 1}, {5, 5, 4, 3}},
    {7, 77, 32, {20, 10}, {1, 1}, {6, 5, 5, 4}},
    {7, 99, 44, {28, 14}, {1, 1}, {7, 6, 5, 5}},
    {7, 139, 68, {44, 24}, {1, 2}, {7, 6, 6, 5}},
    {9, 43, 21, {12, 7}, {1, 1}, {5, 5, 4, 3}},
    {9, 59, 33, {21, 11}, {1, 1}, {6, 5, 5, 4}},
    {9, 77, 49, {31, 17}, {1, 2}, {7, 6, 5, 5}},
    {9, 99, 66, {42, 22}, {1, 2}, {7, 6, 6, 5}},
    {9, 139, 99, {63, 33}, {2, 3}, {8, 7, 6, 6}},
    {11, 27, 15, {7, 5}, {1, 1}, {4, 4, 3, 2}},
    {11, 43, 31, {19, 11}, {1, 1}, {6, 5, 5, 4}},
    {11, 59, 47, {31, 15}, {1, 2}, {7, 6, 5, 5}},
    {11, 77, 67, {43, 23}, {1, 2}, {7, 6, 6, 5}},
    {11, 99, 89, {57, 29}, {2, 2}, {8, 7, 6, 6}},
    {11, 139, 132, {84, 42}, {2, 3}, {8, 7, 7, 6}},
    {13, 27, 21, {12, 7}, {1, 1}, {5, 5, 4, 3}},
    {13, 43, 41, {27, 13}, {1, 1}, {6, 6, 5, 5}},
    {13, 59, 60, {38, 20}, {1, 2}, {7, 6, 6, 5}},
    {13, 77, 85, {53, 29}, {2, 2}, {7, 7, 6, 6}},
    {13, 99, 113, {73, 35}, {2, 3}, {8, 7, 7, 6}},
    {13, 139, 166, {106, 54}, {3, 4}, {8, 8, 7, 7}},
    {15, 43, 51, {33, 15}, {1, 2}, {7, 6, 6, 5}},
    {15, 59, 74, {48, 26}, {1, 2}, {7, 7, 6, 5}},
    {15, 77, 103, {67, 31}, {2, 3}, {8, 7, 7, 6}},
    {15, 99, 136, {88, 48}, {2, 4}, {8, 7, 7, 6}},
    {15, 139, 199, {127, 69}, {3, 5}, {9, 8, 7, 7}},
    {17, 43, 61, {39, 21}, {1, 2}, {7, 6, 6, 5}},
    {17, 59, 88, {56, 28}, {2, 2}, {8, 7, 6, 6}},
    {17, 77, 122, {78, 38}, {2, 3}, {8, 7, 7, 6}},
    {17, 99, 160, {100, 56}, {3, 4}, {8, 8, 7, 6}},
    {17, 139, 232, {152, 76}, {4, 6}, {9, 8, 8, 7}},
}};
// clang-format on

// The blocks of a size and level: first group, and a second with one data codeword more and
// the same error correction (blockCount 0 when absent).
RsBlockInfo rmqrBlocks1(int size, int level);
RsBlockInfo rmqrBlocks2(int size, int level);

// Centres of the alignment columns of a width (27, 43, 59, 77, 99 or 139), ascending; count 0
// for other widths.
struct RmqrAlignmentColumns {
    int count;
    std::array<int, 4> centres;
};
RmqrAlignmentColumns rmqrAlignmentColumns(int width);

// The size indicator of width x height, -1 when the symbology has no such size.
int rmqrSizeIndex(int width, int height);

// Format information: 6 data bits (level bit, H = 1, then the size indicator) in a BCH(18,6)
// code with the generator of the version information, masked differently in the copy beside
// the finder and in the copy beside the sub-finder.
inline constexpr std::uint32_t kRmqrFormatMaskFinder = 0x1FAB2;
inline constexpr std::uint32_t kRmqrFormatMaskSubFinder = 0x20A7B;
// The unmasked 18-bit code of a size and level.
std::uint32_t rmqrFormatCode(int size, int level);

// Generator polynomial exponents, as generatorExponents, for every error-correction count the
// sizes use (1..kRmqrMaxBlockEcCodewords); null for others.
const std::uint8_t* rmqrGeneratorExponents(int ecCount);

}  // namespace glyphor
