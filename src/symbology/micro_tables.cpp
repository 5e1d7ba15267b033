/*
 * Tells which levels and how many data bits a Micro QR version has, and turns format bits into a
 * format value. Reading gathers 15 bits from the modules and compares them with the codes of all
 * 32 values; the symbol number in the value found then leads back through the table to version and
 * level.
 */
#include "symbology/micro_tables.h"

#include <bit>

#include "symbology/symbol_tables.h"

namespace glyphor {

const std::array<MicroRecord, 5> microVersionTable = {{
    {0, {0, 0, 0}, {-1, -1, -1}, false, {0, 0, 0}},
    {5, {3, 0, 0}, {0, -1, -1}, true, {0, 0, 0}},
    {10, {5, 4, 0}, {1, 2, -1}, false, {2, 3, 0}},
    {17, {11, 9, 0}, {3, 4, -1}, true, {2, 4, 0}},
    {24, {16, 14, 10}, {5, 6, 7}, false, {3, 5, 7}},
}};

// The range tests run first, so a version or level outside the table never becomes an index.
bool microHasLevel(int version, int ecLevel) {
    return version >= kMicroMinVersion && version <= kMicroMaxVersion && ecLevel >= 0 &&
           ecLevel <= 2 && microVersionTable[version].dataCodewords[ecLevel] > 0;
}

int microDataBits(int version, int ecLevel) {
    if (!microHasLevel(version, ecLevel)) {
        return 0;
    }
    const MicroRecord& r = microVersionTable[version];
    // M3 at L: 8 * 11 - 4 = 84 bits.
    return 8 * r.dataCodewords[ecLevel] - (r.halfLastCodeword ? 4 : 0);
}

bool microSymbolOf(int symbolNumber, int& version, int& ecLevel) {
    for (int v = kMicroMinVersion; v <= kMicroMaxVersion; ++v) {
        for (int level = 0; level < 3; ++level) {
            // Absent levels hold -1, so without the second test -1 would match M1 at M.
            if (microVersionTable[v].symbolNumber[level] == symbolNumber && symbolNumber >= 0) {
                version = v;
                ecLevel = level;
                return true;
            }
        }
    }
    return false;
}

MicroFormatFit nearestMicroFormat(std::uint32_t read) {
    MicroFormatFit best;
    for (int f = 0; f < 32; ++f) {
        // Codes differ in at least 7 bits, so at most one lies within 3.
        const int d = std::popcount(read ^ microFormatCode(f));
        if (d <= 3 && d < best.distance) {
            best = {f, d};
        }
    }
    return best;
}

MicroFormatFit readMicroFormat(const ModuleMatrix& modules) {
    std::uint32_t read = 0;
    for (int k = 0; k < 15; ++k) {
        int x = 0;
        int y = 0;
        microFormatCell(k, x, y);
        read |= static_cast<std::uint32_t>(modules[moduleIndex(x, y)] != 0) << k;
    }
    return nearestMicroFormat(read);
}

std::uint32_t microFormatCode(int format) {
    const auto f = static_cast<std::uint32_t>(format & 0x1F);
    std::uint32_t v = f << 10;
    // Long division clears bits 14 to 10 and leaves a 10-bit remainder; format 0 leaves 0, so its
    // code is the mask itself.
    for (int b = 14; b >= 10; --b) {
        if (v & (1u << b)) {
            v ^= kFormatGenerator << (b - 10);
        }
    }
    return ((f << 10) | v) ^ microFormatMask;
}

}  // namespace glyphor
