#include "support/symbol_fixtures.h"

#include <sstream>

#include "support/process.h"

namespace glyphor::test {

SymbolMatrix qrencodeMatrix(const std::string& qrencode, const std::string& text, int version,
                            char level) {
    const ProcessResult r = runProcess({qrencode, "-t", "ASCII", "-m", "0", "-8", "-v",
                                        std::to_string(version), "-l", std::string(1, level)},
                                       text);
    SymbolMatrix m;
    if (r.exitCode != 0) {
        return m;
    }
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    m.side = static_cast<int>(lines.size());
    m.dark.assign(static_cast<std::size_t>(m.side) * m.side, 0);
    for (int y = 0; y < m.side; ++y) {
        for (int x = 0; x < m.side && 2 * x < static_cast<int>(lines[y].size()); ++x) {
            m.dark[static_cast<std::size_t>(x) * m.side + y] = lines[y][2 * x] == '#' ? 1 : 0;
        }
    }
    return m;
}

SymbolMatrix qrencodeFullSymbol(const std::string& qrencode, int version, char level,
                                unsigned seed) {
    // A rough share of the codewords, shrunk until the text fits the version.
    const int side = 17 + 4 * version;
    const double share = level == 'L' ? 0.55 : level == 'M' ? 0.45 : level == 'Q' ? 0.32 : 0.25;
    int length = static_cast<int>(side * side / 10 * share);
    for (; length > 0; length = length * 4 / 5) {
        SymbolMatrix m = qrencodeMatrix(qrencode, sampleText(length, seed), version, level);
        if (m.side == side) {
            return m;
        }
    }
    return qrencodeMatrix(qrencode, "A", version, level);
}

Raster renderSymbol(const SymbolMatrix& symbol, int ppm, int quiet) {
    const int side = (symbol.side + 2 * quiet) * ppm;
    Raster r(side, side, makePixel(255, 255, 255));
    for (int x = 0; x < symbol.side; ++x) {
        for (int y = 0; y < symbol.side; ++y) {
            if (symbol.at(x, y)) {
                r.fillRect((x + quiet) * ppm, (y + quiet) * ppm, ppm, ppm, 0);
            }
        }
    }
    return r;
}

Raster rotateQuarterTurns(const Raster& picture, int turns) {
    turns = ((turns % 4) + 4) % 4;
    const int w = picture.width();
    const int h = picture.height();
    Raster out = turns % 2 ? Raster(h, w) : Raster(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const RasterPixel p = picture.pixel(x, y);
            switch (turns) {
                case 0:
                    out.setPixel(x, y, p);
                    break;
                case 1:
                    out.setPixel(h - 1 - y, x, p);
                    break;
                case 2:
                    out.setPixel(w - 1 - x, h - 1 - y, p);
                    break;
                default:
                    out.setPixel(y, w - 1 - x, p);
                    break;
            }
        }
    }
    return out;
}

Raster placeOnCanvas(const Raster& picture, int canvasWidth, int canvasHeight, int x, int y) {
    Raster canvas(canvasWidth, canvasHeight, makePixel(255, 255, 255));
    canvas.copyFrom(picture, x, y, picture.width(), picture.height(), 0, 0);
    return canvas;
}

std::string sampleText(int length, unsigned seed) {
    std::string s;
    unsigned state = seed * 2654435761u + 12345u;
    for (int i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        s.push_back(static_cast<char>('!' + (state >> 16) % 90));
    }
    return s;
}

}  // namespace glyphor::test
