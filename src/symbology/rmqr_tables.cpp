/*
 * Works out the block layout, alignment columns, format codes and Reed-Solomon generators of
 * rectangular symbols. A width and height first become a size index, which the block and format
 * functions then take unchecked. The generators are multiplied out at compile time, so a lookup
 * only hands back a pointer into a constant table.
 */
#include "symbology/rmqr_tables.h"

namespace glyphor {
namespace {

struct GeneratorTable {
    std::array<std::array<std::uint8_t, kRmqrMaxBlockEcCodewords>, kRmqrMaxBlockEcCodewords + 1>
        exponents{};
};

// (x - alpha^0)...(x - alpha^(n-1)) multiplied out for every n, kept as exponents of alpha.
constexpr GeneratorTable makeGenerators() {
    std::array<int, 256> exp{};
    std::array<int, 256> log{};
    int v = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = v;
        log[v] = i;
        v <<= 1;
        if (v & 0x100) {
            v ^= kGfPrimitive;
        }
    }
    // Zero has no logarithm, so it is handled apart; exponents add modulo 255 because alpha^255 is
    // 1.
    auto mul = [&](int a, int b) { return a == 0 || b == 0 ? 0 : exp[(log[a] + log[b]) % 255]; };
    GeneratorTable t;
    for (int n = 1; n <= kRmqrMaxBlockEcCodewords; ++n) {
        // Coefficients, highest degree first; the leading 1 included.
        std::array<int, kRmqrMaxBlockEcCodewords + 1> c{};
        c[0] = 1;
        for (int i = 0; i < n; ++i) {
            const int root = exp[i];
            // Runs downward so that c[k - 1] still holds its value from before this factor.
            for (int k = i + 1; k >= 1; --k) {
                c[k] ^= mul(c[k - 1], root);
            }
        }
        for (int k = 0; k < n; ++k) {
            // The leading 1 is left out: for n = 2 the coefficients are 1, 3, 2 and the row starts
            // with the exponent of 3.
            t.exponents[n][k] = static_cast<std::uint8_t>(log[c[k + 1]]);
        }
    }
    return t;
}
constexpr GeneratorTable kGenerators = makeGenerators();

}  // namespace

// The shorter blocks, as count, total and data codewords: 43 data codewords in 2 blocks give one
// block of 21 here and one of 22 from rmqrBlocks2.
RsBlockInfo rmqrBlocks1(int size, int level) {
    const RmqrSize& s = rmqrSizes[size];
    const int blocks = s.blockCount[level];
    const int data = s.dataCodewords[level];
    const int ec = (s.totalCodewords - data) / blocks;
    const int longer = data % blocks;
    return {blocks - longer, data / blocks + ec, data / blocks};
}

RsBlockInfo rmqrBlocks2(int size, int level) {
    const RmqrSize& s = rmqrSizes[size];
    const int blocks = s.blockCount[level];
    const int data = s.dataCodewords[level];
    const int ec = (s.totalCodewords - data) / blocks;
    const int longer = data % blocks;
    // An even split has no longer blocks, so the second group is empty.
    if (longer == 0) {
        return {0, 0, 0};
    }
    return {longer, data / blocks + 1 + ec, data / blocks + 1};
}

RmqrAlignmentColumns rmqrAlignmentColumns(int width) {
    switch (width) {
        case 43:
            return {1, {21, 0, 0, 0}};
        case 59:
            return {2, {19, 39, 0, 0}};
        case 77:
            return {2, {25, 51, 0, 0}};
        case 99:
            return {3, {23, 49, 75, 0}};
        case 139:
            return {4, {27, 55, 83, 111}};
        default:
            return {0, {0, 0, 0, 0}};
    }
}

// Test for -1 before using the result as a size.
int rmqrSizeIndex(int width, int height) {
    for (int k = 0; k < kRmqrSizeCount; ++k) {
        if (rmqrSizes[k].width == width && rmqrSizes[k].height == height) {
            return k;
        }
    }
    return -1;
}

std::uint32_t rmqrFormatCode(int size, int level) {
    const auto data = static_cast<std::uint32_t>(level << 5 | size);
    std::uint32_t v = data << 12;
    // Each step clears the highest remaining data bit, leaving a 12-bit remainder below the six
    // data bits; no mask is applied here.
    for (int b = 17; b >= 12; --b) {
        if (v & (1u << b)) {
            v ^= kVersionGenerator << (b - 12);
        }
    }
    return data << 12 | v;
}

// Only the first ecCount entries of the row are meaningful; the rest stay 0.
const std::uint8_t* rmqrGeneratorExponents(int ecCount) {
    if (ecCount < 1 || ecCount > kRmqrMaxBlockEcCodewords) {
        return nullptr;
    }
    return kGenerators.exponents[ecCount].data();
}

}  // namespace glyphor
