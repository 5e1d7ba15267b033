#include "encoder/mask_penalty.h"

#include <algorithm>
#include <cstdlib>

#include "symbology/bit_count.h"

namespace glyphor {
namespace {

// The first W words of a packed line: small symbols need fewer words than version 40, and
// every rule runs on exactly as many as the symbol needs.
template <int W>
struct Bits {
    std::uint64_t w[W];
};

template <int W>
Bits<W> load(const PackedLine& line) {
    Bits<W> r;
    for (int i = 0; i < W; ++i) {
        r.w[i] = line[i];
    }
    return r;
}

// Bit b of the result is bit b + k of the line (k in 1..63): looks k modules ahead.
template <int k, int W>
Bits<W> ahead(const Bits<W>& a) {
    Bits<W> r;
    for (int i = 0; i < W; ++i) {
        r.w[i] = (a.w[i] >> k) | (i + 1 < W ? a.w[i + 1] << (64 - k) : 0);
    }
    return r;
}

// Bit b of the result is bit b - k of the line: looks k modules back.
template <int k, int W>
Bits<W> behind(const Bits<W>& a) {
    Bits<W> r;
    for (int i = 0; i < W; ++i) {
        r.w[i] = (a.w[i] << k) | (i > 0 ? a.w[i - 1] >> (64 - k) : 0);
    }
    return r;
}

template <int W>
Bits<W> operator&(const Bits<W>& a, const Bits<W>& b) {
    Bits<W> r;
    for (int i = 0; i < W; ++i) {
        r.w[i] = a.w[i] & b.w[i];
    }
    return r;
}
template <int W>
Bits<W> operator|(const Bits<W>& a, const Bits<W>& b) {
    Bits<W> r;
    for (int i = 0; i < W; ++i) {
        r.w[i] = a.w[i] | b.w[i];
    }
    return r;
}
template <int W>
Bits<W> operator^(const Bits<W>& a, const Bits<W>& b) {
    Bits<W> r;
    for (int i = 0; i < W; ++i) {
        r.w[i] = a.w[i] ^ b.w[i];
    }
    return r;
}
template <int W>
Bits<W> operator~(const Bits<W>& a) {
    Bits<W> r;
    for (int i = 0; i < W; ++i) {
        r.w[i] = ~a.w[i];
    }
    return r;
}

template <int W>
[[gnu::always_inline]] inline int popcount(const Bits<W>& a) {
    int n = 0;
    for (int i = 0; i < W; ++i) {
        n += bitCount(a.w[i]);
    }
    return n;
}

// Bits first .. last (inclusive) set.
template <int W>
Bits<W> bitRange(int first, int last) {
    Bits<W> r;
    for (int i = 0; i < W; ++i) {
        const int lo = std::max(first - 64 * i, 0);
        const int hi = std::min(last - 64 * i, 63);
        r.w[i] = 0;
        if (lo <= hi) {
            const std::uint64_t upTo = hi == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << hi) - 1;
            r.w[i] = upTo & ~((std::uint64_t{1} << lo) - 1);
        }
    }
    return r;
}

template <int W>
int runs(const PackedSymbol& symbol) {
    const int side = symbol.side;
    // A run must have its fifth module inside the line.
    const Bits<W> runStarts = bitRange<W>(kPackedLineOffset, side - 5 + kPackedLineOffset);
    int score = 0;
    for (const auto* lines : {&symbol.columns, &symbol.rows}) {
        for (int i = 0; i < side; ++i) {
            const Bits<W> dark = load<W>((*lines)[i]);
            const Bits<W> same = ~(dark ^ ahead<1>(dark));
            // Set where a module and the four after it have one colour: a run of r >= 5
            // leaves r - 4 such bits in a row and scores r - 2.
            const Bits<W> five =
                same & ahead<1>(same) & ahead<2>(same) & ahead<3>(same) & runStarts;
            score += popcount(five) + 2 * popcount(five & ~behind<1>(five));
        }
    }
    return score;
}

template <int W>
int blocks(const PackedSymbol& symbol) {
    const int side = symbol.side;
    const Bits<W> blockStarts = bitRange<W>(kPackedLineOffset, side - 2 + kPackedLineOffset);
    int count = 0;
    for (int x = 0; x + 1 < side; ++x) {
        const Bits<W> a = load<W>(symbol.columns[x]);
        const Bits<W> b = load<W>(symbol.columns[x + 1]);
        const Bits<W> across = ~(a ^ b);
        count += popcount(across & ahead<1>(across) & ~(a ^ ahead<1>(a)) & blockStarts);
    }
    return 3 * count;
}

template <int W>
int finderLike(const PackedSymbol& symbol) {
    int count = 0;
    for (const auto* lines : {&symbol.columns, &symbol.rows}) {
        for (int i = 0; i < symbol.side; ++i) {
            const Bits<W> dark = load<W>((*lines)[i]);
            const Bits<W> light = ~dark;
            const Bits<W> core = dark & ahead<1>(light) & ahead<2>(dark) & ahead<3>(dark) &
                                 ahead<4>(dark) & ahead<5>(light) & ahead<6>(dark);
            const Bits<W> border = behind<1>(light) & ahead<7>(light);
            const Bits<W> before = behind<2>(light) & behind<3>(light) & behind<4>(light);
            const Bits<W> after = ahead<8>(light) & ahead<9>(light) & ahead<10>(light);
            count += popcount(core & border & (before | after));
        }
    }
    return 40 * count;
}

// The furthest bit a rule looks at is 4 past the last module's bit (the light modules after
// a finder-like pattern that ends on the last module), and everything up to there must read
// as outside.
template <template <int> class Rule>
int withWords(const PackedSymbol& symbol) {
    const int lastBit = symbol.side - 1 + kPackedLineOffset + 4;
    if (lastBit < 64) {
        return Rule<1>::score(symbol);
    }
    if (lastBit < 128) {
        return Rule<2>::score(symbol);
    }
    return Rule<3>::score(symbol);
}

template <int W>
struct Runs {
    static int score(const PackedSymbol& s) { return runs<W>(s); }
};
template <int W>
struct Blocks {
    static int score(const PackedSymbol& s) { return blocks<W>(s); }
};
template <int W>
struct FinderLike {
    static int score(const PackedSymbol& s) { return finderLike<W>(s); }
};

}  // namespace

void packSymbol(const ModuleMatrix& modules, int side, std::uint8_t darkMask, PackedSymbol& out) {
    out.side = side;
    for (int i = 0; i < side; ++i) {
        out.columns[i] = {};
        out.rows[i] = {};
    }
    for (int x = 0; x < side; ++x) {
        const std::uint8_t* column = &modules[moduleIndex(x, 0)];
        const int xBit = x + kPackedLineOffset;
        const std::uint64_t rowBit = std::uint64_t{1} << (xBit & 63);
        for (int y = 0; y < side; ++y) {
            if (column[y] & darkMask) {
                const int yBit = y + kPackedLineOffset;
                out.columns[x][yBit >> 6] |= std::uint64_t{1} << (yBit & 63);
                out.rows[y][xBit >> 6] |= rowBit;
            }
        }
    }
}

int penaltyRuns(const PackedSymbol& symbol) {
    return withWords<Runs>(symbol);
}

int penaltyBlocks(const PackedSymbol& symbol) {
    return withWords<Blocks>(symbol);
}

int penaltyFinderLike(const PackedSymbol& symbol) {
    return withWords<FinderLike>(symbol);
}

int penaltyProportion(const PackedSymbol& symbol) {
    const int total = symbol.side * symbol.side;
    if (total == 0) {
        return 0;
    }
    int dark = 0;
    for (int x = 0; x < symbol.side; ++x) {
        dark += popcount(load<kPackedLineWords>(symbol.columns[x]));
    }
    const int percent = 100 * (total - dark) / total;
    return 10 * (std::abs(50 - percent) / 5);
}

int maskPenalty(const PackedSymbol& symbol) {
    return penaltyRuns(symbol) + penaltyBlocks(symbol) + penaltyFinderLike(symbol) +
           penaltyProportion(symbol);
}

}  // namespace glyphor
