#include "text/charset_conversion.h"

#include <cstdint>

#include "text/iconv_converter.h"

namespace glyphor {
namespace {

constexpr const char* kAnsiCodePage = "CP936";

// Length of the well-formed UTF-8 sequence at p (shortest form, no surrogates, at most
// U+10FFFF), or 0 when there is none.
std::size_t utf8SequenceLength(const unsigned char* p, std::size_t available) {
    const unsigned char b = p[0];
    std::size_t length;
    std::uint32_t code;
    if (b < 0x80) {
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        length = 2, code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, code = b & 0x07;
    } else {
        return 0;
    }
    if (available < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (p[i] & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return overlong || surrogate || code > 0x10FFFF ? 0 : length;
}

std::string convert(const std::string& input, const char* from, const char* to, bool sourceIsUtf8) {
    if (input.empty()) {
        return {};
    }
    IconvConverter converter(to, from);
    if (!converter.ok()) {
        // Without the converter the bytes pass as they are; ASCII text is then still right.
        return input;
    }
    std::string output;
    converter.run(input, output, [&](std::string_view rest, bool cutOff) {
        // One '?' for a character cut off at the end, or invalid in the source, or not
        // representable in the target; the rest goes on.
        output += '?';
        if (cutOff) {
            return rest.size();
        }
        std::size_t skip = 1;
        if (sourceIsUtf8) {
            skip = utf8SequenceLength(reinterpret_cast<const unsigned char*>(rest.data()),
                                      rest.size());
            skip = skip == 0 ? 1 : skip;
        }
        return skip;
    });
    return output;
}

}  // namespace

std::string AnsiToUtf8(std::string text) {
    return convert(text, kAnsiCodePage, "UTF-8", false);
}

std::string Utf8ToAnsi(std::string text) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    return convert(text, "UTF-8", kAnsiCodePage, true);
}

}  // namespace glyphor
