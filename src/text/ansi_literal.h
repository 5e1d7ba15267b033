#pragma once

#include <string>
#include <string_view>

#include "text/charset_conversion.h"

namespace glyphor {

// The dialog keeps its own texts in code page 936 while the sources are UTF-8: a literal is
// written as UTF-8 and converted here, once, where it is first used.
inline std::string ansi(std::string_view utf8) {
    return Utf8ToAnsi(std::string(utf8));
}

}  // namespace glyphor
