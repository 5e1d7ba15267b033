// Arbitrary bytes through both conversions: no crash, no hang, and output bounded by the input
// (a code page 936 byte becomes at most three UTF-8 bytes; a UTF-8 character never grows).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/charset_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = glyphor::AnsiToUtf8(input);
    const std::string ansi = glyphor::Utf8ToAnsi(input);
    if (utf8.size() > 3 * size || ansi.size() > size) {
        std::abort();
    }
    // What came out as UTF-8 converts back without growing either.
    if (glyphor::Utf8ToAnsi(utf8).size() > utf8.size()) {
        std::abort();
    }
    return 0;
}
