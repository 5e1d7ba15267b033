/*
 * Builds the decoder's version table at compile time from three short tables and a formula for the
 * symbol's capacity. For each version the total number of codewords is computed first, and the
 * block count and error correction length of each level then split it into short and long blocks.
 * Only the numbers that follow no simple rule are written out, so a change to one of them carries
 * through to the data counts and block sizes.
 */
#include "decoder/decoder_version_table.h"

namespace glyphor {
namespace {

// Error-correction codewords per block and number of blocks, by version (index 0 unused)
// and level L, M, Q, H. The block sizes follow from these and the module count.
constexpr int kEcPerBlock[41][4] = {
    {0, 0, 0, 0},     {7, 10, 13, 17},  {10, 16, 22, 28}, {15, 26, 18, 22}, {20, 18, 26, 16},
    {26, 24, 18, 22}, {18, 16, 24, 28}, {20, 18, 18, 26}, {24, 22, 22, 26}, {30, 22, 20, 24},
    {18, 26, 24, 28}, {20, 30, 28, 24}, {24, 22, 26, 28}, {26, 22, 24, 22}, {30, 24, 20, 24},
    {22, 24, 30, 24}, {24, 28, 24, 30}, {28, 28, 28, 28}, {30, 26, 28, 28}, {28, 26, 26, 26},
    {28, 26, 30, 28}, {28, 26, 28, 30}, {28, 28, 30, 24}, {30, 28, 30, 30}, {30, 28, 30, 30},
    {26, 28, 30, 30}, {28, 28, 28, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30},
    {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30},
    {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30}, {30, 28, 30, 30},
    {30, 28, 30, 30},
};

// Every entry from version 1 on must be nonzero, since buildTable divides by it.
constexpr int kBlockCount[41][4] = {
    {0, 0, 0, 0},     {1, 1, 1, 1},     {1, 1, 1, 1},     {1, 1, 2, 2},     {1, 2, 2, 4},
    {1, 2, 4, 4},     {2, 4, 4, 4},     {2, 4, 6, 5},     {2, 4, 6, 6},     {2, 5, 8, 8},
    {4, 5, 8, 8},     {4, 5, 8, 11},    {4, 8, 10, 11},   {4, 9, 12, 16},   {4, 9, 16, 16},
    {6, 10, 12, 18},  {6, 10, 17, 16},  {6, 11, 16, 19},  {6, 13, 18, 21},  {7, 14, 21, 25},
    {8, 16, 20, 25},  {8, 17, 23, 25},  {9, 17, 23, 34},  {9, 18, 25, 30},  {10, 20, 27, 32},
    {12, 21, 29, 35}, {12, 23, 34, 37}, {12, 25, 34, 40}, {13, 26, 35, 42}, {14, 28, 38, 45},
    {15, 29, 40, 48}, {16, 31, 43, 51}, {17, 33, 45, 54}, {18, 35, 48, 57}, {19, 37, 51, 60},
    {19, 38, 53, 63}, {20, 40, 56, 66}, {21, 43, 59, 70}, {22, 45, 62, 74}, {24, 47, 65, 77},
    {25, 49, 68, 81},
};

// Rows with fewer than six positions are filled up with zeros; alignmentCountOf has to agree with
// the number of positions written in each row.
constexpr int kAlignment[41][6] = {
    {},
    {14},
    {18},
    {22},
    {26},
    {30},
    {34},
    {22, 38},
    {24, 42},
    {26, 46},
    {28, 50},
    {30, 54},
    {32, 58},
    {34, 62},
    {26, 46, 66},
    {26, 48, 70},
    {26, 50, 74},
    {30, 54, 78},
    {30, 56, 82},
    {30, 58, 86},
    {34, 62, 90},
    {28, 50, 72, 94},
    {26, 50, 74, 98},
    {30, 54, 78, 102},
    {28, 54, 80, 106},
    {32, 58, 84, 110},
    {30, 58, 86, 114},
    {34, 62, 90, 118},
    {26, 50, 74, 98, 122},
    {30, 54, 78, 102, 126},
    {26, 52, 78, 104, 130},
    {30, 56, 82, 108, 134},
    {34, 60, 86, 112, 138},
    {30, 58, 86, 114, 142},
    {34, 62, 90, 118, 146},
    {30, 54, 78, 102, 126, 150},
    {24, 50, 76, 102, 128, 154},
    {28, 54, 80, 106, 132, 158},
    {32, 58, 84, 110, 136, 162},
    {26, 54, 82, 110, 138, 166},
    {30, 58, 86, 114, 142, 170},
};

// Versions 2 to 6 get 1, version 7 gets 2 and version 40 gets 6, the full width of a row.
constexpr int alignmentCountOf(int version) {
    return version == 1 ? 1 : version / 7 + 1;
}

// Data modules of a version (everything but function patterns and format/version areas),
// over 8: the codewords of the symbol.
constexpr int totalCodewordsOf(int version) {
    // The side is 4 * version + 17 modules. Its square less the finders with separators, the
    // timing patterns and the format area gives this polynomial.
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        // a counts the positions along one side, 6 included. The a * a - 3 patterns take 25
        // modules each, less the five that each pattern on a timing line shares with it.
        int a = version / 7 + 2;
        modules -= (25 * a - 10) * a - 55;
    }
    // Two version information blocks of 18 modules each.
    if (version >= 7) {
        modules -= 36;
    }
    // Modules left over after the last whole codeword are dropped: version 2 has 359, which makes
    // 44 codewords and 7 spare modules.
    return modules / 8;
}

constexpr std::array<DecoderVersionRecord, 41> buildTable() {
    std::array<DecoderVersionRecord, 41> table{};
    // Record 0 stays zero; its block counts of 0 could not be divided by.
    for (int v = 1; v <= 40; ++v) {
        DecoderVersionRecord& r = table[v];
        r.version = v;
        r.totalCodewords = totalCodewordsOf(v);
        r.alignmentCount = alignmentCountOf(v);
        for (int i = 0; i < 6; ++i) {
            r.alignmentPositions[i] = kAlignment[v][i];
        }
        for (int level = 0; level < 4; ++level) {
            int blocks = kBlockCount[v][level];
            int ec = kEcPerBlock[v][level];
            // Version 5 at level Q has 134 codewords in 4 blocks: 33 each with 2 left over. That
            // makes two blocks of 33 and two of 34, with 18 for error correction in each, so 15
            // and 16 data codewords.
            int shortLength = r.totalCodewords / blocks;
            int longBlocks = r.totalCodewords % blocks;
            r.dataCodewords[level] = r.totalCodewords - ec * blocks;
            r.blocks1[level] = {blocks - longBlocks, shortLength, shortLength - ec};
            r.blocks2[level] = longBlocks == 0 ? DecoderBlockInfo{0, 0, 0}
                                               : DecoderBlockInfo{longBlocks, shortLength + 1,
                                                                  shortLength + 1 - ec};
        }
    }
    return table;
}

}  // namespace

// constinit guarantees initialisation at compile time, so initialisers of other static objects can
// already read the table.
constinit const std::array<DecoderVersionRecord, 41> decoderVersionTable = buildTable();

// Checks the capacity formula at both ends of the version range; 3706 is also kMaxTotalCodewords.
static_assert(totalCodewordsOf(1) == 26 && totalCodewordsOf(40) == 3706);

}  // namespace glyphor
