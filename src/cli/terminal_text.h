#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace glyphor::cli {

// The text with its control characters shown as escapes, so that a decoded symbol or a file
// name cannot retitle, clear or reprogram the terminal it is printed on: C0 controls other
// than line feed, carriage return and tab, and DEL, become \xNN; C1 controls (U+0080 to
// U+009F) become \u00NN; bytes 0x80 to 0x9F outside a UTF-8 sequence, which an 8-bit
// terminal takes for the same controls, become \xNN. Everything else is left as it is.
std::string escapeControls(std::string_view text);

// Whether the stream is a terminal: only then is text shown through escapeControls.
bool isTerminal(std::FILE* stream);

// Writes the line and a line feed to standard error, escaped when that is a terminal.
void printErrorLine(const std::string& line);

}  // namespace glyphor::cli
