#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glyphor {

// Bytes in the charset of an ECI assignment number as UTF-8. Sequences invalid in that
// charset become U+FFFD; a number without a known charset gives the bytes as repaired UTF-8.
std::string eciBytesToUtf8(std::string_view bytes, int eci);

// UTF-8 text in the charset of an ECI assignment number; nothing when the text is not valid
// UTF-8, holds a character the charset cannot represent, or the number has no known charset.
std::optional<std::string> utf8ToEciBytes(std::string_view text, int eci);

}  // namespace glyphor
