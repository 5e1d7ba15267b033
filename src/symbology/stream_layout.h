#pragma once

#include <array>
#include <cstdint>

namespace glyphor {

// How a symbology writes the header of each segment of its bit stream: the mode indicator's
// width and values, and the character-count widths. The encoder and the content decoder both
// work from it, so a symbology's stream differs from QR Code's in this one place.
struct StreamLayout {
    int modeBits = 4;
    // Indicator value of the numeric, alphanumeric, byte and Kanji modes (the count rows);
    // -1 where the symbol has no such mode.
    std::array<int, 4> modeValues{};
    // Character-count width of each count row; 0 where the mode is absent.
    std::array<int, 4> countBits{};
    // The mode values are QR Code's, with its structured append and Hanzi mode.
    bool extensions = false;
    // Indicator values of the headers a stream may begin with or hold; -1 where the symbology
    // has no such header.
    int eciValue = -1;
    int fnc1FirstValue = -1;
    int fnc1SecondValue = -1;
    int structuredAppendValue = -1;
    // The indicator 0 is the terminator (QR Code's, with the extensions, always is).
    bool zeroIndicatorEnds = false;
    // A numeric segment of no digits is the terminator, and so ends the stream.
    bool emptyNumericEnds = false;
    // The most zero bits ending the data.
    int terminatorBits = 4;

    bool hasMode(int row) const { return countBits[row] > 0; }
};

// QR Code's layout for version group 0 (1-9), 1 (10-26) or 2 (27-40).
const StreamLayout& qrStreamLayout(int group);
// Micro QR's for M1 to M4 (version 1 to 4).
const StreamLayout& microStreamLayout(int version);
// The rectangular symbology's for its size indicator 0 (R7x43) to 31 (R17x139).
const StreamLayout& rmqrStreamLayout(int size);

}  // namespace glyphor
