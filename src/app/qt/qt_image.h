#pragma once

#include <QImage>

#include "glyphor/image.h"

namespace glyphor {

// A picture of the window system as the library's image, composed on white where it is
// transparent, as a loaded picture file is; empty when it is empty or too large to read.
Image imageFromQImage(const QImage& image);

// The image as the window system shows it (opaque RGB32); null when it is empty.
QImage qImageOf(const Image& image);

}  // namespace glyphor
