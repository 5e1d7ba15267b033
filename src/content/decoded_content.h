#pragma once

#include <string>
#include <vector>

namespace glyphor {

// Stored bytes of consecutive segments in one charset: eci is the assignment number that
// says it (Kanji segments say Shift JIS), -1 when nothing in the symbol does.
struct TextRun {
    int eci = -1;
    std::string bytes;
};

// The structured-append header: this symbol is part `position` (0 first) of `total`, and
// `parity` is the XOR of every byte of the whole message.
struct StructuredAppendHeader {
    int position = -1;  // -1: no header
    int total = 0;
    int parity = 0;
    bool present() const { return position >= 0; }
};

// Where an FNC1 mode indicator stood (ISO/IEC 18004): none, first position (GS1), or second
// position with an application indicator.
enum class Fnc1 { None, First, Second };

// What the data segments say besides the bytes themselves.
struct DecodedContent {
    std::vector<TextRun> runs;
    bool charsetDeclared = false;  // every run's charset is said
    int eci = -1;                  // the first ECI designator, -1 without one
    Fnc1 fnc1 = Fnc1::None;
    std::string symbologyIdentifier = "]Q1";
    StructuredAppendHeader structuredAppend;
};

// The stored bytes as UTF-8: each run in the charset its ECI says, the others in
// fallbackEci's (-1: as UTF-8, invalid sequences as U+FFFD).
std::string runsAsUtf8(const std::vector<TextRun>& runs, int fallbackEci);

// Whether any run's charset is said by the symbol.
bool namesCharset(const DecodedContent& content);

// "]Q1" to "]Q6" as ISO/IEC 18004 assigns them: by whether an ECI was present and where
// FNC1 stood.
std::string symbologyIdentifier(bool eciPresent, Fnc1 fnc1);

}  // namespace glyphor
