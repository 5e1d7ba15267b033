#pragma once

#include <string>

#include "support/qrencode.h"

namespace glyphor::test {

// The Micro QR symbol each peer maker makes of the bytes, read back as modules; side 0 when it
// made none. version 1..4 (M1..M4), level 0..2 (L, M, Q; M1's detection counts as L), mask
// 0..3 or -1 for the maker's own choice.
// kanji: the bytes are Shift JIS whose kanji go into the Kanji mode.
MatrixSymbol qrencodeMicroWith(const std::string& tool, const std::string& bytes, int version,
                               int level, bool kanji = false);
MatrixSymbol zintMicroWith(const std::string& tool, const std::string& bytes, int version,
                           int level, int mask);
// text: the bytes are UTF-8 text, whose kanji zint puts into the Kanji mode (as Shift JIS).
MatrixSymbol zintMicroWith(const std::string& tool, const std::string& bytes, int version,
                           int level, int mask, bool text);
// segno, run by the Python at `python`, takes text (UTF-8), not bytes.
MatrixSymbol segnoMicroWith(const std::string& python, const std::string& text, int version,
                            int level, int mask);

// The peers the build found; side 0 when it found none.
inline MatrixSymbol qrencodeMicro(const std::string& bytes, int version, int level,
                                  bool kanji = false) {
#ifdef QRENCODE
    return qrencodeMicroWith(QRENCODE, bytes, version, level, kanji);
#else
    (void)bytes, (void)version, (void)level, (void)kanji;
    return {};
#endif
}
inline MatrixSymbol zintMicro(const std::string& bytes, int version, int level, int mask,
                              bool text = false) {
#ifdef ZINT
    return zintMicroWith(ZINT, bytes, version, level, mask, text);
#else
    (void)bytes, (void)version, (void)level, (void)mask, (void)text;
    return {};
#endif
}
inline MatrixSymbol segnoMicro(const std::string& text, int version, int level, int mask) {
#ifdef PEER_PYTHON
    return segnoMicroWith(PEER_PYTHON, text, version, level, mask);
#else
    (void)text, (void)version, (void)level, (void)mask;
    return {};
#endif
}

// The mask of a made Micro QR symbol as its format information says; -1 when it says none.
int microMaskOf(const MatrixSymbol& symbol);

}  // namespace glyphor::test
