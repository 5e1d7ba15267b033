#pragma once

#include <array>
#include <string>
#include <vector>

#include "decoder/decoded_content.h"
#include "encoder/module_matrix.h"
#include "image/grey_image.h"
#include "image/raster.h"
#include "locate/located_symbol.h"

namespace glyphor {

class FinderPattern;

// What one load gives the fronts: the stored bytes, the symbol's level, version and mask,
// the sampled module matrix (side x side, 1 dark), where the symbol lies in the picture
// (top-left, top-right, bottom-right, bottom-left) and the picture it came from.
struct SymbolReading {
    std::string text;
    DecodedContent content;  // charsets, ECI, FNC1, structured append
    int ecLevel = 0;
    int version = 0;
    int maskPattern = 0;
    int side = 0;
    ModuleMatrix modules{};
    std::array<PicturePoint, 4> corners{};
    Raster picture;
};

// The whole reader: the picture pipeline first, and when it fails the second reading path;
// a symbol counts only when its data corrects. When nothing reads, throws DecodeError with
// the picture pipeline's message.
SymbolReading readSymbol(Raster picture);
// The same from the grey levels alone; the reading carries no picture.
SymbolReading readSymbol(GreyImage grey);

// The picture pipeline alone, then data decoding. Throws DecodeError with the failing
// stage's message.
SymbolReading readSymbolFast(Raster picture);
SymbolReading readSymbolFast(GreyImage grey);

// Every symbol in the picture, each once, in reading order (top to bottom, then left to
// right). The readings carry no picture. Throws as readSymbol when there is none.
std::vector<SymbolReading> readAllSymbols(Raster picture);
std::vector<SymbolReading> readAllSymbols(GreyImage grey);

// Where the picture pipeline's symbol lies (top-left, top-right, bottom-right, bottom-left),
// extrapolated from its finder centres.
std::array<PicturePoint, 4> pipelineCorners(const FinderPattern& finder, int side);

// Reads the picture file first; throws PictureError when it is not a readable picture.
SymbolReading readSymbolFile(const std::string& path);
SymbolReading readSymbolFileFast(const std::string& path);

}  // namespace glyphor
