#pragma once

namespace glyphor {

// The character sets of ECI assignment numbers (AIM ECI, as ISO/IEC 18004 uses them).
struct EciCharset {
    int eci;
    const char* iconvName;  // the converter's name
    const char* name;       // how the fronts show it
};

inline constexpr int kEciLatin1 = 3;
inline constexpr int kEciShiftJis = 20;
inline constexpr int kEciUtf16Be = 25;
inline constexpr int kEciUtf8 = 26;
inline constexpr int kEciAscii = 27;
inline constexpr int kEciGb18030 = 29;
// The largest assignment number a designator may carry.
inline constexpr int kMaxEci = 999999;

// The charset of an assignment number, or null when the number names none known here
// (14 and 19 are unassigned; numbers above 30 are not character sets of this kind).
const EciCharset* eciCharset(int eci);

}  // namespace glyphor
