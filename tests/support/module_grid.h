#pragma once

#include <string>
#include <vector>

#include "image/raster.h"

namespace glyphor::test {

// Modules read back from a rendering, quiet zone included: grid[y][x], 1 = dark.
using ModuleGrid = std::vector<std::vector<int>>;

// From an SVG of one background rectangle and one path of "Mx yhNv1h-Nz" runs; the grid is the
// viewBox's size. Records a test failure for anything else in the path.
ModuleGrid readSvgModules(const std::string& svg);

// From block-character text, two module rows per line, glyphs drawing the light modules,
// each line wrapped in the colour escapes. Records a test failure for anything else.
ModuleGrid readTerminalModules(const std::string& text);

// Black dark modules on white, every module a scale x scale block.
Raster rasterFromModules(const ModuleGrid& grid, int scale);

}  // namespace glyphor::test
