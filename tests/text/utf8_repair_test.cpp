/*
 * Runs repairUtf8 over a table of byte strings and compares each result exactly: valid text must
 * come back unchanged, malformed bytes as replacement characters.
 */
#include <gtest/gtest.h>

#include "text/utf8_repair.h"

namespace glyphor {
namespace {

TEST(Utf8Repair, KeepsValidAndReplacesInvalidSequences) {
    // U+FFFD in UTF-8. A malformed sequence gives one r together with its continuation bytes, not
    // one per byte: C0 AF E0 80 AF becomes two.
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        // Text holding a NUL needs the explicit length; a bare literal would end there.
        std::string in, out;
    } cases[] = {
        {"ascii and NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
         "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"lone continuation", "a\x80z", "a" + r + "z"},
        {"GBK bytes, each a lead without its continuation", "\xD6\xD0\xCE\xC4", r + r + r + r},
        {"truncated at the end", "ok\xE4\xB8", "ok" + r},
        {"truncated before ASCII", "\xE4\xB8x", r + "x"},
        {"overlong", "\xC0\xAF\xE0\x80\xAF", r + r},
        {"surrogate", "\xED\xA0\x80", r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", r},
        {"byte FF", "\xFF", r},
        {"largest", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(repairUtf8(c.in), c.out);
    }
}

}  // namespace
}  // namespace glyphor
