#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "symbology/module_matrix.h"
#include "symbology/stream_layout.h"
#include "symbology/symbol_tables.h"
#include "symbology/symbology.h"

namespace glyphor {

// Kanji holds Shift JIS and Hanzi GB 2312 double bytes, 13 bits a character; the encoder
// makes them only when asked (SymbolEncoder::Extensions).
enum class SegmentMode : std::uint8_t {
    Numeric = 0,
    Alphanumeric = 1,
    Byte = 2,
    Kanji = 3,
    Hanzi = 4
};

// Bits of the segment cost: mode indicator, count indicator and data of one segment of
// `length` bytes in version group `group` (Hanzi with its subset indicator).
int segmentBitCost(SegmentMode mode, int length, int group);
// The same in any symbology's stream.
int segmentBitCost(SegmentMode mode, int length, const StreamLayout& layout);

// Reed-Solomon remainder in place: the buffer holds dataLength data codewords followed by
// ecLength zeros; afterwards its first ecLength bytes are the error-correction codewords,
// highest degree first. Does nothing when ecLength has no entry in generatorExponents.
void rsRemainder(int dataLength, int ecLength, std::uint8_t* buffer);
// The same with the generator's exponents given (ecLength of them).
void rsRemainder(int dataLength, int ecLength, const std::uint8_t* generator, std::uint8_t* buffer);

// Splits the data codewords into the blocks of the two groups, adds each block's error
// correction (generator of the groups' count, from generatorExponents when null) and writes
// them interleaved to out: the data codewords block by block in turn, then the error
// correction likewise. work holds one block.
void interleaveBlocks(const std::uint8_t* data, const RsBlockInfo& first, const RsBlockInfo& second,
                      const std::uint8_t* generator, std::uint8_t* out, std::uint8_t* work);

// One segment of a bit stream the caller composes: characters in one mode (the bytes as the
// mode stores them: digits, alphanumeric characters, any bytes, or double bytes for Kanji and
// Hanzi), an ECI designator, or FNC1 in first position. The bytes are the caller's.
struct StreamSegment {
    enum class Kind : std::uint8_t { Data, Eci, Fnc1First };
    Kind kind = Kind::Data;
    SegmentMode mode = SegmentMode::Byte;
    const std::uint8_t* data = nullptr;
    int length = 0;  // bytes
    int eci = -1;    // the assignment number of an Eci segment
};

// Makes one symbol from bytes and settings. All storage is inside the object, sized for
// version 40, so encoding allocates nothing; the object is meant for one encode call.
class SymbolEncoder {
  public:
    // Module values while the symbol is built; the finished matrix holds 1 (dark) and 0.
    static constexpr std::uint8_t FunctionModule = 0x20;
    static constexpr std::uint8_t FunctionDark = 0x10;
    static constexpr std::uint8_t DataBit = 0x02;
    static constexpr std::uint8_t MaskedBit = 0x01;
    static constexpr std::uint8_t DarkTest = FunctionDark | MaskedBit;

    // The most bytes any symbol holds (digits at 40-L). A longer text fits no version
    // whatever its segments, so it is refused before analysis; a text this long has at most
    // this many segments, which sizes the segment arrays.
    static constexpr int kMaxTextLength = 7089;
    static constexpr int kMaxDataBits = kMaxDataCodewords * 8;

    // What the bit stream holds besides the text's own segments, and the double-byte modes
    // the text may use; all off unless set before encode. Headers go first, in the order
    // structured append, ECI, FNC1.
    struct Extensions {
        int eci = -1;            // assignment number 0..999999, -1 none
        int saPosition = -1;     // structured append: 0..15, -1 none
        int saTotal = 0;         // 1..16
        int saParity = 0;        // 0..255
        bool fnc1First = false;  // GS1: '%' then goes into 8-bit segments, never alphanumeric
        bool kanji = false;      // Shift JIS double bytes of the Kanji mode's range
        bool hanzi = false;      // GB 2312 double bytes of a code page 936 text
    };
    Extensions extensions;
    // The largest version encode may choose, and whether it then takes the highest level at
    // which the data still fits that version.
    int maxVersion = kMaxVersion;
    bool boostLevel = false;

    // ecLevel 0..3 (L, M, Q, H), version 0 (automatic) or 1..40, maskPattern -1 (automatic)
    // or 0..7. On true, version, maskPattern, side and modules hold the finished symbol;
    // on false (empty or too long text, settings out of range) they mean nothing.
    // This form stops at the first NUL; a null pointer is an empty text.
    bool encode(int ecLevel, int version, bool autoExtend, int maskPattern, const char* text);
    // Every byte is encoded, NUL included.
    bool encode(int ecLevel, int version, bool autoExtend, int maskPattern, std::string_view text);

    // Micro QR: ecLevel 0..2 where the version has it (M1 only detects errors and counts as L,
    // Q is M4's alone), version 0 (the smallest holding the text) or 1..4 for M1 to M4,
    // maskPattern -1 (the Micro QR evaluation) or 0..3. Of the extensions only kanji applies;
    // the others have no place in Micro QR and fail it. On true, symbology is MicroQr and
    // version, maskPattern, width, height and modules hold the finished symbol.
    bool encodeMicro(int ecLevel, int version, bool autoExtend, int maskPattern,
                     std::string_view text);

    // The segments as given, in the smallest version from minVersion (1..40) to maxVersion
    // whose capacity at ecLevel holds them, raised as boostLevel says; extensions add only
    // their structured-append header. False when none holds them or a setting is out of
    // range; the segments' own bytes are not checked against their modes.
    bool encodeSegments(int ecLevel, int minVersion, int maskPattern, const StreamSegment* segments,
                        int count);
    // Data bits of the segments (with structured append) in version group `group`, before the
    // terminator; -1 when a count is beyond its indicator.
    int streamBits(const StreamSegment* segments, int count, int group) const;

    // The steps of encode, in calling order, open so that each can be checked on its own.

    // First version of the requested version's group or above whose capacity holds the text
    // at ecLevel; 0 when none does. Leaves the bit stream of that version's group built.
    int chooseVersion(int requestedVersion, const std::uint8_t* text, int length);
    // Mode analysis and data bit stream for one version group; false on overflow.
    bool buildBitStream(const std::uint8_t* text, int length, int group);
    // The same in any symbology's stream: modes the layout lacks are never chosen, and a
    // character only they hold fails it.
    bool buildBitStream(const std::uint8_t* text, int length, const StreamLayout& layout);
    // Writes the low `count` bits of value at bit `position`; returns the next position,
    // or -1 (writing nothing) when position is -1 or the bits would pass kMaxDataBits.
    int appendBits(int count, int position, std::uint32_t value);
    // Terminator and pad codewords up to dataCodewords.
    void completeBitStream(int dataCodewords, int terminatorBits = 4);
    void makeErrorCorrection();
    // Function patterns, codewords, masking (automatic or the requested pattern), format
    // information and the final 0/1 form.
    void placeModules();
    void placeFunctionPatterns();
    void placeFinderPattern(int x0, int y0);
    void placeAlignmentPattern(int cx, int cy);
    void placeVersionInformation();
    void placeCodewords();
    void applyMask(int pattern);
    void placeFormatInformation(int pattern);
    // Penalty of the symbol as it stands, function patterns and format information included.
    int penaltyScore() const;
    // What applyMask(p), placeFormatInformation(p) and penaltyScore() would give for each
    // pattern p, computed on packed copies; modules (as placeCodewords left them) is not
    // touched.
    void scoreMasks(std::array<int, 8>& scores) const;

    std::int32_t ecLevel = 0;
    std::int32_t version = 0;
    std::int32_t maskPattern = -1;
    std::int32_t side = 0;
    // What was made and its size: QR Code's width and height are its side.
    Symbology symbology = Symbology::QrCode;
    std::int32_t width = 0;
    std::int32_t height = 0;
    ModuleMatrix modules;
    std::int32_t dataBitCount = 0;  // -1 after an overflow
    std::array<std::uint8_t, kMaxDataCodewords> dataCodewordBuf;
    std::int32_t segmentCount = 0;
    std::array<SegmentMode, kMaxTextLength> segmentModes;
    std::array<std::int32_t, kMaxTextLength> segmentLengths;
    std::int32_t totalCodewordCount = 0;
    std::array<std::uint8_t, kMaxTotalCodewords> finalCodewords;
    std::array<std::uint8_t, kMaxBlockCodewords> rsWork;

  private:
    // Mode indicator, count and data of one segment at bit `at`; the next position or -1.
    int appendSegment(SegmentMode mode, const std::uint8_t* data, int length,
                      const StreamLayout& layout, int at);
    // The level raised while the data bits still fit the version, when boostLevel is set.
    void raiseLevel(int bits);
    void setQrSize(int qrVersion);
    // Micro QR's steps after the bit stream: terminator and padding, its one Reed-Solomon
    // block, and the module placement with masking and format information.
    void completeMicroStream();
    void makeMicroErrorCorrection();
    void placeMicroModules();
    void joinSegment(int from, int into);
    void classifyDoubleBytes(const std::uint8_t* text, int length);
    // Structured append, ECI and FNC1 as the extensions ask, with the layout's indicators.
    int appendHeaders(const StreamLayout& layout);
};

}  // namespace glyphor
