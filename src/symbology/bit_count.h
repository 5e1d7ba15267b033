#pragma once

#include <cstdint>

namespace glyphor {

// The set bits of a word, counted in the register: without a population count instruction in
// the baseline target std::popcount becomes a library call, and the mask penalties and every
// format and version reading count bits in their inner loops.
[[gnu::always_inline]] constexpr int bitCount(std::uint64_t v) {
    v = v - ((v >> 1) & 0x5555555555555555U);
    v = (v & 0x3333333333333333U) + ((v >> 2) & 0x3333333333333333U);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0FU;
    return static_cast<int>((v * 0x0101010101010101U) >> 56);
}

// How many bits two codes differ in.
constexpr int codeDistance(std::uint32_t a, std::uint32_t b) {
    return bitCount(a ^ b);
}

static_assert(codeDistance(0, 0) == 0 && codeDistance(0xFFFFFFFFU, 0) == 32 &&
              codeDistance(0x5412, 0x5413) == 1 && codeDistance(0x7FFF, 0x0001) == 14 &&
              bitCount(~std::uint64_t{0}) == 64);

}  // namespace glyphor
