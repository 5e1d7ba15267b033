/*
 * Converts between UTF-8 and the stored bytes of a symbol.
 */
#include <string>
#include <string_view>

#include "glyphor/symbol.h"
#include "text/charset_conversion.h"
#include "text/utf8_repair.h"

namespace glyphor {

// UTF-8 passes through unchanged, without repair.
std::string encodeText(std::string_view text, Charset charset) {
    return charset == Charset::Ansi ? Utf8ToAnsi(std::string(text)) : std::string(text);
}

std::string decodeText(std::string_view data, Charset charset) {
    if (charset == Charset::Ansi) {
        return AnsiToUtf8(std::string(data));
    }
    std::string text = repairUtf8(std::string(data));
    // The dialog's conversion drops a byte-order mark; so does this.
    if (text.starts_with("\xEF\xBB\xBF")) {
        // Removes one mark of three bytes; a second would stay.
        text.erase(0, 3);
    }
    return text;
}

// Unlike decodeText, this keeps a leading byte-order mark.
std::string validUtf8(std::string_view bytes) {
    return repairUtf8(bytes);
}

}  // namespace glyphor
