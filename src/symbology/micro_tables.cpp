#include "symbology/micro_tables.h"

#include "symbology/symbol_tables.h"

namespace glyphor {

const std::array<MicroRecord, 5> microVersionTable = {{
    {0, {0, 0, 0}, {-1, -1, -1}, false},
    {5, {3, 0, 0}, {0, -1, -1}, true},
    {10, {5, 4, 0}, {1, 2, -1}, false},
    {17, {11, 9, 0}, {3, 4, -1}, true},
    {24, {16, 14, 10}, {5, 6, 7}, false},
}};

bool microHasLevel(int version, int ecLevel) {
    return version >= kMicroMinVersion && version <= kMicroMaxVersion && ecLevel >= 0 &&
           ecLevel <= 2 && microVersionTable[version].dataCodewords[ecLevel] > 0;
}

int microDataBits(int version, int ecLevel) {
    if (!microHasLevel(version, ecLevel)) {
        return 0;
    }
    const MicroRecord& r = microVersionTable[version];
    return 8 * r.dataCodewords[ecLevel] - (r.halfLastCodeword ? 4 : 0);
}

std::uint32_t microFormatCode(int format) {
    const auto f = static_cast<std::uint32_t>(format & 0x1F);
    std::uint32_t v = f << 10;
    for (int b = 14; b >= 10; --b) {
        if (v & (1u << b)) {
            v ^= kFormatGenerator << (b - 10);
        }
    }
    return ((f << 10) | v) ^ microFormatMask;
}

}  // namespace glyphor
