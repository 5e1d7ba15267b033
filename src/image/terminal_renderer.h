#pragma once

#include <string>

#include "image/symbol_image.h"
#include "symbology/module_matrix.h"

namespace glyphor {

// Draws the symbol as UTF-8 text, two module rows per line with the half and full block
// characters, the quiet zone of four modules included (a half row of extra light border ends
// the odd last line).
//
// Which cells get the ink: the glyphs draw the light modules, and every line sets bright white
// ink on a black cell background with SGR escapes and resets them before its newline. So the
// symbol shows dark on light in dark-on-light and light-on-dark terminals alike; a terminal
// that ignores the escapes draws light modules in its text colour, which is right for the usual
// light-on-dark terminal. `quietZone` replaces the four modules of border. Empty for a side
// outside 1..kMatrixStride or a quiet zone outside 0..kMaxQuietZone.
std::string renderSymbolForTerminal(const ModuleMatrix& modules, int side,
                                    int quietZone = kQuietZoneModules);
// The same for a symbol of width x height modules.
std::string renderSymbolForTerminal(const ModuleMatrix& modules, int width, int height,
                                    int quietZone);

}  // namespace glyphor
