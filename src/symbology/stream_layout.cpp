/*
 * Builds the segment-header layouts of three symbologies at compile time and hands out references
 * into those constant tables. Each table has its own builder, and whatever a builder does not set
 * keeps the StreamLayout default, such as -1 for a header that the symbology lacks. The accessors
 * clamp their argument, so an index out of range yields the nearest layout instead of an error.
 */
#include "symbology/stream_layout.h"

#include <algorithm>

#include "symbology/rmqr_tables.h"
#include "symbology/symbol_tables.h"

namespace glyphor {
namespace {

constexpr std::array<StreamLayout, 3> makeQrLayouts() {
    std::array<StreamLayout, 3> layouts{};
    for (int g = 0; g < 3; ++g) {
        StreamLayout& l = layouts[g];
        l.modeBits = 4;
        l.modeValues = {0x1, 0x2, 0x4, 0x8};
        l.extensions = true;
        l.eciValue = 0x7;
        l.fnc1FirstValue = 0x5;
        l.fnc1SecondValue = 0x9;
        l.structuredAppendValue = 0x3;
        l.terminatorBits = 4;
    }
    layouts[0].countBits = {10, 9, 8, 8};
    layouts[1].countBits = {12, 11, 16, 10};
    layouts[2].countBits = {14, 13, 16, 12};
    return layouts;
}
constexpr std::array<StreamLayout, 3> kQrLayouts = makeQrLayouts();

// M1 holds digits alone, M2 adds letters, M3 and M4 hold every mode; the indicator grows by
// one bit a version and the terminator by two.
constexpr std::array<StreamLayout, 5> makeMicroLayouts() {
    // Entry 0 keeps the defaults and is unreachable, because microStreamLayout clamps to 1 at the
    // lowest.
    std::array<StreamLayout, 5> layouts{};
    constexpr std::array<std::array<int, 4>, 5> kCounts = {
        {{0, 0, 0, 0}, {3, 0, 0, 0}, {4, 3, 0, 0}, {5, 4, 4, 3}, {6, 5, 5, 4}}};
    for (int v = 1; v <= 4; ++v) {
        StreamLayout& l = layouts[v];
        l.modeBits = v - 1;
        l.countBits = kCounts[v];
        for (int row = 0; row < 4; ++row) {
            // The row number doubles as the indicator value: M2 gets {0, 1, -1, -1}.
            l.modeValues[row] = kCounts[v][row] > 0 ? row : -1;
        }
        // Numeric mode has the value 0 here, so a zero indicator alone cannot mean the end. The
        // terminator is as long as a numeric header with count 0: for M2, 1 mode bit and 4 count
        // bits make 5.
        l.emptyNumericEnds = true;
        l.terminatorBits = 2 * v + 1;
    }
    return layouts;
}
constexpr std::array<StreamLayout, 5> kMicroLayouts = makeMicroLayouts();

// Three-bit indicators for every size, ECI and FNC1 among them but no structured append; the
// count widths grow with the size.
constexpr std::array<StreamLayout, kRmqrSizeCount> makeRmqrLayouts() {
    std::array<StreamLayout, kRmqrSizeCount> layouts{};
    for (int k = 0; k < kRmqrSizeCount; ++k) {
        StreamLayout& l = layouts[k];
        l.modeBits = 3;
        l.modeValues = {0x1, 0x2, 0x3, 0x4};
        l.fnc1FirstValue = 0x5;
        l.fnc1SecondValue = 0x6;
        l.eciValue = 0x7;
        for (int row = 0; row < 4; ++row) {
            l.countBits[row] = rmqrSizes[k].countWidths[row];
        }
        l.terminatorBits = 3;
        // No mode or header above uses the value 0, which leaves it free to end the stream.
        l.zeroIndicatorEnds = true;
    }
    return layouts;
}
constexpr std::array<StreamLayout, kRmqrSizeCount> kRmqrLayouts = makeRmqrLayouts();

static_assert(kQrLayouts[1].countBits[kCountRowByte] == 16);

}  // namespace

const StreamLayout& qrStreamLayout(int group) {
    return kQrLayouts[std::clamp(group, 0, 2)];
}

const StreamLayout& microStreamLayout(int version) {
    return kMicroLayouts[std::clamp(version, 1, 4)];
}

const StreamLayout& rmqrStreamLayout(int size) {
    return kRmqrLayouts[std::clamp(size, 0, kRmqrSizeCount - 1)];
}

}  // namespace glyphor
