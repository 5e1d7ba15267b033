#pragma once

#include "glyphor/drawing.h"
#include "image/raster.h"
#include "symbology/module_matrix.h"

namespace glyphor {

// Width of the light border around a generated symbol, in modules.
inline constexpr int kQuietZoneModules = 4;

// kMinModuleSize and kMaxModuleSize, the module sizes offered, come with the drawing options.

// The unscaled symbol: one pixel per module, a quiet zone of four modules (or `quietZone`) on
// every side (side + 8 pixels square), dark modules in `foreground`, everything else in
// `background`. A side outside 1..kMatrixStride or a quiet zone outside 0..kMaxQuietZone
// gives an empty raster.
Raster buildSymbolImage(const ModuleMatrix& modules, int side, ColorRef foreground,
                        ColorRef background, int quietZone = kQuietZoneModules);
// The same for a symbol of width x height modules.
Raster buildSymbolImage(const ModuleMatrix& modules, int width, int height, ColorRef foreground,
                        ColorRef background, int quietZone);

// The top-left min(W, H) square of a loaded picture, pixel for pixel.
Raster buildLoadedImage(const Raster& picture);

// Side of the image that files and the clipboard receive: the symbol image itself for a
// loaded picture, otherwise the module size (clamped to 1..20) times its side.
int outputSide(int imageSide, int moduleSize, bool loadedImage);

// Stretches the square symbol image onto outputSide x outputSide pixels; a whole factor makes
// every pixel a block. Empty when either side is not positive.
Raster makeOutputImage(const Raster& symbolImage, int outputSide);
// The symbol image, of any shape, with every pixel a moduleSize block (kMinModuleSize to
// kMaxModuleSize). Empty for an empty image or a module size out of range.
Raster scaleSymbolImage(const Raster& symbolImage, int moduleSize);

}  // namespace glyphor
