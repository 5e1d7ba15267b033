#pragma once

#include <string>

#include "image/raster.h"
#include "support/qrencode.h"

namespace glyphor::test {

// A symbol of exactly this version holding seeded text close to its capacity: made by our
// encoder (ecLevel 0..3) or by the qrencode program at the path (level 'L', 'M', 'Q', 'H').
// Side 0 when none could be made.
MatrixSymbol encodeFullSymbol(int version, int ecLevel, unsigned seed);
MatrixSymbol qrencodeFullSymbol(const std::string& qrencode, int version, char level,
                                unsigned seed);

// The symbol as the dialog saves it: black on white, four modules of quiet zone, ppm pixels
// per module.
Raster symbolPicture(const MatrixSymbol& symbol, int ppm);

// Turned clockwise on screen by `turns` quarter turns.
Raster rotateQuarterTurns(const Raster& picture, int turns);

// picture pasted at (x, y) on a white canvas.
Raster placeOnCanvas(const Raster& picture, int canvasWidth, int canvasHeight, int x, int y);

// Printable text of `length` bytes that differs with the seed.
std::string sampleText(int length, unsigned seed);

}  // namespace glyphor::test
