#include "image/svg_file_writer.h"

#include <cstdio>

#include "image/file_replacer.h"
#include "image/symbol_image.h"

namespace glyphor {
namespace {

std::string hexColour(ColorRef c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFFu, (c >> 8) & 0xFFu,
                  (c >> 16) & 0xFFu);
    return text;
}

}  // namespace

std::string buildSymbolSvg(const ModuleMatrix& modules, int side, int moduleSize,
                           ColorRef foreground, ColorRef background, int quietZone) {
    if (side < 1 || side > kMatrixStride || moduleSize < 1 || moduleSize > kMaxModuleSize ||
        quietZone < 0 || quietZone > kMaxQuietZone) {
        return {};
    }
    const int total = side + 2 * quietZone;
    const std::string s = std::to_string(total);
    const std::string pixels = std::to_string(total * moduleSize);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        pixels + "\" height=\"" + pixels + "\" viewBox=\"0 0 " + s + " " + s +
        "\" shape-rendering=\"crispEdges\">\n";
    svg +=
        "<rect width=\"" + s + "\" height=\"" + s + "\" fill=\"" + hexColour(background) + "\"/>\n";
    svg += "<path fill=\"" + hexColour(foreground) + "\" d=\"";
    bool first = true;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side;) {
            if (modules[moduleIndex(x, y)] == 0) {
                ++x;
                continue;
            }
            int run = 1;
            while (x + run < side && modules[moduleIndex(x + run, y)] != 0) {
                ++run;
            }
            if (!first) {
                svg += ' ';
            }
            first = false;
            const std::string r = std::to_string(run);
            svg += "M" + std::to_string(x + quietZone) + " " + std::to_string(y + quietZone) + "h" +
                   r + "v1h-" + r + "z";
            x += run;
        }
    }
    svg += "\"/>\n</svg>\n";
    return svg;
}

bool writeSvgFile(const std::string& path, const ModuleMatrix& modules, int side, int moduleSize,
                  ColorRef foreground, ColorRef background, std::string* reason) {
    const std::string svg = buildSymbolSvg(modules, side, moduleSize, foreground, background);
    if (svg.empty()) {
        if (reason != nullptr) {
            *reason = kUnencodableImage;
        }
        return false;
    }
    return replaceFileContents(path, svg, reason);
}

}  // namespace glyphor
