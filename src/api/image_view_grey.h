#pragma once

#include "glyphor/image_view.h"
#include "image/grey_image.h"

namespace glyphor {

// The view's grey levels: grey pixels in place, colours weighed once. Throws Error(Usage) for
// a view without pixels, a format out of range or a row stride shorter than a row, and
// PictureError for a picture larger than a file may hold.
GreyImage greyOfView(const ImageView& image);

// The checks of greyOfView alone, for calls that copy the view's pixels another way.
void checkView(const ImageView& image);

}  // namespace glyphor
