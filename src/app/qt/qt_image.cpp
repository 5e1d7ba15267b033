#include "qt/qt_image.h"

#include "glyphor/error.h"

namespace glyphor {

Image imageFromQImage(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    // Premultiplied pictures are taken apart first; RGBA8888 holds the same bytes in any
    // byte order.
    const QImage rgba =
        image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGBA8888);
    try {
        // Transparent parts on white, as the reader sees them; a picture beyond the limits is
        // none.
        return Image(ImageView(rgba.constBits(), rgba.width(), rgba.height(), PixelFormat::Rgba,
                               rgba.bytesPerLine()));
    } catch (const Error&) {
        return {};
    }
}

QImage qImageOf(const Image& image) {
    if (image.empty()) {
        return QImage();
    }
    return QImage(image.pixels(), image.width(), image.height(), image.rowStride(),
                  QImage::Format_RGBA8888)
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace glyphor
