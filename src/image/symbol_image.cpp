/*
 * Turns a module matrix into a raster with one pixel per module, or crops a loaded picture to a
 * square, and then enlarges the result for output. Building and scaling are separate steps:
 * outputSide works out the pixel size that makeOutputImage stretches to, while scaleSymbolImage
 * takes a module size directly and also handles images that are not square.
 */
#include "image/symbol_image.h"

#include <algorithm>
#include <limits>

namespace glyphor {

Raster buildSymbolImage(const ModuleMatrix& modules, int side, ColorRef foreground,
                        ColorRef background, int quietZone) {
    return buildSymbolImage(modules, side, side, foreground, background, quietZone);
}

Raster buildSymbolImage(const ModuleMatrix& modules, int width, int height, ColorRef foreground,
                        ColorRef background, int quietZone) {
    if (width < 1 || width > kMatrixStride || height < 1 || height > kMatrixStride ||
        quietZone < 0 || quietZone > kMaxQuietZone) {
        return {};
    }
    // The raster starts out entirely in the background colour, so the quiet zone and the light
    // modules need no drawing and the loop sets only dark ones.
    Raster image(width + 2 * quietZone, height + 2 * quietZone, pixelFromColorRef(background));
    const RasterPixel dark = pixelFromColorRef(foreground);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if (modules[moduleIndex(x, y)] != 0) {
                image.setPixel(x + quietZone, y + quietZone, dark);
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
    // Dividing the limit by the largest module size ensures that the product below fits in an int.
    // The check comes first, so it also applies to loaded pictures.
    if (imageSide <= 0 || imageSide > std::numeric_limits<int>::max() / kMaxModuleSize) {
        return 0;
    }
    if (loadedImage) {
        return imageSide;
    }
    // An image side of 29 with module size 4 gives 116; a module size of 0 is raised to
    // kMinModuleSize, whereas scaleSymbolImage refuses it.
    return std::clamp(moduleSize, kMinModuleSize, kMaxModuleSize) * imageSide;
}

Raster makeOutputImage(const Raster& symbolImage, int outputSide) {
    if (symbolImage.empty() || outputSide <= 0) {
        return {};
    }
    // For an image that is not square, only the top-left square of the shorter side is stretched,
    // which keeps its proportions.
    const int side = std::min(symbolImage.width(), symbolImage.height());
    Raster output(outputSide, outputSide);
    output.stretchFrom(symbolImage, 0, 0, outputSide, outputSide, 0, 0, side, side);
    return output;
}

Raster scaleSymbolImage(const Raster& symbolImage, int moduleSize) {
    if (symbolImage.empty() || moduleSize < kMinModuleSize || moduleSize > kMaxModuleSize) {
        return {};
    }
    const int w = symbolImage.width() * moduleSize;
    const int h = symbolImage.height() * moduleSize;
    Raster output(w, h);
    output.stretchFrom(symbolImage, 0, 0, w, h, 0, 0, symbolImage.width(), symbolImage.height());
    return output;
}

}  // namespace glyphor
