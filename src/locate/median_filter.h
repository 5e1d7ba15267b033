#pragma once

#include "image/grey_image.h"

namespace glyphor {

// Every level replaced by the median of its 3 x 3 neighbourhood (edges repeated): removes
// isolated specks while keeping edges where they are.
GreyImage medianFiltered(const GreyImage& image);

}  // namespace glyphor
