#pragma once

#include "glyphor/drawing.h"
#include "glyphor/symbol.h"
#include "image/raster.h"

namespace glyphor {

// The symbol at one pixel per module with its quiet zone, in the drawing's colours: what the
// dialog shows and what every raster file is scaled from. Throws Error(Usage) for a symbol or
// options out of range.
Raster drawSymbolImage(const Symbol& symbol, const DrawOptions& options);

// That image scaled by the module size: the pixels of every raster file. Throws as
// drawSymbolImage, and Error(Usage) for a picture wider than a picture reader takes.
Raster drawOutputImage(const Symbol& symbol, const DrawOptions& options);

}  // namespace glyphor
