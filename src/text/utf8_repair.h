#pragma once

#include <string>
#include <string_view>

namespace glyphor {

// The bytes as valid UTF-8: every maximal invalid sequence (stray continuation bytes,
// truncated, overlong or surrogate forms, values above U+10FFFF) becomes U+FFFD.
std::string repairUtf8(std::string_view bytes);

}  // namespace glyphor
