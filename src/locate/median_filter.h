#pragma once

#include <cstdint>
#include <vector>

#include "image/grey_image.h"

namespace glyphor {

// Every level replaced by the median of its 3 x 3 neighbourhood (edges repeated): removes
// isolated specks while keeping edges where they are. storage: a buffer to make the levels in
// (see GreyImage).
GreyImage medianFiltered(const GreyImage& image, std::vector<std::uint8_t>&& storage = {});

}  // namespace glyphor
