/*
 * Converts between the bytes of a charset chosen by ECI number and UTF-8, one function per
 * direction. Decoding keeps going and marks what it cannot read, while encoding returns a complete
 * result or nothing; neither opens a converter for UTF-8 itself.
 */
#include "text/eci_text.h"

#include "text/eci_charsets.h"
#include "text/iconv_converter.h"
#include "text/utf8_repair.h"

namespace glyphor {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string eciBytesToUtf8(std::string_view bytes, int eci) {
    const EciCharset* charset = eciCharset(eci);
    if (charset == nullptr || eci == kEciUtf8 || bytes.empty()) {
        return repairUtf8(bytes);
    }
    IconvConverter converter("UTF-8", charset->iconvName);
    if (!converter.ok()) {
        return repairUtf8(bytes);
    }
    std::string output;
    // One replacement per unreadable code unit, and the rest goes on.
    const std::size_t unit = eci == kEciUtf16Be ? 2 : 1;
    converter.run(bytes, output, [&](std::string_view, bool) {
        // Skipping whole units keeps UTF-16 aligned: after a bad pair at offset 4 the conversion
        // resumes at 6.
        output += kReplacement;
        return unit;
    });
    return output;
}

std::optional<std::string> utf8ToEciBytes(std::string_view text, int eci) {
    const EciCharset* charset = eciCharset(eci);
    // Repair leaves valid UTF-8 unchanged, so a difference means invalid input.
    if (charset == nullptr || repairUtf8(text) != text) {
        return std::nullopt;
    }
    if (eci == kEciUtf8 || text.empty()) {
        return std::string(text);
    }
    IconvConverter converter(charset->iconvName, "UTF-8");
    if (!converter.ok()) {
        return std::nullopt;
    }
    std::string output;
    if (!converter.run(text, output, [](std::string_view, bool) { return std::size_t{0}; })) {
        return std::nullopt;
    }
    return output;
}

}  // namespace glyphor
