#pragma once

#include <memory>
#include <string>
#include <vector>

#include "glyphor/export.h"
#include "glyphor/symbol.h"

namespace glyphor {

// How a data segment stores its characters.
enum class DataMode {
    Numeric,       // digits 0-9, 10 bits for three
    Alphanumeric,  // 0-9 A-Z space $ % * + - . / :, 11 bits for two
    Byte,          // any bytes, 8 bits each
    Kanji,         // Shift JIS double bytes 0x8140-0x9FFC and 0xE040-0xEBBF, 13 bits each
    Hanzi,         // GB 2312 double bytes (rows 0xA1-0xA9, 0xB0-0xF7), 13 bits each
};

// One piece of a symbol's bit stream. makeSymbol(MakeOptions) splits a text into segments
// itself; this level is for callers who choose them: a reader that wants one mode, an ECI in
// the middle of the data, GS1 element strings after FNC1. Made by the factories below; its
// fields are hidden as MakeOptions' are (see symbol.h). A default Segment is an empty Byte
// segment.
class GLYPHOR_API Segment {
  public:
    enum class Kind {
        Data,       // data() in mode()
        Eci,        // an ECI designator: the bytes after it are in charset eci()
        Fnc1First,  // FNC1 in first position: the data are GS1 element strings
    };

    Segment() noexcept;
    Segment(const Segment& other);
    Segment(Segment&& other) noexcept;
    Segment& operator=(const Segment& other);
    Segment& operator=(Segment&& other) noexcept;
    ~Segment();

    // A data segment in the mode given (checked when the symbol is made).
    static Segment inMode(DataMode mode, std::string data);
    static Segment numeric(std::string digits);
    static Segment alphanumeric(std::string text);
    static Segment bytes(std::string bytes);
    static Segment kanji(std::string shiftJis);
    static Segment hanzi(std::string gb2312);
    // assignment: 0..999999, checked when the symbol is made.
    static Segment eciDesignator(int assignment);
    static Segment fnc1First();

    Kind kind() const;
    // Data: how the characters are stored; Byte for the others.
    DataMode mode() const;
    // Data: the characters as the mode stores them (see DataMode); empty for the others.
    const std::string& data() const;
    // Eci: the assignment number; -1 for the others.
    int eci() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// How to make a symbol of segments. Its fields are hidden as MakeOptions' are; setters chain.
class GLYPHOR_API SegmentOptions {
  public:
    SegmentOptions() noexcept;
    SegmentOptions(const SegmentOptions& other);
    SegmentOptions(SegmentOptions&& other) noexcept;
    SegmentOptions& operator=(const SegmentOptions& other);
    SegmentOptions& operator=(SegmentOptions&& other) noexcept;
    ~SegmentOptions();

    // Default M.
    Level level() const;
    SegmentOptions& setLevel(Level level);
    // The smallest version to take, 1..40, or 0 (the default) for 1.
    int version() const;
    SegmentOptions& setVersion(int version);
    // The largest, 1..40. Default 40.
    int maxVersion() const;
    SegmentOptions& setMaxVersion(int maxVersion);
    // The highest level at which the segments still fit the version. Default false.
    bool boostLevel() const;
    SegmentOptions& setBoostLevel(bool boostLevel);
    // 0..7, or -1 (the default) for the one with the lowest penalty.
    int mask() const;
    SegmentOptions& setMask(int mask);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The symbol of the segments in the order given, in the smallest version in range that
// holds them. Throws Error(Usage) for options out of range, an empty data segment, a
// character its mode cannot store (saying which segment and byte), an ECI out of range or
// FNC1 after data, and Error(Encode) saying which version the segments need and what the
// largest allowed holds. The same segments give the same symbol as makeSymbol(MakeOptions)
// when its split is the same.
GLYPHOR_API Symbol makeSymbol(const std::vector<Segment>& segments,
                              const SegmentOptions& options = {});

// How many characters of `mode` one data segment alone holds in `version` (1..40) at `level`:
// the capacity tables of the standard (for Kanji and Hanzi, double-byte characters). Throws
// Error(Usage) for a version or mode out of range.
GLYPHOR_API int capacity(int version, Level level, DataMode mode);

}  // namespace glyphor
