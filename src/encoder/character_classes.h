#pragma once

namespace glyphor {

// Characters of the alphanumeric mode's table.
inline bool alphanumericCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '$' || c == '%' ||
           c == '*' || c == '+' || c == '-' || c == '.' || c == '/' || c == ':';
}

// A Shift JIS pair that the Kanji mode can store.
inline bool kanjiPair(unsigned lead, unsigned trail) {
    const unsigned code = lead << 8 | trail;
    return ((code >= 0x8140 && code <= 0x9FFC) || (code >= 0xE040 && code <= 0xEBBF)) &&
           trail >= 0x40 && trail != 0x7F && trail <= 0xFC;
}

// A code page 936 pair of the GB 2312 subset that the Hanzi mode stores.
inline bool hanziPair(unsigned lead, unsigned trail) {
    return ((lead >= 0xA1 && lead <= 0xA9) || (lead >= 0xB0 && lead <= 0xF7)) && trail >= 0xA1 &&
           trail <= 0xFE;
}

}  // namespace glyphor
