#pragma once

#include "glyphor/image.h"
#include "glyphor/image_view.h"
#include "image/raster.h"

namespace glyphor {

// The core's pictures and the public ones, each from the other. A view becomes opaque, its
// transparent parts on white; its checks are those of readSymbols on a view.
Raster rasterOf(const ImageView& view);
Image imageOf(const Raster& raster);

}  // namespace glyphor
