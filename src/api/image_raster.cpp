/*
 * Copies pixels between the byte layouts of callers and the core's Raster, opaque in both
 * directions. The view is checked before its rows are read, because a null pointer or a short
 * stride would send the reads outside the picture.
 */
#include "api/image_raster.h"

#include "api/image_view_grey.h"
#include "glyphor/error.h"
#include "image/picture_error.h"

namespace glyphor {

Raster rasterOf(const ImageView& view) {
    try {
        checkView(view);
    } catch (const PictureError& e) {
        throw Error(ErrorKind::Picture, e.what());
    }
    const int channels = bytesPerPixel(view.format());
    const bool bgr = view.format() == PixelFormat::Bgr || view.format() == PixelFormat::Bgra;
    // Only red and blue trade places between the RGB and BGR orders; green is byte 1 in both.
    const int r = bgr ? 2 : 0, b = bgr ? 0 : 2;
    Raster raster(view.width(), view.height());
    for (int y = 0; y < view.height(); ++y) {
        // Each row starts from the stride, not from where the last one ended, so padding after the
        // pixels is skipped.
        const std::uint8_t* p = view.pixels() + y * view.rowStride();
        RasterPixel* out = raster.row(y);
        for (int x = 0; x < view.width(); ++x, p += channels) {
            switch (channels) {
                case 1:
                    out[x] = makePixel(p[0], p[0], p[0]);
                    break;
                case 3:
                    out[x] = makePixel(p[r], p[1], p[b]);
                    break;
                default:
                    // Four-channel pixels are blended here, since a Raster keeps no transparency.
                    out[x] = makePixelOverWhite(p[r], p[1], p[b], p[3]);
                    break;
            }
        }
    }
    return raster;
}

Image imageOf(const Raster& raster) {
    Image image(raster.width(), raster.height());
    for (int y = 0; y < raster.height(); ++y) {
        const RasterPixel* in = raster.row(y);
        std::uint8_t* out = image.pixels() + y * image.rowStride();
        for (int x = 0; x < raster.width(); ++x, out += 4) {
            out[0] = pixelRed(in[x]);
            out[1] = pixelGreen(in[x]);
            out[2] = pixelBlue(in[x]);
            out[3] = 255;
        }
    }
    return image;
}

}  // namespace glyphor
