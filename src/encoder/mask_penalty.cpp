#include "encoder/mask_penalty.h"

#include <bit>
#include <cstdlib>

namespace glyphor {
namespace {

// Bit b of the result is bit b + k of the line (k in 1..63): looks k modules ahead.
template <int k>
PackedLine ahead(const PackedLine& a) {
    return {(a[0] >> k) | (a[1] << (64 - k)), (a[1] >> k) | (a[2] << (64 - k)), a[2] >> k};
}

// Bit b of the result is bit b - k of the line: looks k modules back.
template <int k>
PackedLine behind(const PackedLine& a) {
    return {a[0] << k, (a[1] << k) | (a[0] >> (64 - k)), (a[2] << k) | (a[1] >> (64 - k))};
}

PackedLine operator&(const PackedLine& a, const PackedLine& b) {
    return {a[0] & b[0], a[1] & b[1], a[2] & b[2]};
}
PackedLine operator|(const PackedLine& a, const PackedLine& b) {
    return {a[0] | b[0], a[1] | b[1], a[2] | b[2]};
}
PackedLine operator^(const PackedLine& a, const PackedLine& b) {
    return {a[0] ^ b[0], a[1] ^ b[1], a[2] ^ b[2]};
}
PackedLine operator~(const PackedLine& a) {
    return {~a[0], ~a[1], ~a[2]};
}

int popcount(const PackedLine& a) {
    return std::popcount(a[0]) + std::popcount(a[1]) + std::popcount(a[2]);
}

// Bits first .. last (inclusive) set.
PackedLine bitRange(int first, int last) {
    PackedLine r{};
    for (int w = 0; w < kPackedLineWords; ++w) {
        for (int b = 0; b < 64; ++b) {
            int bit = w * 64 + b;
            if (bit >= first && bit <= last) {
                r[w] |= std::uint64_t{1} << b;
            }
        }
    }
    return r;
}

int lineRuns(const PackedLine& dark, const PackedLine& runStarts) {
    PackedLine same = ~(dark ^ ahead<1>(dark));
    // Bit set where the module and the four after it have one colour; a run of r >= 5
    // leaves r - 4 such bits in a row, and scores r - 2.
    PackedLine five = same & ahead<1>(same) & ahead<2>(same) & ahead<3>(same) & runStarts;
    return popcount(five) + 2 * popcount(five & ~behind<1>(five));
}

int lineFinderLike(const PackedLine& dark) {
    PackedLine light = ~dark;
    PackedLine core = dark & ahead<1>(light) & ahead<2>(dark) & ahead<3>(dark) & ahead<4>(dark) &
                      ahead<5>(light) & ahead<6>(dark);
    PackedLine border = behind<1>(light) & ahead<7>(light);
    PackedLine before = behind<2>(light) & behind<3>(light) & behind<4>(light);
    PackedLine after = ahead<8>(light) & ahead<9>(light) & ahead<10>(light);
    return 40 * popcount(core & border & (before | after));
}

}  // namespace

void packSymbol(const ModuleMatrix& modules, int side, std::uint8_t darkMask, PackedSymbol& out) {
    out.side = side;
    for (int i = 0; i < side; ++i) {
        out.columns[i] = {};
        out.rows[i] = {};
    }
    for (int x = 0; x < side; ++x) {
        const std::uint8_t* column = &modules[moduleIndex(x, 0)];
        int xBit = x + kPackedLineOffset;
        std::uint64_t rowBit = std::uint64_t{1} << (xBit & 63);
        for (int y = 0; y < side; ++y) {
            if (column[y] & darkMask) {
                int yBit = y + kPackedLineOffset;
                out.columns[x][yBit >> 6] |= std::uint64_t{1} << (yBit & 63);
                out.rows[y][xBit >> 6] |= rowBit;
            }
        }
    }
}

int penaltyRuns(const PackedSymbol& symbol) {
    const int side = symbol.side;
    // A run must have its fifth module inside the line.
    const PackedLine runStarts = bitRange(kPackedLineOffset, side - 5 + kPackedLineOffset);
    int score = 0;
    for (int i = 0; i < side; ++i) {
        score += lineRuns(symbol.columns[i], runStarts);
    }
    for (int i = 0; i < side; ++i) {
        score += lineRuns(symbol.rows[i], runStarts);
    }
    return score;
}

int penaltyBlocks(const PackedSymbol& symbol) {
    const int side = symbol.side;
    const PackedLine blockStarts = bitRange(kPackedLineOffset, side - 2 + kPackedLineOffset);
    int blocks = 0;
    for (int x = 0; x + 1 < side; ++x) {
        const PackedLine& a = symbol.columns[x];
        const PackedLine& b = symbol.columns[x + 1];
        PackedLine across = ~(a ^ b);
        PackedLine block = across & ahead<1>(across) & ~(a ^ ahead<1>(a)) & blockStarts;
        blocks += popcount(block);
    }
    return 3 * blocks;
}

int penaltyFinderLike(const PackedSymbol& symbol) {
    int score = 0;
    for (int i = 0; i < symbol.side; ++i) {
        score += lineFinderLike(symbol.columns[i]);
    }
    for (int i = 0; i < symbol.side; ++i) {
        score += lineFinderLike(symbol.rows[i]);
    }
    return score;
}

int penaltyProportion(const PackedSymbol& symbol) {
    const int total = symbol.side * symbol.side;
    if (total == 0) {
        return 0;
    }
    int dark = 0;
    for (int x = 0; x < symbol.side; ++x) {
        dark += popcount(symbol.columns[x]);
    }
    int percent = 100 * (total - dark) / total;
    return 10 * (std::abs(50 - percent) / 5);
}

int maskPenalty(const PackedSymbol& symbol) {
    return penaltyRuns(symbol) + penaltyBlocks(symbol) + penaltyFinderLike(symbol) +
           penaltyProportion(symbol);
}

}  // namespace glyphor
