#include "image/symbol_image.h"

#include <algorithm>
#include <limits>

namespace glyphor {

Raster buildSymbolImage(const ModuleMatrix& modules, int side, ColorRef foreground,
                        ColorRef background) {
    if (side < 1 || side > kMatrixStride) {
        return {};
    }
    const int imageSide = side + 2 * kQuietZoneModules;
    Raster image(imageSide, imageSide, pixelFromColorRef(background));
    const RasterPixel dark = pixelFromColorRef(foreground);
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            if (modules[moduleIndex(x, y)] != 0) {
                image.setPixel(x + kQuietZoneModules, y + kQuietZoneModules, dark);
            }
        }
    }
    return image;
}

Raster buildLoadedImage(const Raster& picture) {
    const int side = std::min(picture.width(), picture.height());
    Raster image(side, side);
    image.copyFrom(picture, 0, 0, side, side, 0, 0);
    return image;
}

int outputSide(int imageSide, int moduleSize, bool loadedImage) {
    if (imageSide <= 0 || imageSide > std::numeric_limits<int>::max() / kMaxModuleSize) {
        return 0;
    }
    if (loadedImage) {
        return imageSide;
    }
    return std::clamp(moduleSize, kMinModuleSize, kMaxModuleSize) * imageSide;
}

Raster makeOutputImage(const Raster& symbolImage, int outputSide) {
    if (symbolImage.empty() || outputSide <= 0) {
        return {};
    }
    const int side = std::min(symbolImage.width(), symbolImage.height());
    Raster output(outputSide, outputSide);
    output.stretchFrom(symbolImage, 0, 0, outputSide, outputSide, 0, 0, side, side);
    return output;
}

}  // namespace glyphor
