/*
 * Stores the settings for making a symbol and generates their getters and chainable setters.
 * Setters keep what they are given unchecked, so any range check falls to the code that reads the
 * options.
 */
#include <string>
#include <utility>

#include "api/hidden_fields.h"
#include "glyphor/symbol.h"

namespace glyphor {

// The first setter creates the whole set: setVersion(5) on a fresh object gives version 5 with
// level M and a largest version of 40.
struct MakeOptions::Impl {
    std::string text;
    Level level = Level::M;
    int version = 0;
    bool autoExtend = true;
    int maxVersion = 40;
    bool boostLevel = false;
    int mask = -1;
    Charset charset = Charset::Utf8;
    int eci = -1;
    bool hanzi = false;
    bool kanji = false;
    bool gs1 = false;
    Symbology symbology = Symbology::QrCode;
    int height = 0;
    int width = 0;
};

// Once fields exist, a reference from text() lasts only until the object is destroyed or assigned
// to.
GLYPHOR_HIDDEN_FIELDS(MakeOptions)
GLYPHOR_MOVED_FIELD(MakeOptions, std::string, text, setText, text)
GLYPHOR_FIELD(MakeOptions, Level, level, setLevel, level)
GLYPHOR_FIELD(MakeOptions, int, version, setVersion, version)
GLYPHOR_FIELD(MakeOptions, bool, autoExtend, setAutoExtend, autoExtend)
GLYPHOR_FIELD(MakeOptions, int, maxVersion, setMaxVersion, maxVersion)
GLYPHOR_FIELD(MakeOptions, bool, boostLevel, setBoostLevel, boostLevel)
GLYPHOR_FIELD(MakeOptions, int, mask, setMask, mask)
GLYPHOR_FIELD(MakeOptions, Charset, charset, setCharset, charset)
GLYPHOR_FIELD(MakeOptions, int, eci, setEci, eci)
GLYPHOR_FIELD(MakeOptions, bool, hanzi, setHanzi, hanzi)
GLYPHOR_FIELD(MakeOptions, bool, kanji, setKanji, kanji)
GLYPHOR_FIELD(MakeOptions, bool, gs1, setGs1, gs1)
GLYPHOR_FIELD(MakeOptions, Symbology, symbology, setSymbology, symbology)
GLYPHOR_FIELD(MakeOptions, int, height, setHeight, height)
GLYPHOR_FIELD(MakeOptions, int, width, setWidth, width)

}  // namespace glyphor
