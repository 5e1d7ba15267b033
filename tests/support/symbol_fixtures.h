#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/raster.h"

namespace glyphor::test {

// A symbol's modules, column x row y at x * side + y, 1 dark.
struct SymbolMatrix {
    int side = 0;
    std::vector<std::uint8_t> dark;

    std::uint8_t at(int x, int y) const { return dark[static_cast<std::size_t>(x) * side + y]; }
    bool operator==(const SymbolMatrix&) const = default;
};

// The matrix the qrencode program makes of text in 8-bit mode with at least the given
// version, at level 'L', 'M', 'Q' or 'H'; side 0 when it fails.
SymbolMatrix qrencodeMatrix(const std::string& qrencode, const std::string& text, int version,
                            char level);

// A qrencode symbol of exactly this version, filled with seeded text close to capacity.
SymbolMatrix qrencodeFullSymbol(const std::string& qrencode, int version, char level,
                                unsigned seed);

// Black modules of ppm x ppm pixels on white, with `quiet` light modules around.
Raster renderSymbol(const SymbolMatrix& symbol, int ppm, int quiet = 4);

// Turned clockwise on screen by `turns` quarter turns.
Raster rotateQuarterTurns(const Raster& picture, int turns);

// picture pasted at (x, y) on a white canvas.
Raster placeOnCanvas(const Raster& picture, int canvasWidth, int canvasHeight, int x, int y);

// Text of `length` bytes that differs with the seed.
std::string sampleText(int length, unsigned seed);

}  // namespace glyphor::test
