/*
 * Draws a symbol as lines of block characters, each character covering one column and two rows of
 * modules. The whole image, border included, is walked in steps of two rows, and a lookup decides
 * for each half of a character whether it is light.
 */
#include "image/terminal_renderer.h"

#include "image/symbol_image.h"

namespace glyphor {

std::string renderSymbolForTerminal(const ModuleMatrix& modules, int side, int quietZone) {
    return renderSymbolForTerminal(modules, side, side, quietZone);
}

std::string renderSymbolForTerminal(const ModuleMatrix& modules, int width, int height,
                                    int quietZone) {
    if (width < 1 || width > kMatrixStride || height < 1 || height > kMatrixStride ||
        quietZone < 0 || quietZone > kMaxQuietZone) {
        return {};
    }
    const int totalWidth = width + 2 * quietZone;
    const int totalHeight = height + 2 * quietZone;
    // Coordinates of the whole image, quiet zone included; everything outside the symbol is
    // light.
    auto light = [&](int x, int y) {
        const int mx = x - quietZone, my = y - quietZone;
        if (mx < 0 || my < 0 || mx >= width || my >= height) {
            return true;
        }
        return modules[moduleIndex(mx, my)] == 0;
    };
    std::string text;
    for (int y = 0; y < totalHeight; y += 2) {
        text += "\x1b[97;40m";
        for (int x = 0; x < totalWidth; ++x) {
            // With an odd total height, y + 1 lies one row below the image on the last line;
            // light() answers true there without reading the matrix. For 29 rows, the last pair is
            // 28 and 29.
            const bool upper = light(x, y), lower = light(x, y + 1);
            // Ink stands for light, so two dark modules give a space and two light ones a full
            // block.
            text += upper ? (lower ? "\u2588" : "\u2580") : (lower ? "\u2584" : " ");
        }
        text += "\x1b[0m\n";
    }
    return text;
}

}  // namespace glyphor
