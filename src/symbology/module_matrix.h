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

// Modules on each side of a symbol of the version.
inline constexpr int versionSide(int version) {
    return 17 + 4 * version;
}
static_assert(versionSide(40) == kMatrixStride);

}  // namespace glyphor
