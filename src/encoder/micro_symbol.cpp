// Micro QR's own steps of the encoder: the version choice, the stream's end with the half
// codeword of M1 and M3, one Reed-Solomon block, and the placement with one finder, timing
// patterns along two edges, four masks judged by the edges and its own format information.
// The bit stream and the Reed-Solomon division are QR Code's.
#include <algorithm>
#include <cstring>

#include "encoder/symbol_encoder.h"
#include "symbology/mask_pattern.h"
#include "symbology/micro_tables.h"

namespace glyphor {
namespace {

constexpr std::array<std::uint8_t, 7> kFinderRows = {0x7F, 0x41, 0x5D, 0x5D, 0x5D, 0x41, 0x7F};

constexpr int kLargestSide = 17;
static_assert(microSide(kMicroMaxVersion) == kLargestSide);

// A version's finished function patterns (1 dark, 0 light; the format information light
// until it is written) column by column, its data modules in placement order as indices of
// the module matrix, each mask's values in that order packed eight bits a byte as the codewords
// are, and the places in that order of the modules along the right and the bottom edge, where
// the mask evaluation looks; worked out once per version.
constexpr int kCells = kLargestSide * kLargestSide;
constexpr int kPackedBytes = (kCells + 7) / 8;
using PackedBits = std::array<std::uint8_t, kPackedBytes>;
struct MicroLayout {
    std::array<std::array<std::uint8_t, kLargestSide>, kLargestSide> columns{};
    std::array<std::uint16_t, kCells> order{};
    std::array<PackedBits, 4> mask{};
    // Rows 1..side-1 of the last column, then columns 1..side-1 of the last row.
    std::array<std::uint16_t, 2 * (kLargestSide - 1)> edges{};
    // Each mask's values along the two edges, bit k for the k-th module of the edge.
    std::array<std::uint16_t, 4> rightMask{};
    std::array<std::uint16_t, 4> bottomMask{};
    int count = 0;
    int rightEdge = 0;
    int bottomEdge = 0;
};

constexpr void setPacked(PackedBits& bits, int k) {
    bits[k >> 3] = static_cast<std::uint8_t>(bits[k >> 3] | 0x80 >> (k & 7));
}

constexpr MicroLayout makeMicroLayout(int version) {
    MicroLayout l{};
    const int side = microSide(version);
    std::array<bool, kCells> function{};
    auto set = [&](int x, int y, bool dark) {
        function[y * kLargestSide + x] = true;
        l.columns[x][y] = dark ? 1 : 0;
    };
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            set(c, r, (kFinderRows[r] >> (6 - c)) & 1);
        }
    }
    for (int k = 0; k < 8; ++k) {
        set(7, k, false);
        set(k, 7, false);
    }
    // The format information's place.
    for (int k = 1; k <= 8; ++k) {
        set(8, k, false);
        set(k, 8, false);
    }
    for (int k = 8; k < side; ++k) {
        set(k, 0, k % 2 == 0);
        set(0, k, k % 2 == 0);
    }
    // QR Code's order without a timing column to step over: two-module columns from the
    // right, up and down in turn, the right module first.
    bool upward = true;
    for (int right = side - 1; right >= 1; right -= 2) {
        for (int step = 0; step < side; ++step) {
            const int y = upward ? side - 1 - step : step;
            for (int x = right; x >= right - 1; --x) {
                if (function[y * kLargestSide + x]) {
                    continue;
                }
                for (int p = 0; p < 4; ++p) {
                    if (maskCondition(microMaskPatterns[p], y, x)) {
                        setPacked(l.mask[p], l.count);
                        if (x == side - 1 && y >= 1) {
                            l.rightMask[p] =
                                static_cast<std::uint16_t>(l.rightMask[p] | 1 << (y - 1));
                        }
                        if (y == side - 1 && x >= 1) {
                            l.bottomMask[p] =
                                static_cast<std::uint16_t>(l.bottomMask[p] | 1 << (x - 1));
                        }
                    }
                }
                // The timing patterns' ends are left out.
                if (x == side - 1 && y >= 1) {
                    l.edges[y - 1] = static_cast<std::uint16_t>(l.count);
                    ++l.rightEdge;
                }
                if (y == side - 1 && x >= 1) {
                    l.edges[side - 1 + x - 1] = static_cast<std::uint16_t>(l.count);
                    ++l.bottomEdge;
                }
                l.order[l.count++] = static_cast<std::uint16_t>(moduleIndex(x, y));
            }
        }
        upward = !upward;
    }
    return l;
}
constexpr std::array<MicroLayout, 5> kMicroLayouts = {
    MicroLayout{}, makeMicroLayout(1), makeMicroLayout(2), makeMicroLayout(3), makeMicroLayout(4)};
// Every module of both edges but the timing patterns' ends holds data.
// The set bits of each byte (without relying on a popcount instruction).
constexpr std::array<std::uint8_t, 256> makeOnes() {
    std::array<std::uint8_t, 256> ones{};
    for (int v = 1; v < 256; ++v) {
        ones[v] = static_cast<std::uint8_t>(ones[v >> 1] + (v & 1));
    }
    return ones;
}
constexpr std::array<std::uint8_t, 256> kOnes = makeOnes();

constexpr bool edgesHoldData() {
    for (int v = 1; v <= kMicroMaxVersion; ++v) {
        const MicroLayout& l = kMicroLayouts[v];
        if (l.rightEdge != microSide(v) - 1 || l.bottomEdge != microSide(v) - 1) {
            return false;
        }
    }
    return true;
}
static_assert(edgesHoldData());

}  // namespace

bool SymbolEncoder::encodeMicro(int ecLevel, int version, bool autoExtend, int maskPattern,
                                std::string_view text) {
    const Extensions& e = extensions;
    if (ecLevel < 0 || ecLevel > 2 || version < 0 || version > kMicroMaxVersion ||
        maskPattern < -1 || maskPattern > 3 || e.eci >= 0 || e.saPosition >= 0 || e.fnc1First ||
        e.hanzi || text.empty() || text.size() > static_cast<std::size_t>(kMaxTextLength)) {
        return false;
    }
    if (version != 0 && !microHasLevel(version, ecLevel) && !autoExtend) {
        return false;
    }
    const int n = static_cast<int>(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    int found = 0;
    for (int v = std::max(version, kMicroMinVersion); v <= kMicroMaxVersion && found == 0; ++v) {
        if (v != version && version != 0 && !autoExtend) {
            break;
        }
        if (microHasLevel(v, ecLevel) && buildBitStream(bytes, n, microStreamLayout(v)) &&
            dataBitCount <= microDataBits(v, ecLevel)) {
            found = v;
        }
    }
    if (found == 0) {
        return false;
    }
    this->ecLevel = ecLevel;
    this->version = found;
    this->maskPattern = maskPattern;
    while (boostLevel && microDataBits(found, this->ecLevel + 1) >= dataBitCount) {
        ++this->ecLevel;
    }
    symbology = Symbology::MicroQr;
    side = microSide(found);
    width = side;
    height = side;
    completeMicroStream();
    makeMicroErrorCorrection();
    placeMicroModules();
    return true;
}

void SymbolEncoder::completeMicroStream() {
    const MicroRecord& record = microVersionTable[version];
    const int capacity = microDataBits(version, ecLevel);
    const int terminator =
        std::min(microStreamLayout(version).terminatorBits, capacity - dataBitCount);
    dataBitCount = appendBits(terminator, dataBitCount, 0);
    // Zeros up to the codeword's end; the half codeword is never a pad codeword.
    const int fullCodewords = record.dataCodewords[ecLevel] - (record.halfLastCodeword ? 1 : 0);
    std::uint8_t pad = 0xEC;
    const int first = (dataBitCount + 7) / 8;
    for (int k = first; k < fullCodewords; ++k) {
        dataCodewordBuf[k] = pad;
        pad = pad == 0xEC ? 0x11 : 0xEC;
    }
    // The stream assigns only the bytes it reaches: a half codeword it does not reach is zero.
    if (record.halfLastCodeword && first <= fullCodewords) {
        dataCodewordBuf[static_cast<std::size_t>(fullCodewords)] = 0;
    }
}

void SymbolEncoder::makeMicroErrorCorrection() {
    const MicroRecord& record = microVersionTable[version];
    const int data = record.dataCodewords[ecLevel];
    const int ec = record.totalCodewords - data;
    totalCodewordCount = record.totalCodewords;
    rsWork.fill(0);
    std::memcpy(rsWork.data(), dataCodewordBuf.data(), static_cast<std::size_t>(data));
    rsRemainder(data, ec, rsWork.data());
    std::memcpy(finalCodewords.data(), dataCodewordBuf.data(), static_cast<std::size_t>(data));
    std::memcpy(finalCodewords.data() + data, rsWork.data(), static_cast<std::size_t>(ec));
}

void SymbolEncoder::placeMicroModules() {
    const MicroLayout& layout = kMicroLayouts[version];
    const int n = side;
    // Whole columns of M4's size: the rows past a smaller side are light, as outside any
    // symbol.
    for (int x = 0; x < n; ++x) {
        std::memcpy(&modules[moduleIndex(x, 0)], layout.columns[x].data(), kLargestSide);
    }

    // The codewords as the modules take them: the half codeword gives only its high four
    // bits, so what follows it moves up by four. Data modules past the last codeword are
    // light before masking.
    const MicroRecord& record = microVersionTable[version];
    const int total = std::min(totalCodewordCount, kPackedBytes);
    PackedBits placed{};
    if (record.halfLastCodeword) {
        const int half = record.dataCodewords[ecLevel] - 1;
        std::memcpy(placed.data(), finalCodewords.data(), static_cast<std::size_t>(half));
        for (int k = half; k < total; ++k) {
            const int next = k + 1 < total ? finalCodewords[k + 1] >> 4 : 0;
            const int high = k == half ? finalCodewords[k] & 0xF0 : finalCodewords[k] << 4;
            placed[k] = static_cast<std::uint8_t>(high | next);
        }
    } else {
        std::memcpy(placed.data(), finalCodewords.data(), static_cast<std::size_t>(total));
    }

    // The evaluation: dark modules along the right and the bottom edge; the fewer of the two
    // sides weighs sixteen times.
    if (maskPattern == -1) {
        auto bitAt = [&](int bit) { return (placed[bit >> 3] >> (7 - (bit & 7))) & 1u; };
        unsigned rightData = 0;
        unsigned bottomData = 0;
        for (int k = 0; k < n - 1; ++k) {
            rightData |= bitAt(layout.edges[k]) << k;
            bottomData |= bitAt(layout.edges[n - 1 + k]) << k;
        }
        auto ones = [](unsigned v) { return kOnes[v & 0xFF] + kOnes[v >> 8]; };
        int best = -1;
        for (int p = 0; p < 4; ++p) {
            const int right = ones(rightData ^ layout.rightMask[p]);
            const int bottom = ones(bottomData ^ layout.bottomMask[p]);
            const int score = std::min(right, bottom) * 16 + std::max(right, bottom);
            if (score > best) {
                best = score;
                maskPattern = p;
            }
        }
    }
    const PackedBits& mask = layout.mask[maskPattern];
    const std::uint16_t* order = layout.order.data();
    const int whole = layout.count / 8;
    for (int k = 0; k < whole; ++k, order += 8) {
        const unsigned v = placed[k] ^ mask[k];
        for (int j = 0; j < 8; ++j) {
            modules[order[j]] = static_cast<std::uint8_t>((v >> (7 - j)) & 1);
        }
    }
    const unsigned last = placed[whole] ^ mask[whole];
    for (int j = 0; j < layout.count - 8 * whole; ++j) {
        modules[order[j]] = static_cast<std::uint8_t>((last >> (7 - j)) & 1);
    }
    const std::uint32_t code = microFormatCode(record.symbolNumber[ecLevel] << 2 | maskPattern);
    for (int k = 0; k < 15; ++k) {
        int x = 0;
        int y = 0;
        microFormatCell(k, x, y);
        modules[moduleIndex(x, y)] = static_cast<std::uint8_t>((code >> k) & 1);
    }
}

}  // namespace glyphor
