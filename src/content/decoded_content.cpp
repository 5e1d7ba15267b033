/*
 * Converts decoded runs to UTF-8, checks whether a symbol names a charset, and builds its
 * symbology identifier.
 */
#include "content/decoded_content.h"

#include "text/eci_text.h"

namespace glyphor {

std::string runsAsUtf8(const std::vector<TextRun>& runs, int fallbackEci) {
    std::string text;
    for (const TextRun& run : runs) {
        text += eciBytesToUtf8(run.bytes, run.eci >= 0 ? run.eci : fallbackEci);
    }
    return text;
}

bool namesCharset(const DecodedContent& content) {
    for (const TextRun& run : content.runs) {
        if (run.eci >= 0) {
            return true;
        }
    }
    return false;
}

std::string symbologyIdentifier(bool eciPresent, Fnc1 fnc1) {
    // An ECI adds one to the base: FNC1 in first position gives "]Q3", or "]Q4" with an ECI.
    const int base = fnc1 == Fnc1::First ? 3 : fnc1 == Fnc1::Second ? 5 : 1;
    return "]Q" + std::to_string(base + (eciPresent ? 1 : 0));
}

}  // namespace glyphor
