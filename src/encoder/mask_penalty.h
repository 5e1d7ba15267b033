#pragma once

#include <array>
#include <cstdint>

#include "symbology/module_matrix.h"

namespace glyphor {

// One column or row of a symbol as bits: module k at bit k + kPackedLineOffset, so that the
// positions just before and after the line read light like the outside of the symbol.
inline constexpr int kPackedLineOffset = 4;
inline constexpr int kPackedLineWords = 3;
using PackedLine = std::array<std::uint64_t, kPackedLineWords>;

// The dark modules of a symbol, by column and by row, for scoring a mask candidate with
// word operations.
struct PackedSymbol {
    int side = 0;
    std::array<PackedLine, kMatrixStride> columns;  // bit of column x: row y
    std::array<PackedLine, kMatrixStride> rows;     // bit of row y: column x
};

// Packs the modules whose value has a bit of darkMask set as dark.
void packSymbol(const ModuleMatrix& modules, int side, std::uint8_t darkMask, PackedSymbol& out);

// The four penalty rules; maskPenalty is their sum.
// Runs of five or more equal modules in a column or row: length - 2 each.
int penaltyRuns(const PackedSymbol& symbol);
// Every 2 x 2 block of one colour, overlapping blocks included: 3 each.
int penaltyBlocks(const PackedSymbol& symbol);
// Dark-light-dark-dark-dark-light-dark with a light module on both sides and four light
// modules on at least one side, outside the symbol counting as light: 40 each.
int penaltyFinderLike(const PackedSymbol& symbol);
// 10 per whole 5 points that the truncated light percentage lies away from 50.
int penaltyProportion(const PackedSymbol& symbol);
int maskPenalty(const PackedSymbol& symbol);

}  // namespace glyphor
