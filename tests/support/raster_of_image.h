#pragma once

#include "api/image_raster.h"
#include "glyphor/image.h"
#include "image/raster.h"

namespace glyphor::test {

// The fronts' pictures as the core's, for comparing with what the core makes.
inline Raster rasterOf(const Image& image) {
    return image.empty() ? Raster() : glyphor::rasterOf(image.view());
}

}  // namespace glyphor::test
