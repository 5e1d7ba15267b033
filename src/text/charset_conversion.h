#pragma once

#include <string>

namespace glyphor {

// Conversions between the ANSI code page (936, GBK) and UTF-8, for the bytes going into and
// coming out of a symbol. Every byte of the input is converted, NUL included. Neither reports
// a failure: an invalid byte sequence, and a character the target cannot represent, each
// become one '?' (the ANSI code page's default character), and conversion goes on after it.
std::string AnsiToUtf8(std::string text);

// A leading byte-order mark is dropped.
std::string Utf8ToAnsi(std::string text);

}  // namespace glyphor
