#pragma once

#include "glyphor/picture_limits.h"

namespace glyphor {

// Throws PictureError unless a width x height picture of the named format may be allocated.
void checkPictureSize(long long width, long long height, const char* format);

}  // namespace glyphor
