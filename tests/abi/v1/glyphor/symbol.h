#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "glyphor/export.h"

namespace glyphor {

// Error correction level: about 7, 15, 25 and 30 % of the codewords may be restored.
enum class Level { L, M, Q, H };

// How text is stored in a symbol: UTF-8, or the Chinese ANSI code page 936 (GBK).
enum class Charset { Utf8, Ansi };

// Longer texts are refused without being looked at; no symbol holds even a tenth of this.
inline constexpr std::size_t kMaxTextBytes = 64 * 1024;

// How to make a symbol.
struct MakeOptions {
    // Stored as it is with Utf8 (so any bytes may be given), converted from UTF-8 to code
    // page 936 with Ansi.
    std::string text;
    Level level = Level::M;
    int version = 0;         // 1..40, or 0 for the smallest that holds the text
    bool autoExtend = true;  // a larger version when the text does not fit the given one
    int maxVersion = 40;     // the largest version it may take, 1..40
    // The highest level at which the text still fits the version chosen, from `level` up.
    bool boostLevel = false;
    int mask = -1;           // 0..7, or -1 for the one with the lowest penalty
    Charset charset = Charset::Utf8;
    // An ECI header naming the stored charset (assignment number, e.g. 26 UTF-8, 29 GB 18030,
    // 20 Shift JIS, 3 ISO-8859-1); the text is stored in that charset, and charset must stay
    // Utf8. -1: no header.
    int eci = -1;
    // GB 2312 characters of the code page 936 text in the Hanzi mode, 13 bits instead of 16;
    // the text is stored as with charset Ansi. Readers without that mode cannot read it.
    bool hanzi = false;
    // The text stored in Shift JIS, its kanji and kana in the Kanji mode.
    bool kanji = false;
    // FNC1 in first position: the text is GS1 element strings, separated by GS (0x1D).
    bool gs1 = false;
};

// A made symbol: side x side modules, row by row, 1 dark, without the quiet zone.
struct Symbol {
    int version = 0;
    int mask = 0;
    Level level = Level::M;
    int side = 0;
    std::vector<std::uint8_t> modules;

    bool dark(int x, int y) const { return modules[static_cast<std::size_t>(y) * side + x] != 0; }
};

// Throws Error(Usage) for settings out of range and Error(Encode) saying why the text does
// not fit. Like every call of the library, safe to call from several threads at once (see
// glyphor.h).
GLYPHOR_API Symbol makeSymbol(const MakeOptions& options);

// The text split over `count` symbols (1 to 16) linked by structured-append headers, in
// order; each part is cut between characters and made with the options' settings. Throws as
// makeSymbol does, naming the part that does not fit.
GLYPHOR_API std::vector<Symbol> makeSymbolSet(const MakeOptions& options, int count);

// UTF-8 text as the symbol stores it in `charset`. For Ansi, a character without a code page
// 936 form becomes '?' and a leading byte-order mark is dropped; Utf8 leaves it as it is.
GLYPHOR_API std::string encodeText(std::string_view text, Charset charset);

// Whether encodeText loses characters of the text: for Ansi, those without a code page 936
// form (a leading byte-order mark is not counted); never for Utf8.
GLYPHOR_API bool losesCharacters(std::string_view text, Charset charset);

// Stored bytes as UTF-8 text, as the dialog shows them: code page 936 converted, or UTF-8
// with invalid sequences repaired and a leading byte-order mark dropped.
GLYPHOR_API std::string decodeText(std::string_view data, Charset charset);

// The bytes as valid UTF-8: every invalid sequence becomes U+FFFD.
GLYPHOR_API std::string validUtf8(std::string_view bytes);

}  // namespace glyphor
