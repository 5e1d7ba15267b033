#pragma once

#include "image/grey_image.h"

namespace glyphor {

// The least difference of grey levels, between the dark and the light runs across a place
// that looks like a finder pattern, that sensor noise alone hardly ever makes: three times
// the picture's noise, estimated from the differences of neighbouring pixels. Noise-free
// pictures give 0, so nothing is rejected there.
int finderContrastFloor(const GreyImage& image);

}  // namespace glyphor
