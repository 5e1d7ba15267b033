#pragma once

#include <string_view>

namespace glyphor {

// The charset that stored bytes most likely are in, when nothing in the symbol says it, as
// an ECI assignment number: UTF-8 (26) when they are valid UTF-8, ASCII included; otherwise
// whichever of GB 18030 (29), Shift JIS (20) and ISO-8859-1 (3) reads as the most plausible
// text, in that order on a tie. `besideEci` is a charset that other parts of the same symbol
// are in (Kanji mode's Shift JIS): bytes valid in it are taken as it, since a symbol mixes
// modes of one charset (half-width katakana in 8-bit mode beside kanji in Kanji mode).
int guessCharset(std::string_view bytes, int besideEci = -1);

}  // namespace glyphor
