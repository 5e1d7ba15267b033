#pragma once

#include <string>
#include <string_view>

namespace glyphor::cli {

// A JSON string literal, quotes included. Quotes, backslashes, control characters (C0, DEL
// and C1) and the bidirectional controls are escaped; invalid UTF-8 becomes U+FFFD, so the result
// is always valid JSON.
std::string jsonString(std::string_view text);

}  // namespace glyphor::cli
