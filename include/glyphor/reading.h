#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "glyphor/export.h"
#include "glyphor/read_stage.h"
#include "glyphor/symbol.h"

namespace glyphor {

// A position in the picture, in pixels: x to the right, y down. A plain value whose layout
// stays as it is.
struct Corner {
    double x = 0;
    double y = 0;
};

// How stored bytes that no ECI names are read: guessed (UTF-8 when valid, else GB 18030,
// Shift JIS or ISO-8859-1 by which reads as plausible text), as UTF-8, or as code page 936.
enum class TextCharset { Auto, Utf8, Ansi };

// How to read. Its fields are hidden as MakeOptions' are (see symbol.h); setters chain.
class GLYPHOR_API ReadOptions {
  public:
    ReadOptions() noexcept;
    ReadOptions(const ReadOptions& other);
    ReadOptions(ReadOptions&& other) noexcept;
    ReadOptions& operator=(const ReadOptions& other);
    ReadOptions& operator=(ReadOptions&& other) noexcept;
    ~ReadOptions();

    // Only the first, quickest search. Default false.
    bool fast() const;
    ReadOptions& setFast(bool fast);
    // Every symbol in the picture, not just the first found. Default false.
    bool all() const;
    ReadOptions& setAll(bool all);
    // Default Auto.
    TextCharset charset() const;
    ReadOptions& setCharset(TextCharset charset);
    // Symbols found and sampled whose data do not read come back too, each with its position
    // and why it does not read (ReadResult::ok() false): with all(), beside those that read;
    // otherwise when none reads. Default false.
    bool includeFailures() const;
    ReadOptions& setIncludeFailures(bool includeFailures);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Appended parts of a message split over several symbols. What the symbol's header holds, so
// its layout stays as it is.
class StructuredAppend {
  public:
    constexpr StructuredAppend() = default;
    constexpr StructuredAppend(int index, int count, int parity)
        : index_(index), count_(count), parity_(parity) {}

    // 0-based position of this symbol, -1 when it is not a part.
    constexpr int index() const { return index_; }
    // Symbols in the whole message, 0 when it is not a part.
    constexpr int count() const { return count_; }
    // The message's parity byte.
    constexpr int parity() const { return parity_; }

  private:
    int index_ = -1;
    int count_ = 0;
    int parity_ = 0;
};

// One symbol read from a picture. Its fields are hidden as MakeOptions' are; the setters are
// for callers that build results of their own (a result kept and restored).
class GLYPHOR_API ReadResult {
  public:
    ReadResult() noexcept;
    ReadResult(const ReadResult& other);
    ReadResult(ReadResult&& other) noexcept;
    ReadResult& operator=(const ReadResult& other);
    ReadResult& operator=(ReadResult&& other) noexcept;
    ~ReadResult();

    // The stored bytes.
    const std::string& data() const;
    ReadResult& setData(std::string data);
    // The data as UTF-8 text, read in charsetName().
    const std::string& text() const;
    ReadResult& setText(std::string text);
    // The level, version and mask pattern its format and version information give.
    Level level() const;
    ReadResult& setLevel(Level level);
    int version() const;
    ReadResult& setVersion(int version);
    int mask() const;
    ReadResult& setMask(int mask);
    // Modules a side of a square symbol (QR Code, Micro QR).
    int side() const;
    ReadResult& setSide(int side);
    // What was read; a Micro QR symbol's version() is 1..4 for M1..M4. Default QrCode.
    Symbology symbology() const;
    ReadResult& setSymbology(Symbology symbology);
    // Modules across and down, for every symbology.
    int width() const;
    ReadResult& setWidth(int width);
    int height() const;
    ReadResult& setHeight(int height);
    // The sampled matrix, width x height, row by row, 1 dark.
    const std::vector<std::uint8_t>& modules() const;
    ReadResult& setModules(std::vector<std::uint8_t> modules);
    // Top-left, top-right, bottom-right and bottom-left of the symbol as it stands upright;
    // all zero where the reader does not report them.
    const std::array<Corner, 4>& corners() const;
    ReadResult& setCorners(const std::array<Corner, 4>& corners);
    // The ECI designator, -1 when none is given.
    int eci() const;
    ReadResult& setEci(int eci);
    // E.g. "]Q1"; empty when not known.
    const std::string& symbologyIdentifier() const;
    ReadResult& setSymbologyIdentifier(std::string identifier);
    const StructuredAppend& structuredAppend() const;
    ReadResult& setStructuredAppend(const StructuredAppend& structuredAppend);
    // Ansi when the text was read as code page 936, otherwise Utf8.
    Charset charset() const;
    ReadResult& setCharset(Charset charset);
    // The character set the text was read in: "utf-8", "cp936", "gb18030", "shift_jis",
    // "iso-8859-1", ... as the symbol's ECI says or as chosen.
    const std::string& charsetName() const;
    ReadResult& setCharsetName(std::string name);
    // An ECI (or the Kanji mode) said it for every byte but ASCII ones.
    bool charsetFromSymbol() const;
    ReadResult& setCharsetFromSymbol(bool fromSymbol);

    // Whether the symbol's data read. A symbol found that does not read (see
    // ReadOptions::includeFailures) has its corners, version, side and sampled modules; its
    // data and text are empty, and its level and mask unknown.
    bool ok() const;
    // Where reading a symbol that does not read stopped (Locate, Format, Version, Correction
    // or Content) and the reader's message for it, as a failed read says it; Content and an
    // empty message for one that reads.
    ReadStage failureStage() const;
    const std::string& failureMessage() const;
    // Marks the result as a symbol that does not read.
    ReadResult& setFailure(ReadStage stage, std::string message);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A symbol found and sampled, its data not decoded. Fields hidden as in ReadResult.
class GLYPHOR_API LocatedSymbol {
  public:
    LocatedSymbol() noexcept;
    LocatedSymbol(const LocatedSymbol& other);
    LocatedSymbol(LocatedSymbol&& other) noexcept;
    LocatedSymbol& operator=(const LocatedSymbol& other);
    LocatedSymbol& operator=(LocatedSymbol&& other) noexcept;
    ~LocatedSymbol();

    // As in ReadResult: the version found, the side of a square symbol, the symbology and
    // the modules across and down.
    int version() const;
    LocatedSymbol& setVersion(int version);
    int side() const;
    LocatedSymbol& setSide(int side);
    Symbology symbology() const;
    LocatedSymbol& setSymbology(Symbology symbology);
    int width() const;
    LocatedSymbol& setWidth(int width);
    int height() const;
    LocatedSymbol& setHeight(int height);
    // Width x height, row by row, 1 dark.
    const std::vector<std::uint8_t>& modules() const;
    LocatedSymbol& setModules(std::vector<std::uint8_t> modules);
    // As in ReadResult, from the finder patterns' centres.
    const std::array<Corner, 4>& corners() const;
    LocatedSymbol& setCorners(const std::array<Corner, 4>& corners);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// What reading a picture gives: every symbol found, in reading order (top to bottom, then
// left to right). Used as a list of ReadResult: it iterates, indexes and converts to
// std::vector<ReadResult>. Its fields are hidden as MakeOptions' are.
class GLYPHOR_API Readings {
  public:
    Readings() noexcept;
    explicit Readings(std::vector<ReadResult> symbols);
    Readings(const Readings& other);
    Readings(Readings&& other) noexcept;
    Readings& operator=(const Readings& other);
    Readings& operator=(Readings&& other) noexcept;
    ~Readings();

    // The symbols, in reading order.
    const std::vector<ReadResult>& symbols() const;
    operator const std::vector<ReadResult>&() const { return symbols(); }

    std::size_t size() const { return symbols().size(); }
    bool empty() const { return symbols().empty(); }
    const ReadResult& operator[](std::size_t k) const { return symbols()[k]; }
    // Throws std::out_of_range past the end.
    const ReadResult& at(std::size_t k) const { return symbols().at(k); }
    const ReadResult& front() const { return symbols().front(); }
    const ReadResult& back() const { return symbols().back(); }
    std::vector<ReadResult>::const_iterator begin() const { return symbols().begin(); }
    std::vector<ReadResult>::const_iterator end() const { return symbols().end(); }

    // When no symbol reads: the furthest stage any search reached (Locate when none found a
    // symbol; of equals, the first search's) and the reader's message for it, e.g. "Invalid
    // number of Finder Pattern detected". Content and an empty message when one reads.
    ReadStage failureStage() const;
    const std::string& failureMessage() const;
    Readings& setFailure(ReadStage stage, std::string message);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads the symbols in a BMP, PNG, JPEG, GIF, WebP, TIFF or PNM file: the first that reads,
// or with options.all() every one. A picture without a symbol that reads gives an empty list
// that says why (Readings::failureMessage()); with options.includeFailures() the symbols
// found that do not read come too. Throws Error(Picture) for a file that is no readable
// picture and Error(Usage) for a path with a NUL. Every reading call is safe from several
// threads at once, on the same pixels too (see glyphor.h).
GLYPHOR_API Readings readSymbols(const std::string& path, const ReadOptions& options = {});

// The same from pixels in memory, rows top first without padding: channels 1 (grey), 3 (RGB)
// or 4 (RGBA, transparent parts on white, as in a PNG file). Throws Error(Usage) for no pixels or
// another channel count, Error(Picture) for a picture larger than a file may hold.
GLYPHOR_API Readings readSymbols(const std::uint8_t* pixels, int width, int height, int channels,
                                 const ReadOptions& options = {});

// The same from the bytes of such a file held in memory, told apart by their content, not a
// name. Bytes cut short, or of no kind read, throw Error(Picture) saying so.
GLYPHOR_API Readings readSymbolsFromBytes(const void* data, std::size_t size,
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
