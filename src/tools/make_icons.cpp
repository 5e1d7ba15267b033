// Writes the program's icon files: a symbol of "Glyphor" made by our own encoder, as PNG at
// the given sizes (each pixel the share of dark area it covers, so small sizes stay crisp
// where they can and grey where they cannot) and as SVG.
// Usage: make_icons OUTPUT_DIR SIZE...
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <glyphor/glyphor.h>

#include "image/file_replacer.h"
#include "image/png_file_writer.h"
#include "image/raster.h"

namespace {

constexpr int kMargin = 2;  // light modules around the symbol: enough to scan, little waste
constexpr std::uint8_t kInk[3] = {0x1A, 0x2B, 0x4C};

// Takes coordinates that include the margin, so (2, 2) is the symbol's first module. Whatever
// falls outside the symbol counts as light, which lets both drawing functions walk the full area
// without treating the border apart.
bool darkAt(const glyphor::Symbol& s, int x, int y) {
    x -= kMargin;
    y -= kMargin;
    return x >= 0 && y >= 0 && x < s.side() && y < s.side() && s.dark(x, y);
}

// Supersamples: 64 points per pixel are looked up in the symbol, and the number of dark ones sets
// the pixel's blend between white and the ink colour.
glyphor::Raster drawAt(const glyphor::Symbol& s, int size) {
    const int modules = s.side() + 2 * kMargin;
    constexpr int kSamples = 8;  // per pixel and axis
    glyphor::Raster raster(size, size);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int dark = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Multiplying before dividing keeps this in integers and always below modules.
                    // With 25 modules at size 32, pixel 1 samples 250 / 256 = 0 at sx 2 but 275 /
                    // 256 = 1 at sx 3, so it straddles two modules and turns out grey.
                    const int mx = ((px * kSamples + sx) * modules) / (size * kSamples);
                    const int my = ((py * kSamples + sy) * modules) / (size * kSamples);
                    dark += darkAt(s, mx, my) ? 1 : 0;
                }
            }
            // No dark samples give 255 and all 64 give the ink value itself. For the ink value 26
            // with 32 dark samples the result is 255 - 229 * 32 / 64 = 141.
            const auto mix = [&](std::uint8_t ink) {
                return static_cast<std::uint8_t>(255 - (255 - ink) * dark / (kSamples * kSamples));
            };
            raster.setPixel(px, py, glyphor::makePixel(mix(kInk[0]), mix(kInk[1]), mix(kInk[2])));
        }
    }
    return raster;
}

std::string svgOf(const glyphor::Symbol& s) {
    const int modules = s.side() + 2 * kMargin;
    const std::string n = std::to_string(modules);
    // Room for '#', six hex digits and the terminating null.
    char ink[8];
    std::snprintf(ink, sizeof ink, "#%02x%02x%02x", kInk[0], kInk[1], kInk[2]);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 " +
        n + " " + n +
        "\" shape-rendering=\"crispEdges\">\n"
        "<rect width=\"" +
        n + "\" height=\"" + n +
        "\" rx=\"1\" fill=\"#ffffff\"/>\n"
        "<path fill=\"" +
        ink + "\" d=\"";
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules;) {
            if (!darkAt(s, x, y)) {
                ++x;
                continue;
            }
            // Joins neighbouring dark modules of a row into one rectangle, which keeps the path
            // short and avoids seams inside a run. A run of 7 from x 3 in row 2 becomes "M3
            // 2h7v1h-7z".
            int run = 0;
            while (x + run < modules && darkAt(s, x + run, y)) {
                ++run;
            }
            svg += "M" + std::to_string(x) + " " + std::to_string(y) + "h" + std::to_string(run) +
                   "v1h-" + std::to_string(run) + "z";
            x += run;
        }
    }
    svg += "\"/>\n</svg>\n";
    return svg;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: make_icons OUTPUT_DIR SIZE...\n", stderr);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    glyphor::MakeOptions make;
    make.setText("Glyphor");
    make.setLevel(glyphor::Level::M);
    const glyphor::Symbol symbol = glyphor::makeSymbol(make);
    std::filesystem::create_directories(out);
    bool written = glyphor::replaceFileContents((out / "glyphor.svg").string(), svgOf(symbol));
    for (int i = 2; i < argc; ++i) {
        // Text that is not a number gives 0 here and is refused by the range check. Sizes are
        // checked one at a time, so files for earlier arguments are already written when a later
        // one is refused.
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "make_icons: size %s is not 8 to 1024\n", argv[i]);
            return 2;
        }
        const std::vector<std::uint8_t> png = glyphor::encodePngFile(drawAt(symbol, size));
        // After one failure no further file is written, but the remaining sizes are still checked.
        // An empty PNG counts as a failure too.
        written = written && !png.empty() &&
                  glyphor::replaceFileContents(
                      (out / ("glyphor-" + std::to_string(size) + ".png")).string(), png.data(),
                      png.size());
    }
    if (!written) {
        std::fputs("make_icons: cannot write the icons\n", stderr);
        return 1;
    }
    return 0;
}
