#pragma once

#include <cstdint>

namespace glyphor {

// How many bits two codes of up to 32 bits differ in. Counted in the register: without a
// population count instruction the standard one is a library call, and every format and
// version reading compares against each code.
constexpr int codeDistance(std::uint32_t a, std::uint32_t b) {
    std::uint32_t v = a ^ b;
    v = v - ((v >> 1) & 0x55555555U);
    v = (v & 0x33333333U) + ((v >> 2) & 0x33333333U);
    return static_cast<int>((((v + (v >> 4)) & 0x0F0F0F0FU) * 0x01010101U) >> 24);
}

static_assert(codeDistance(0, 0) == 0 && codeDistance(0xFFFFFFFFU, 0) == 32 &&
              codeDistance(0x5412, 0x5413) == 1 && codeDistance(0x7FFF, 0x0001) == 14);

}  // namespace glyphor
