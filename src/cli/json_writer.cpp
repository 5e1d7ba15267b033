/*
 * Turns text of unknown quality into one quoted JSON string. The input is first made valid UTF-8,
 * then walked byte by byte: bidirectional and C1 controls are matched as whole sequences and
 * escaped, and the remaining bytes go through a switch that picks a short escape, a numeric escape
 * or a plain copy.
 */
#include "cli/json_writer.h"

#include <cstdio>

#include "cli/terminal_text.h"
#include "glyphor/symbol.h"

namespace glyphor::cli {

std::string jsonString(std::string_view text) {
    const std::string valid = validUtf8(text);
    std::string out = "\"";
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        // Bidirectional controls too, so that a viewer of the JSON sees them as they are.
        if (const unsigned bidi = bidiControlAt(valid, i); bidi != 0) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u%04x", bidi);
            out += escape;
            // Skips two bytes and the loop's own step a third, the length of a sequence such as
            // U+202E (E2 80 AE).
            i += 2;
            continue;
        }
        // C1 controls (U+0080 to U+009F) act on terminals as their C0 forms do.
        if (static_cast<unsigned char>(c) == 0xC2 && i + 1 < valid.size() &&
            static_cast<unsigned char>(valid[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(valid[i + 1]) <= 0x9F) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u%04x",
                          static_cast<unsigned char>(valid[i + 1]));
            out += escape;
            ++i;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast matters where char is signed: without it the bytes of multi-byte
                // characters would be negative and count as controls.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace glyphor::cli
