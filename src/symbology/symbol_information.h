#pragma once

#include <cstdint>

#include "symbology/module_matrix.h"

namespace glyphor {

// The format information nearest to what either copy holds, and how many bits it is away;
// format -1 when no code lies within 3 bits of either copy.
struct FormatFit {
    int format = -1;
    int distance = 16;
};
FormatFit readFormatInformation(const ModuleMatrix& modules, int side);
// The same for one copy: 0 beside the top-left finder, 1 split between the other two.
FormatFit readFormatCopy(const ModuleMatrix& modules, int side, int copy);

// The version both copies of the version information point to (the nearer code, within 3
// bits) and its distance; version 0 when neither copy is that near any code.
struct VersionFit {
    int version = 0;
    int distance = 18;
};
VersionFit readVersionInformation(const ModuleMatrix& modules, int side);
// The version whose code lies nearest the 18 bits read (bit 3i + j: block row i, column j),
// within 3 bits.
VersionFit nearestVersion(std::uint32_t read);
// The 18 bits of one copy of the version information, bit(i, j) giving block row i, column j.
template <class Bit>
std::uint32_t versionBits(Bit bit) {
    std::uint32_t read = 0;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 3; ++j) {
            read |= static_cast<std::uint32_t>(bit(i, j) != 0) << (3 * i + j);
        }
    }
    return read;
}
// best, or the version nearest read when that is nearer.
VersionFit nearerVersion(VersionFit best, std::uint32_t read);

}  // namespace glyphor
