#pragma once

#include <string_view>

namespace glyphor {

// The charset that stored bytes most likely are in, when nothing in the symbol says it, as
// an ECI assignment number: UTF-8 (26) when they are valid UTF-8, ASCII included; otherwise
// whichever of GB 18030 (29), Shift JIS (20) and ISO-8859-1 (3) reads as the most plausible
// text, in that order on a tie.
int guessCharset(std::string_view bytes);

}  // namespace glyphor
