#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "content/decoded_content.h"
#include "image/grey_image.h"
#include "image/raster.h"
#include "locate/located_symbol.h"
#include "symbology/decode_error.h"
#include "symbology/module_matrix.h"

namespace glyphor {

class FinderPattern;

// What one load gives the fronts: the stored bytes, the symbol's level, version and mask,
// the sampled module matrix (side x side, 1 dark) and where the symbol lies in the picture
// (top-left, top-right, bottom-right, bottom-left). No pixels: the picture stays the caller's.
struct SymbolReading {
    std::string text;
    DecodedContent content;  // charsets, ECI, FNC1, structured append
    int ecLevel = 0;
    int version = 0;
    int maskPattern = 0;
    Symbology symbology = Symbology::QrCode;
    int side = 0;  // QR Code's; every symbology gives width and height
    int width = 0;
    int height = 0;
    ModuleMatrix modules{};
    std::array<PicturePoint, 4> corners{};
};

// A symbol found and sampled whose data do not read: why not, and its sampling.
struct SymbolFailure {
    DecodeError error;
    SampledSymbol symbol;
};

// What a reading of a picture found: the symbols that read and those found that do not
// (each once, none where a symbol reads), both in reading order, and when none reads, the
// DecodeError of the furthest stage any path reached; of equals, the picture pipeline's. The
// picture pipeline's sampling is a symbol found whatever its failure; one of the second path
// counts only when its data were decoded or its two copies of the format information agree.
struct SymbolFindings {
    std::vector<SymbolReading> readings;
    std::vector<SymbolFailure> failures;
    std::optional<DecodeError> furthest;
    // The corners of QR Code grids that fitted their timing and alignment patterns but did not
    // correct: symbols whose finders are no other symbology's.
    std::vector<std::array<PicturePoint, 4>> unreadQr;
};

// The whole reader for one symbol (the first that reads) or every one; fast, the picture
// pipeline alone. Throws nothing of its own for a picture without a symbol.
SymbolFindings findSymbols(const GreyImage& grey, bool every, bool fast);

// Whether a symbol at corners a comes before one at b in reading order: rows from the top (a
// symbol whose centre lies above the middle of another comes first), then from the left.
bool readsBefore(const std::array<PicturePoint, 4>& a, const std::array<PicturePoint, 4>& b);

// The whole reader: the picture pipeline first, and when it fails the second reading path;
// a symbol counts only when its data corrects. When nothing reads, throws the DecodeError of
// the furthest stage any path reached; of equals, the picture pipeline's.
// Both paths read the same grey levels; a Raster is turned into them first.
SymbolReading readSymbol(const GreyImage& grey);
SymbolReading readSymbol(const Raster& picture);

// The picture pipeline alone, then data decoding. Throws DecodeError with the failing
// stage's message.
SymbolReading readSymbolFast(const GreyImage& grey);
SymbolReading readSymbolFast(const Raster& picture);

// Every symbol in the picture, each once, in reading order (top to bottom, then left to
// right). Throws as readSymbol when there is none.
std::vector<SymbolReading> readAllSymbols(const GreyImage& grey);
std::vector<SymbolReading> readAllSymbols(const Raster& picture);

// The modules of the symbol in the picture: the reading's when a path reads it (only the
// picture pipeline when fast), otherwise the picture pipeline's sampling without its data
// decoded, so that damaged data still show their modules. Throws that pipeline's DecodeError
// when it finds no symbol.
SampledSymbol locateModules(const GreyImage& grey, bool fast);

// Where the picture pipeline's symbol lies (top-left, top-right, bottom-right, bottom-left),
// extrapolated from its finder centres.
std::array<PicturePoint, 4> pipelineCorners(const FinderPattern& finder, int side);

// Reads the picture file first; throws PictureError when it is not a readable picture.
SymbolReading readSymbolFile(const std::string& path);
SymbolReading readSymbolFileFast(const std::string& path);

}  // namespace glyphor
