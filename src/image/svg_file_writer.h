#pragma once

#include <string>

#include "image/raster.h"
#include "image/symbol_image.h"
#include "symbology/module_matrix.h"

namespace glyphor {

// An SVG of the symbol: the viewBox counts modules (side + 8 with the quiet zone of four), the
// background is one rectangle and the dark modules one path of row runs, drawn with
// crispEdges so module edges stay sharp at any scale. width and height are the side in
// modules times moduleSize. `quietZone` replaces the four modules of border. Empty for a side
// outside 1..kMatrixStride, a module size outside 1..kMaxModuleSize or a quiet zone outside
// 0..kMaxQuietZone.
std::string buildSymbolSvg(const ModuleMatrix& modules, int side, int moduleSize,
                           ColorRef foreground, ColorRef background,
                           int quietZone = kQuietZoneModules);
// The same for a symbol of width x height modules.
std::string buildSymbolSvg(const ModuleMatrix& modules, int width, int height, int moduleSize,
                           ColorRef foreground, ColorRef background, int quietZone);

// Writes buildSymbolSvg's text to path as replaceFileContents does; false, with an existing
// file left as it was and the reason in reason when given, on failure.
bool writeSvgFile(const std::string& path, const ModuleMatrix& modules, int side, int moduleSize,
                  ColorRef foreground, ColorRef background, std::string* reason = nullptr);

}  // namespace glyphor
