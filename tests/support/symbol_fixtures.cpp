/*
 * Makes symbols filled near capacity, renders them and turns or places the pictures. Both fill
 * functions guess a length, encode sampleText of it and shorten it until the symbol has the wanted
 * version; symbolPicture draws the result, and rotateQuarterTurns and placeOnCanvas work on such
 * pictures.
 */
#include "support/symbol_fixtures.h"

#include <memory>

#include "encoder/symbol_encoder.h"
#include "image/symbol_image.h"

namespace glyphor::test {

MatrixSymbol encodeFullSymbol(int version, int ecLevel, unsigned seed) {
    auto encoder = std::make_unique<SymbolEncoder>();
    const int side = 17 + 4 * version;
    // One bit per module is more than a symbol can hold, so the search starts too long and loses a
    // tenth each time: version 1 tries 55, 49, 44, 39 bytes and so on.
    for (int length = side * side / 8; length > 0; length = length * 9 / 10) {
        if (encoder->encode(ecLevel, version, false, -1, sampleText(length, seed)) &&
            encoder->version == version) {
            MatrixSymbol symbol;
            symbol.side = encoder->side;
            symbol.modules = encoder->modules;
            return symbol;
        }
    }
    return {};
}

MatrixSymbol qrencodeFullSymbol(const std::string& qrencode, int version, char level,
                                unsigned seed) {
    // A rough share of the codewords, shrunk until the text fits the version.
    const int side = 17 + 4 * version;
    const double share = level == 'L' ? 0.55 : level == 'M' ? 0.45 : level == 'Q' ? 0.32 : 0.25;
    const std::vector<std::string> options = {"-8", "-v", std::to_string(version), "-l",
                                              std::string(1, level)};
    // Version 1 at level L tries 24, 19, 15 bytes and so on. The side check turns away both a
    // failed run, with side 0, and a symbol of another version.
    for (int length = static_cast<int>(side * side / 10 * share); length > 0;
         length = length * 4 / 5) {
        MatrixSymbol m = qrencodeMatrixWith(qrencode, options, sampleText(length, seed));
        if (m.side == side) {
            return m;
        }
    }
    return qrencodeMatrixWith(qrencode, options, "A");
}

Raster symbolPicture(const MatrixSymbol& symbol, int ppm) {
    const Raster image = buildSymbolImage(symbol.modules, symbol.side, 0x000000, 0xFFFFFF);
    return makeOutputImage(image, image.width() * ppm);
}

Raster rotateQuarterTurns(const Raster& picture, int turns) {
    // The % of a negative number is negative or zero, so 4 is added: -1 becomes 3.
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
        // Unsigned arithmetic wraps, which keeps the sequence repeatable; the characters run from
        // '!' to 'z', so no space occurs.
        state = state * 1103515245u + 12345u;
        s.push_back(static_cast<char>('!' + (state >> 16) % 90));
    }
    return s;
}

}  // namespace glyphor::test
