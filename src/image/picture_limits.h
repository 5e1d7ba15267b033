#pragma once

#include <cstdint>

namespace glyphor {

// The search's start values stop well below these; larger pictures only cost memory.
inline constexpr long long kMaxPictureSide = 16384;
inline constexpr long long kMaxPicturePixels = 64'000'000;
inline constexpr std::uintmax_t kMaxPictureFileBytes = 512u * 1024 * 1024;

// Throws PictureError unless a width x height picture of the named format may be allocated.
void checkPictureSize(long long width, long long height, const char* format);

}  // namespace glyphor
