#include "api/reading_text.h"

#include <algorithm>

#include "glyphor/symbol.h"
#include "text/charset_guess.h"
#include "text/eci_charsets.h"

namespace glyphor {

void chooseText(const std::string& data, const DecodedContent& content, TextCharset wanted,
                ReadResult& result) {
    result.setCharset(Charset::Utf8);
    result.setCharsetFromSymbol(content.charsetDeclared);
    std::string undeclared;
    std::string named;
    int namedEci = -1;
    for (const TextRun& run : content.runs) {
        if (run.eci < 0) {
            undeclared += run.bytes;
        } else if (named.empty()) {
            named = eciCharset(run.eci)->name;
            namedEci = run.eci;
        }
    }
    // Bytes below 0x80 read the same in every charset a symbol may name (UTF-16 aside, whose
    // runs are never unnamed), so they need no charset of their own.
    const bool asciiLeft = std::all_of(undeclared.begin(), undeclared.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (content.charsetDeclared || (!named.empty() && asciiLeft)) {
        result.setCharsetFromSymbol(true);
        result.setText(runsAsUtf8(content.runs, kEciAscii));
        result.setCharsetName(named);
        return;
    }
    int fallback = kEciUtf8;
    if (wanted == TextCharset::Ansi) {
        fallback = kEciGb18030;
    } else if (wanted == TextCharset::Auto) {
        fallback = guessCharset(undeclared, namedEci);
    }
    if (named.empty()) {
        // Nothing in the symbol names a charset: the bytes as a whole, as the dialog reads
        // them for UTF-8 and ANSI.
        if (fallback == kEciUtf8 || fallback == kEciGb18030) {
            const bool ansi = fallback == kEciGb18030 && wanted == TextCharset::Ansi;
            result.setCharset(ansi ? Charset::Ansi : Charset::Utf8);
            result.setText(ansi                   ? decodeText(data, Charset::Ansi)
                           : fallback == kEciUtf8 ? decodeText(data, Charset::Utf8)
                                                  : runsAsUtf8(content.runs, fallback));
            result.setCharsetName(ansi ? "cp936" : eciCharset(fallback)->name);
            return;
        }
        result.setText(runsAsUtf8(content.runs, fallback));
        result.setCharsetName(eciCharset(fallback)->name);
        return;
    }
    result.setText(runsAsUtf8(content.runs, fallback));
    const std::string fallbackName = eciCharset(fallback)->name;
    result.setCharsetName(fallbackName == named ? named : named + "+" + fallbackName);
}

}  // namespace glyphor
