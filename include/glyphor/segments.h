#pragma once

#include <string>
#include <utility>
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
// the middle of the data, GS1 element strings after FNC1.
struct Segment {
    enum class Kind {
        Data,       // `data` in `mode`
        Eci,        // an ECI designator: the bytes after it are in charset `eci`
        Fnc1First,  // FNC1 in first position: the data are GS1 element strings
    };
    Kind kind = Kind::Data;
    DataMode mode = DataMode::Byte;
    std::string data;  // the characters as the mode stores them (see DataMode)
    int eci = -1;      // Eci: the assignment number, 0..999999

    static Segment numeric(std::string digits) {
        return {Kind::Data, DataMode::Numeric, std::move(digits)};
    }
    static Segment alphanumeric(std::string text) {
        return {Kind::Data, DataMode::Alphanumeric, std::move(text)};
    }
    static Segment bytes(std::string bytes) {
        return {Kind::Data, DataMode::Byte, std::move(bytes)};
    }
    static Segment kanji(std::string shiftJis) {
        return {Kind::Data, DataMode::Kanji, std::move(shiftJis)};
    }
    static Segment hanzi(std::string gb2312) {
        return {Kind::Data, DataMode::Hanzi, std::move(gb2312)};
    }
    static Segment eciDesignator(int assignment) {
        return {Kind::Eci, DataMode::Byte, {}, assignment};
    }
    static Segment fnc1First() { return {Kind::Fnc1First, DataMode::Byte, {}}; }
};

// How to make a symbol of segments.
struct SegmentOptions {
    Level level = Level::M;
    int version = 0;          // the smallest version to take, 1..40, or 0 for 1
    int maxVersion = 40;      // the largest, 1..40
    bool boostLevel = false;  // the highest level at which the segments still fit the version
    int mask = -1;            // 0..7, or -1 for the one with the lowest penalty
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
