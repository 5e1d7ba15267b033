#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "glyphor/export.h"
#include "glyphor/symbol.h"

namespace glyphor {

// A position in the picture, in pixels: x to the right, y down.
struct Corner {
    double x = 0;
    double y = 0;
};

struct ReadOptions {
    bool fast = false;  // only the first, quickest search
    bool all = false;   // every symbol in the picture, not just the first found
};

// Appended parts of a message split over several symbols.
struct StructuredAppend {
    int index = -1;  // 0-based position of this symbol, -1 when it is not a part
    int count = 0;   // symbols in the whole message
    int parity = 0;  // the message's parity byte
};

// One symbol read from a picture.
struct ReadResult {
    std::string data;  // the stored bytes
    std::string text;  // the data as UTF-8 text, read in `charset`
    Level level = Level::M;
    int version = 0;
    int mask = 0;
    int side = 0;
    std::vector<std::uint8_t> modules;  // the sampled matrix, side x side, row by row, 1 dark
    // Top-left, top-right, bottom-right and bottom-left of the symbol as it stands upright.
    std::array<Corner, 4> corners{};
    int eci = -1;                     // the ECI designator, -1 when none is given
    std::string symbologyIdentifier;  // e.g. "]Q1"; empty when not known
    StructuredAppend structuredAppend;
    Charset charset = Charset::Utf8;  // the character set the text was read in
};

// A symbol found and sampled, its data not decoded.
struct LocatedSymbol {
    int version = 0;
    int side = 0;
    std::vector<std::uint8_t> modules;  // side x side, row by row, 1 dark
    std::array<Corner, 4> corners{};
};

// Reads the symbols in a BMP, PNG or JPEG file. At least one result, or throws Error with
// kind Picture, Locate or Decode and the failing step's message.
GLYPHOR_API std::vector<ReadResult> readSymbols(const std::string& path,
                                                const ReadOptions& options = {});

// The same from pixels in memory, rows top first without padding: channels 1 (grey), 3 (RGB)
// or 4 (RGBA, alpha ignored). Throws Error(Usage) for sizes out of range.
GLYPHOR_API std::vector<ReadResult> readSymbols(const std::uint8_t* pixels, int width, int height,
                                                int channels, const ReadOptions& options = {});

// Finds and samples the symbol in a picture file: the matrix of the reading when the symbol
// reads, otherwise the first search's sampling without its data decoded, so a symbol whose
// data is damaged still shows its modules. Throws Error(Picture) or Error(Locate).
GLYPHOR_API LocatedSymbol locateSymbol(const std::string& path, const ReadOptions& options = {});

}  // namespace glyphor
