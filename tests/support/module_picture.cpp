/*
 * Renders a module matrix as a binary PGM string, going pixel by pixel and dividing by the scale
 * to find the module under it.
 */
#include "support/module_picture.h"

namespace glyphor::test {

std::string modulePgm(const ModuleMatrix& modules, int side, int scale, int quiet) {
    const int width = (side + 2 * quiet) * scale;
    std::string out = "P5\n" + std::to_string(width) + " " + std::to_string(width) + "\n255\n";
    out.reserve(out.size() + static_cast<std::size_t>(width) * width);
    for (int py = 0; py < width; ++py) {
        // With scale 4 and quiet 4, pixels 0 to 15 give -4 to -1, the border.
        const int y = py / scale - quiet;
        for (int px = 0; px < width; ++px) {
            const int x = px / scale - quiet;
            const bool inside = x >= 0 && y >= 0 && x < side && y < side;
            out += (inside && modules[moduleIndex(x, y)] != 0) ? '\0' : '\xFF';
        }
    }
    return out;
}

}  // namespace glyphor::test
