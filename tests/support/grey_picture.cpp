/*
 * Copies pictures pixel by pixel between one grey byte per pixel and a Raster, keeping size and
 * row order.
 */
#include "support/grey_picture.h"

namespace glyphor::test {

Raster toRaster(const GreyPicture& picture) {
    Raster raster(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        RasterPixel* row = raster.row(y);
        // The cast makes the row offset a std::size_t product, so it can't overflow int.
        const std::uint8_t* grey =
            picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) {
            row[x] = makePixel(grey[x], grey[x], grey[x]);
        }
    }
    return raster;
}

GreyPicture fromRaster(const Raster& raster) {
    GreyPicture picture(raster.width(), raster.height());
    for (int y = 0; y < raster.height(); ++y) {
        const RasterPixel* row = raster.row(y);
        for (int x = 0; x < raster.width(); ++x) {
            // Red and blue are dropped, so only grey rasters survive the round trip unchanged.
            picture.at(x, y) = pixelGreen(row[x]);
        }
    }
    return picture;
}

}  // namespace glyphor::test
