/*
 * Rewrites control characters as visible escapes before text reaches a terminal, and prints error
 * lines that way. escapeControls walks the text once, asking sequenceLength where each multi-byte
 * character ends and bidiControlAt whether it is a reordering mark. printErrorLine applies it only
 * when isTerminal says so; files and pipes get the bytes unchanged.
 */
#include "cli/terminal_text.h"

#include <unistd.h>

namespace glyphor::cli {
namespace {

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // Leads from 0xF5 up also get a 3 from this chain, so the next test has to name them. Bytes
    // below 0xC2 get 0.
    std::size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead >= 0xF5 || n == 0 || i + n > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    const unsigned char second = byte(i + 1);
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
        return 0;
    }
    return n;
}

void appendEscape(std::string& out, const char* format, unsigned value) {
    char escape[16];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

}  // namespace

unsigned bidiControlAt(std::string_view text, std::size_t i) {
    if (i + 3 > text.size() || static_cast<unsigned char>(text[i]) != 0xE2) {
        return 0;
    }
    const unsigned middle = static_cast<unsigned char>(text[i + 1]);
    const unsigned low = static_cast<unsigned char>(text[i + 2]);
    const bool control = middle == 0x80 ? low == 0x8E || low == 0x8F || (low >= 0xAA && low <= 0xAE)
                                        : middle == 0x81 && low >= 0xA6 && low <= 0xA9;
    // E2 80 AE gives 0x2000 | 0 | 0x2E, U+202E; E2 81 A6 gives 0x2000 | 0x40 | 0x26, U+2066.
    return control ? 0x2000u | ((middle & 0x3Fu) << 6) | (low & 0x3Fu) : 0;
}

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // A carriage return before anything but a line feed takes the cursor back over what
            // was shown, so that the rest of the line hides it.
            const bool loneReturn = c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
            if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7F || loneReturn) {
                appendEscape(out, "\\x%02x", c);
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const std::size_t n = sequenceLength(text, i);
        if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            appendEscape(out, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
        } else if (const unsigned bidi = n == 3 ? bidiControlAt(text, i) : 0; bidi != 0) {
            appendEscape(out, "\\u%04x", bidi);
        } else if (n == 0 && c < 0xA0) {
            appendEscape(out, "\\x%02x", c);
        } else {
            // A stray byte from 0xA0 up is copied alone and the scan resumes at the next byte, so
            // a broken sequence cannot swallow the character after it.
            out.append(text.substr(i, n == 0 ? 1 : n));
        }
        i += n == 0 ? 1 : n;
    }
    return out;
}

bool isTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

void printErrorLine(const std::string& line) {
    // The line feed is added after escaping: added before, it would make a carriage return at the
    // line's end pass as half of a line break.
    const std::string shown = (isTerminal(stderr) ? escapeControls(line) : line) + "\n";
    std::fwrite(shown.data(), 1, shown.size(), stderr);
}

}  // namespace glyphor::cli
