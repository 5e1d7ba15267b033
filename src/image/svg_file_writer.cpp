/*
 * Builds an SVG document for a module matrix as a string and can store it in a file. The square
 * overload forwards to the width and height one, which checks the ranges, writes a background
 * rectangle and then gathers the dark modules into a single path. An empty string is the sole sign
 * of refused arguments, and writeSvgFile relies on it to avoid replacing a file with nothing.
 */
#include "image/svg_file_writer.h"

#include <cstdio>

#include "image/file_replacer.h"
#include "image/symbol_image.h"

namespace glyphor {
namespace {

// ColorRef has red in its lowest byte, so 0x000000FF gives "#FF0000". The eight characters hold
// the hash, six digits and the terminating null.
std::string hexColour(ColorRef c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFFu, (c >> 8) & 0xFFu,
                  (c >> 16) & 0xFFu);
    return text;
}

}  // namespace

std::string buildSymbolSvg(const ModuleMatrix& modules, int side, int moduleSize,
                           ColorRef foreground, ColorRef background, int quietZone) {
    return buildSymbolSvg(modules, side, side, moduleSize, foreground, background, quietZone);
}

std::string buildSymbolSvg(const ModuleMatrix& modules, int width, int height, int moduleSize,
                           ColorRef foreground, ColorRef background, int quietZone) {
    if (width < 1 || width > kMatrixStride || height < 1 || height > kMatrixStride ||
        moduleSize < 1 || moduleSize > kMaxModuleSize || quietZone < 0 ||
        quietZone > kMaxQuietZone) {
        return {};
    }
    // The viewBox is in modules and the outer size in pixels: 21 modules with a border of 4 and a
    // module size of 10 give 29 and 290.
    const std::string w = std::to_string(width + 2 * quietZone);
    const std::string h = std::to_string(height + 2 * quietZone);
    const std::string pixelsWide = std::to_string((width + 2 * quietZone) * moduleSize);
    const std::string pixelsHigh = std::to_string((height + 2 * quietZone) * moduleSize);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
        pixelsWide + "\" height=\"" + pixelsHigh + "\" viewBox=\"0 0 " + w + " " + h +
        "\" shape-rendering=\"crispEdges\">\n";
    svg +=
        "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + hexColour(background) + "\"/>\n";
    svg += "<path fill=\"" + hexColour(foreground) + "\" d=\"";
    bool first = true;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            if (modules[moduleIndex(x, y)] == 0) {
                ++x;
                continue;
            }
            // Neighbouring dark modules in a row become one rectangle, which keeps the path short
            // and leaves no seams between them.
            int run = 1;
            while (x + run < width && modules[moduleIndex(x + run, y)] != 0) {
                ++run;
            }
            if (!first) {
                svg += ' ';
            }
            first = false;
            const std::string r = std::to_string(run);
            // A run of 3 starting at x = 2, y = 0 with a border of 4 becomes "M6 4h3v1h-3z":
            // right, down one module, back left, close.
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
    // The border is the default quiet zone, as no other can be passed here.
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
