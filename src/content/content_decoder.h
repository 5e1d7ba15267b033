#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/decoded_content.h"
#include "symbology/module_matrix.h"
#include "symbology/stream_layout.h"
#include "symbology/symbology.h"

namespace glyphor {

// How the codewords of one version and level fall into Reed-Solomon blocks: the first
// shortCount blocks have shortLength codewords, the others one more; every block ends with
// ecPerBlock error-correction codewords.
struct BlockLayout {
    int totalCount = 0;
    int dataCount = 0;
    int blockCount = 0;
    int ecPerBlock = 0;
    int shortLength = 0;
    int longCount = 0;
    int shortCount = 0;

    int length(int block) const { return block < shortCount ? shortLength : shortLength + 1; }
    int dataLength(int block) const { return length(block) - ecPerBlock; }
};

// Version 1 to 40 and level 0 to 3 only.
BlockLayout blockLayout(int version, int ecLevel);

// Reads a sampled module matrix: format information, unmasking, codeword extraction,
// error correction and the data segments. Every failure throws DecodeError with the
// stage's message; text, ecLevel, maskPattern and what decodeContent reports are valid only
// after decode returned.
class ContentDecoder {
  public:
    virtual ~ContentDecoder() = default;

    // matrix holds side = 17 + 4 * version columns and rows, non-zero for dark. format (0 to
    // 31, level indicator << 3 | mask) when the caller has read it already; -1 reads it from
    // the matrix.
    void decode(int version, const ModuleMatrix& matrix, int side, int format = -1);

    // Steps 1 to 5 of decode: take-over to codeword extraction, leaving rawCodewords.
    void readCodewords(int version, const ModuleMatrix& matrix, int side, int format = -1);

    // A Micro QR symbol of version 1 to 4 (M1 to M4), microSide(version) modules a side;
    // format (symbol number << 2 | mask) when read already, -1 to read it. Its own format
    // information, masks, codeword layout with the half codeword, one Reed-Solomon block and
    // its stream layout; the same failures as decode.
    void decodeMicro(int version, const ModuleMatrix& matrix, int format = -1);
    void readMicroCodewords(int version, const ModuleMatrix& matrix, int format = -1);

    // The steps of decode, in its order; public so that each can be checked alone.
    void takeOver(int version, const ModuleMatrix& matrix, int side);
    int readFormatInformation();
    void unmaskModules();
    void markFunctionPatterns();
    void extractCodewords();
    std::vector<std::vector<std::uint8_t>> splitBlocks() const;
    void correctErrors();
    void decodeContent();
    std::uint16_t readBits(int k);

    static constexpr std::uint8_t FunctionMark = 0x6F;

    Symbology symbology = Symbology::QrCode;
    // How the segments' headers are written; decodeContent reads by it.
    StreamLayout layout = qrStreamLayout(0);
    int dataBits = 0;  // of the corrected data, the half codeword's four counted
    int side = 0;
    int ecLevel = 0;
    int version = 0;
    int maskPattern = 0;
    int group = 0;
    // The stored bytes of every segment, in order; Kanji segments as Shift JIS, and with FNC1
    // '%' of alphanumeric segments as GS (0x1D), "%%" as '%'.
    std::string text;
    // The same bytes by charset, and as UTF-8 when every run's charset is said (else empty).
    std::vector<TextRun> runs;
    bool charsetDeclared = false;
    std::string utf8Text;
    int eci = -1;  // the first ECI designator, -1 without one
    Fnc1 fnc1 = Fnc1::None;
    int applicationIndicator = -1;  // FNC1 in second position: the indicator's 8-bit value
    StructuredAppendHeader structuredAppend;
    ModuleMatrix modules{};
    int totalCount = 0;
    int dataCount = 0;
    int ecCount = 0;
    std::array<std::uint8_t, 3706> rawCodewords{};
    std::array<std::uint8_t, 2956> correctedData{};
    int bitPosition = 0;

    // "]Q1" to "]Q6" for what decodeContent found.
    std::string symbologyIdentifier() const;
    // What decodeContent found, as one value.
    DecodedContent content() const;

  private:
    void takeOverMicro(int version, const ModuleMatrix& matrix);
    void extractMicroCodewords();
    void correctMicroErrors();
    void appendRun(int runEci, std::string_view bytes);
    void markSquare(int x0, int y0, int x1, int y1);
};

}  // namespace glyphor
