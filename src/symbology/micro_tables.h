#pragma once

#include <array>
#include <cstdint>

#include "symbology/module_matrix.h"

// Constant tables of Micro QR (versions M1 to M4), shared by the encoder and the decoder.
namespace glyphor {

inline constexpr int kMicroMinVersion = 1;
inline constexpr int kMicroMaxVersion = 4;

// Modules a side of M1 (version 1) to M4.
constexpr int microSide(int version) {
    return 9 + 2 * version;
}

struct MicroRecord {
    std::int32_t totalCodewords;
    // By EcLevel L, M, Q; 0 where the version has no such level (M1 only detects errors and
    // counts as L, Q is M4's alone, H none).
    std::array<std::int32_t, 3> dataCodewords;
    // The symbol number of the format information by level, -1 where absent.
    std::array<std::int32_t, 3> symbolNumber;
    // The last data codeword holds 4 bits (M1 and M3).
    bool halfLastCodeword;
    // Errors a reader may correct by level: fewer than half the error-correction codewords
    // where some of them guard against misreading instead (M1 only detects errors).
    std::array<std::int32_t, 3> correctableErrors;
};

// Indexed by version; record 0 is all zero.
extern const std::array<MicroRecord, 5> microVersionTable;

// Whether the version (1..4) has the level (0..3).
bool microHasLevel(int version, int ecLevel);
// Data bits of the version at the level (half codeword counted as 4); 0 where absent.
int microDataBits(int version, int ecLevel);

// Micro QR's four masks are QR Code's patterns 1, 4, 6 and 7.
inline constexpr std::array<int, 4> microMaskPatterns = {1, 4, 6, 7};

// The format information: BCH(15,5) of symbol number << 2 | mask, QR Code's generator,
// masked with its own pattern.
inline constexpr std::uint32_t microFormatMask = 0x4445;
// The 15-bit code of the 5-bit format value, mask applied.
std::uint32_t microFormatCode(int format);
// The version and level of a symbol number 0..7; false for another number.
bool microSymbolOf(int symbolNumber, int& version, int& ecLevel);

// The format value (symbol number << 2 | mask) whose code lies nearest the 15 bits read, and
// its distance; format -1 when none lies within 3 bits.
struct MicroFormatFit {
    int format = -1;
    int distance = 16;
};
MicroFormatFit nearestMicroFormat(std::uint32_t read);
// The same for the format information as the modules hold it (column x, row y, non-zero dark).
MicroFormatFit readMicroFormat(const ModuleMatrix& modules);

// Where bit k (0..14) of the format information lies: column 8 from row 1 down for bits 0 to
// 7, then row 8 from column 7 to the left.
constexpr void microFormatCell(int k, int& x, int& y) {
    if (k <= 7) {
        x = 8;
        y = k + 1;
    } else {
        x = 15 - k;
        y = 8;
    }
}

}  // namespace glyphor
