#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace glyphor::cli {

// The text with its control characters shown as escapes, so that a decoded symbol or a file
// name cannot retitle, clear or reprogram the terminal it is printed on, nor hide or reorder
// what it shows: C0 controls other than line feed and tab, and DEL, become \xNN, and so does
// a carriage return unless a line feed follows it; C1 controls (U+0080 to U+009F) and the
// bidirectional controls (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) become \uNNNN;
// bytes 0x80 to 0x9F outside a UTF-8 sequence, which an 8-bit terminal takes for the same
// controls as C1, become \xNN. Everything else is left as it is.
std::string escapeControls(std::string_view text);

// The bidirectional control whose UTF-8 form starts at text[i] (U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069), 0 when there is none: marks, embeddings, overrides and isolates,
// with which a text can show its characters in another order than they are stored.
unsigned bidiControlAt(std::string_view text, std::size_t i);

// Whether the stream is a terminal: only then is text shown through escapeControls.
bool isTerminal(std::FILE* stream);

// Writes the line and a line feed to standard error, escaped when that is a terminal.
void printErrorLine(const std::string& line);

}  // namespace glyphor::cli
