#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "image/raster.h"

namespace glyphor::test {

struct MadeSymbol {
    bool ok = false;
    int version = 0;
    int maskPattern = 0;
    Raster image;  // the output image, moduleSize pixels per module, quiet zone included
};

// Our encoder's symbol for the bytes (version 0 and mask -1 choose themselves) as the
// dialog's output image.
MadeSymbol makeSymbolImage(std::string_view bytes, int ecLevel = 1, int version = 0,
                           int maskPattern = -1, int moduleSize = 4);

// "L", "M", "Q", "H" by EcLevel.
inline constexpr const char* kLevelNames[4] = {"L", "M", "Q", "H"};

// The longest run of digits that fits the version and level in one numeric segment: the data
// ends within three bits of the capacity, with no terminator or a shortened one.
std::string fillingDigits(int version, int ecLevel);

// The message of the exception that step throws, or "no error".
template <class Step>
std::string thrownMessage(Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace glyphor::test
