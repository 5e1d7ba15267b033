/*
 * Reads the format and version information of a symbol by comparing the sampled bits with the
 * table of valid codewords, not by algebraic decoding. Each kind is stored twice; both copies are
 * matched separately and the closer match wins. A copy that matches nothing keeps the default
 * distance, which is larger than that of an accepted match, so it loses without a special case.
 */
#include "symbology/symbol_information.h"

#include <cstdint>
#include <utility>

#include "symbology/bit_count.h"
#include "symbology/symbol_tables.h"

namespace glyphor {
namespace {

// Module (x, y) of bit k of each copy of the format information.
void formatCells(int side, int copy, int k, int& x, int& y) {
    if (copy == 0) {
        // Row 6 and column 6 are skipped, since the timing patterns run there.
        static constexpr int kFirst[15][2] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4},
                                              {8, 5}, {8, 7}, {8, 8}, {7, 8}, {5, 8},
                                              {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};
        x = kFirst[k][0];
        y = kFirst[k][1];
    } else if (k < 8) {
        // Bits 0 to 7 run leftwards from the right edge; bits 8 to 14 run down to the bottom edge,
        // for side 21 from y = 14 to y = 20.
        x = side - 1 - k;
        y = 8;
    } else {
        x = 8;
        y = side - 15 + k;
    }
}

}  // namespace

FormatFit readFormatCopy(const ModuleMatrix& modules, int side, int copy) {
    FormatFit best;
    std::uint32_t read = 0;
    for (int k = 0; k < 15; ++k) {
        int x = 0;
        int y = 0;
        formatCells(side, copy, k, x, y);
        read |= static_cast<std::uint32_t>(modules[moduleIndex(x, y)] != 0) << k;
    }
    // The table holds codes before masking, so the mask has to come off first.
    read ^= formatMask;
    for (int f = 0; f < 32; ++f) {
        const int d = codeDistance(read, formatInfoCodes[f]);
        // Codes of this BCH code differ in at least 7 bits, so at most one can lie within 3.
        if (d <= 3 && d < best.distance) {
            best = {f, d};
        }
    }
    return best;
}

FormatFit readFormatInformation(const ModuleMatrix& modules, int side) {
    const FormatFit first = readFormatCopy(modules, side, 0);
    const FormatFit second = readFormatCopy(modules, side, 1);
    return second.distance < first.distance ? second : first;
}

VersionFit nearestVersion(std::uint32_t read) {
    VersionFit best;
    for (std::size_t k = 0; k < versionInfoCodes.size(); ++k) {
        const int d = codeDistance(read, versionInfoCodes[k]);
        if (d <= 3 && d < best.distance) {
            // Entry 0 is version 7, the first to carry this information.
            best = {static_cast<int>(k) + 7, d};
        }
    }
    return best;
}

VersionFit readVersionInformation(const ModuleMatrix& modules, int side) {
    VersionFit best;
    for (int copy = 0; copy < 2; ++copy) {
        best = nearerVersion(best, versionBits([&](int i, int j) {
                                 // The second copy is the first with x and y swapped.
                                 return copy == 0 ? modules[moduleIndex(side - 11 + j, i)]
                                                  : modules[moduleIndex(i, side - 11 + j)];
                             }));
    }
    return best;
}

VersionFit nearerVersion(VersionFit best, std::uint32_t read) {
    const VersionFit fit = nearestVersion(read);
    return fit.version != 0 && fit.distance < best.distance ? fit : best;
}

}  // namespace glyphor
