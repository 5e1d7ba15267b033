#pragma once

#include <array>
#include <cstddef>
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

// How stored bytes that no ECI names are read: guessed (UTF-8 when valid, else GB 18030,
// Shift JIS or ISO-8859-1 by which reads as plausible text), as UTF-8, or as code page 936.
enum class TextCharset { Auto, Utf8, Ansi };

struct ReadOptions {
    bool fast = false;  // only the first, quickest search
    bool all = false;   // every symbol in the picture, not just the first found
    TextCharset charset = TextCharset::Auto;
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
    // Top-left, top-right, bottom-right and bottom-left of the symbol as it stands upright;
    // all zero where the reader does not report them yet.
    std::array<Corner, 4> corners{};
    int eci = -1;                     // the ECI designator, -1 when none is given
    std::string symbologyIdentifier;  // e.g. "]Q1"; empty when not known
    StructuredAppend structuredAppend;
    Charset charset = Charset::Utf8;  // Ansi when the text was read as code page 936
    // The character set the text was read in: "utf-8", "cp936", "gb18030", "shift_jis",
    // "iso-8859-1", ... as the symbol's ECI says or as chosen.
    std::string charsetName = "utf-8";
    // An ECI (or the Kanji mode) said it for every byte but ASCII ones.
    bool charsetFromSymbol = false;
};

// A symbol found and sampled, its data not decoded.
struct LocatedSymbol {
    int version = 0;
    int side = 0;
    std::vector<std::uint8_t> modules;  // side x side, row by row, 1 dark
    std::array<Corner, 4> corners{};    // as in ReadResult, from the finder patterns' centres
};

// Reads the symbols in a BMP, PNG, JPEG, GIF, WebP, TIFF or PNM file. At least one result, or
// throws Error with kind Picture, Locate or Decode and the failing step's message. Every
// reading call is safe from several threads at once, on the same pixels too (see glyphor.h).
GLYPHOR_API std::vector<ReadResult> readSymbols(const std::string& path,
                                                const ReadOptions& options = {});

// The same from pixels in memory, rows top first without padding: channels 1 (grey), 3 (RGB)
// or 4 (RGBA, transparent parts on white, as in a PNG file). Throws Error(Usage) for no pixels or
// another channel count, Error(Picture) for a picture larger than a file may hold.
GLYPHOR_API std::vector<ReadResult> readSymbols(const std::uint8_t* pixels, int width, int height,
                                                int channels, const ReadOptions& options = {});

// The same from the bytes of such a file held in memory, told apart by their content, not a
// name. Bytes cut short, or of no kind read, throw Error(Picture) saying so.
GLYPHOR_API std::vector<ReadResult> readSymbolsFromBytes(const void* data, std::size_t size,
                                                         const ReadOptions& options = {});

// The message of a structured-append set, one symbol per file, in any order: every part
// there once, all of one set (same count and parity) and the parity matching the joined
// bytes. The result holds the joined data and text; its structuredAppend has index -1 and
// the set's count and parity. Throws Error(Decode) naming missing, repeated or foreign parts,
// or as readSymbols does.
GLYPHOR_API ReadResult readStructuredSet(const std::vector<std::string>& paths,
                                         const ReadOptions& options = {});

// Finds and samples the symbol in a picture file: the matrix of the reading when the symbol
// reads, otherwise the first search's sampling without its data decoded, so a symbol whose
// data is damaged still shows its modules. Throws Error(Picture) or Error(Locate).
GLYPHOR_API LocatedSymbol locateSymbol(const std::string& path, const ReadOptions& options = {});
GLYPHOR_API LocatedSymbol locateSymbol(const std::uint8_t* pixels, int width, int height,
                                       int channels, const ReadOptions& options = {});

}  // namespace glyphor
