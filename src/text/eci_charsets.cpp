#include "text/eci_charsets.h"

namespace glyphor {
namespace {

// Shift JIS through the Windows form: the plain one maps 0x5C and 0x7E to the yen sign and
// the overline, which would change every backslash and tilde of ASCII text.
constexpr EciCharset kCharsets[] = {
    {0, "CP437", "cp437"},
    {1, "ISO-8859-1", "iso-8859-1"},
    {2, "CP437", "cp437"},
    {3, "ISO-8859-1", "iso-8859-1"},
    {4, "ISO-8859-2", "iso-8859-2"},
    {5, "ISO-8859-3", "iso-8859-3"},
    {6, "ISO-8859-4", "iso-8859-4"},
    {7, "ISO-8859-5", "iso-8859-5"},
    {8, "ISO-8859-6", "iso-8859-6"},
    {9, "ISO-8859-7", "iso-8859-7"},
    {10, "ISO-8859-8", "iso-8859-8"},
    {11, "ISO-8859-9", "iso-8859-9"},
    {12, "ISO-8859-10", "iso-8859-10"},
    {13, "ISO-8859-11", "iso-8859-11"},
    {15, "ISO-8859-13", "iso-8859-13"},
    {16, "ISO-8859-14", "iso-8859-14"},
    {17, "ISO-8859-15", "iso-8859-15"},
    {18, "ISO-8859-16", "iso-8859-16"},
    {20, "CP932", "shift_jis"},
    {21, "CP1250", "windows-1250"},
    {22, "CP1251", "windows-1251"},
    {23, "CP1252", "windows-1252"},
    {24, "CP1256", "windows-1256"},
    {25, "UTF-16BE", "utf-16be"},
    {26, "UTF-8", "utf-8"},
    {27, "ASCII", "ascii"},
    {28, "BIG5", "big5"},
    {29, "GB18030", "gb18030"},
    {30, "EUC-KR", "euc-kr"},
};

}  // namespace

const EciCharset* eciCharset(int eci) {
    for (const EciCharset& c : kCharsets) {
        if (c.eci == eci) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace glyphor
