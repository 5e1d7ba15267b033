#pragma once

#include <cstdint>

namespace glyphor {

// The largest pictures read, from files, memory or views, and made as images: the search's
// start values stop well below these, so larger pictures would only cost memory. Beyond
// them a call throws Error(Picture).
inline constexpr long long kMaxPictureSide = 16384;
inline constexpr long long kMaxPicturePixels = 64'000'000;
// Picture files larger than this are not read.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 512u * 1024 * 1024;

}  // namespace glyphor
