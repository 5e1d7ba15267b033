#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "glyphor/export.h"
#include "glyphor/symbology.h"

namespace glyphor {

// The library's enums keep their values and layout: new ones are only ever added at the end.

// Error correction level: about 7, 15, 25 and 30 % of the codewords may be restored.
enum class Level { L, M, Q, H };

// How text is stored in a symbol: UTF-8, or the Chinese ANSI code page 936 (GBK).
enum class Charset { Utf8, Ansi };

// Longer texts are refused without being looked at; no symbol holds even a tenth of this.
inline constexpr std::size_t kMaxTextBytes = 64 * 1024;

// How to make a symbol. Its fields are hidden from callers, so that the library may add
// settings without changing its size or layout; every setter returns the options, for
// chaining. A default MakeOptions has the defaults below; copies are independent, and a
// moved-from one reads as the defaults.
class GLYPHOR_API MakeOptions {
  public:
    MakeOptions() noexcept;
    MakeOptions(const MakeOptions& other);
    MakeOptions(MakeOptions&& other) noexcept;
    MakeOptions& operator=(const MakeOptions& other);
    MakeOptions& operator=(MakeOptions&& other) noexcept;
    ~MakeOptions();

    // Stored as it is with Utf8 (so any bytes may be given), converted from UTF-8 to code
    // page 936 with Ansi. Default empty.
    const std::string& text() const;
    MakeOptions& setText(std::string text);
    // Default M.
    Level level() const;
    MakeOptions& setLevel(Level level);
    // 1..40, or 0 (the default) for the smallest that holds the text.
    int version() const;
    MakeOptions& setVersion(int version);
    // A larger version when the text does not fit the given one. Default true.
    bool autoExtend() const;
    MakeOptions& setAutoExtend(bool autoExtend);
    // The largest version it may take, 1..40. Default 40.
    int maxVersion() const;
    MakeOptions& setMaxVersion(int maxVersion);
    // The highest level at which the text still fits the version chosen, from level() up.
    // Default false.
    bool boostLevel() const;
    MakeOptions& setBoostLevel(bool boostLevel);
    // 0..7, or -1 (the default) for the one with the lowest penalty.
    int mask() const;
    MakeOptions& setMask(int mask);
    // Default Utf8.
    Charset charset() const;
    MakeOptions& setCharset(Charset charset);
    // An ECI header naming the stored charset (assignment number, e.g. 26 UTF-8, 29 GB 18030,
    // 20 Shift JIS, 3 ISO-8859-1); the text is stored in that charset, and charset must stay
    // Utf8. -1 (the default): no header.
    int eci() const;
    MakeOptions& setEci(int eci);
    // GB 2312 characters of the code page 936 text in the Hanzi mode, 13 bits instead of 16;
    // the text is stored as with charset Ansi. Readers without that mode cannot read it.
    // Default false.
    bool hanzi() const;
    MakeOptions& setHanzi(bool hanzi);
    // The text stored in Shift JIS, its kanji and kana in the Kanji mode. Default false.
    bool kanji() const;
    MakeOptions& setKanji(bool kanji);
    // FNC1 in first position: the text is GS1 element strings, separated by GS (0x1D).
    // Default false.
    bool gs1() const;
    MakeOptions& setGs1(bool gs1);
    // What to make. Default QrCode. With MicroQr, version() 1..4 names M1..M4 (0 the smallest
    // that holds the text, autoExtend and maxVersion as for QR Code within M1..M4), mask()
    // is 0..3 or -1 for the Micro QR evaluation, the level L, M or Q as the version has it
    // (M1 only detects errors and counts as L; Q is M4's alone), and ECI, Hanzi, GS1 and
    // structured append have no place. With Rmqr, the size comes from height() and width()
    // (version() stays 0; a made symbol's version is 1..32, R7x43 to R17x139), the level is M
    // or H, the one mask is applied (mask() -1 or 0), a given size is never outgrown, and
    // Hanzi and structured append have no place.
    Symbology symbology() const;
    MakeOptions& setSymbology(Symbology symbology);
    // An rMQR symbol's height (7, 9, 11, 13, 15 or 17 modules) and width (27, 43, 59, 77, 99
    // or 139; 27 only at heights 11 and 13). Both given: that size, R13x59 being height 13
    // and width 59; one given: the smallest area that holds the text at that height or width;
    // 0 (the default): any. Only for Rmqr.
    int height() const;
    MakeOptions& setHeight(int height);
    int width() const;
    MakeOptions& setWidth(int width);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A made symbol: width x height modules, row by row, 1 dark, without the quiet zone. Its
// fields are hidden as MakeOptions' are; the setters are for callers that rebuild a symbol
// they kept (drawing checks that the modules are width x height).
class GLYPHOR_API Symbol {
  public:
    Symbol() noexcept;
    Symbol(const Symbol& other);
    Symbol(Symbol&& other) noexcept;
    Symbol& operator=(const Symbol& other);
    Symbol& operator=(Symbol&& other) noexcept;
    ~Symbol();

    // The version taken, 1..40 (Micro QR: 1..4; rMQR: 1..32, its sizes R7x43 to R17x139 by
    // height, then width).
    int version() const;
    Symbol& setVersion(int version);
    // The mask pattern applied, 0..7 (Micro QR: 0..3; rMQR has only 0).
    int mask() const;
    Symbol& setMask(int mask);
    // The level the symbol holds, raised where boostLevel asked for it.
    Level level() const;
    Symbol& setLevel(Level level);
    // Modules a side of a square symbol (QR Code, Micro QR), 0 for rMQR. Setting it sets width
    // and height.
    int side() const;
    Symbol& setSide(int side);
    // Width x height, row by row, 1 dark, without the quiet zone.
    const std::vector<std::uint8_t>& modules() const;
    Symbol& setModules(std::vector<std::uint8_t> modules);
    // Default QrCode; a Micro QR symbol's version() is 1..4 for M1..M4.
    Symbology symbology() const;
    Symbol& setSymbology(Symbology symbology);
    // Modules across and down, for every symbology.
    int width() const;
    Symbol& setWidth(int width);
    int height() const;
    Symbol& setHeight(int height);

    // Whether the module in column x (0..width-1), row y (0..height-1) is dark.
    bool dark(int x, int y) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Throws Error(Usage) for settings out of range and Error(Encode) saying why the text does
// not fit. Like every call of the library, safe to call from several threads at once (see
// glyphor.h).
GLYPHOR_API Symbol makeSymbol(const MakeOptions& options);

// The text split over `count` symbols (1 to 16) linked by structured-append headers, in
// order; each part is cut between characters and made with the options' settings. Throws as
// makeSymbol does, naming the part that does not fit.
GLYPHOR_API std::vector<Symbol> makeSymbolSet(const MakeOptions& options, int count);

// An rMQR size as people write it, height first: "R13x59".
GLYPHOR_API std::string rmqrSizeName(int height, int width);

// The height and width a name such as "R13x59" gives ('r' and 'X' may be used too); false
// for text of another form. Whether the symbology has that size is for makeSymbol to say.
GLYPHOR_API bool parseRmqrSize(std::string_view name, int& height, int& width);

// UTF-8 text as the symbol stores it in `charset`. For Ansi, a character without a code page
// 936 form becomes '?' and a leading byte-order mark is dropped; Utf8 leaves it as it is.
GLYPHOR_API std::string encodeText(std::string_view text, Charset charset);

// Whether encodeText loses characters of the text: for Ansi, those without a code page 936
// form (a leading byte-order mark is not counted); never for Utf8.
GLYPHOR_API bool losesCharacters(std::string_view text, Charset charset);

// Stored bytes as UTF-8 text, as the dialog shows them: code page 936 converted, or UTF-8
// with invalid sequences repaired and a leading byte-order mark dropped.
GLYPHOR_API std::string decodeText(std::string_view data, Charset charset);

// The bytes as valid UTF-8: every invalid sequence becomes U+FFFD.
GLYPHOR_API std::string validUtf8(std::string_view bytes);

}  // namespace glyphor
