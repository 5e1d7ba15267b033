#pragma once

#include <array>
#include <cstdint>

namespace glyphor {

// Room for version 40; column x, row y at index x * kMatrixStride + y.
inline constexpr int kMatrixStride = 177;
using ModuleMatrix = std::array<std::uint8_t, kMatrixStride * kMatrixStride>;

inline constexpr int moduleIndex(int x, int y) {
    return x * kMatrixStride + y;
}

}  // namespace glyphor
