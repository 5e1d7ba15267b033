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

constexpr std::uint8_t kFunctionLight = SymbolEncoder::FunctionModule;
constexpr std::uint8_t kFunctionDark = SymbolEncoder::FunctionModule | SymbolEncoder::FunctionDark;

// Each mask's modules of M4's size (the others' are its top-left corner), worked out once.
constexpr int kLargestSide = 17;
using MicroMasks = std::array<std::array<std::array<std::uint8_t, kLargestSide>, kLargestSide>, 4>;
constexpr MicroMasks makeMicroMasks() {
    MicroMasks masks{};
    for (int p = 0; p < 4; ++p) {
        for (int y = 0; y < kLargestSide; ++y) {
            for (int x = 0; x < kLargestSide; ++x) {
                masks[p][y][x] = maskCondition(microMaskPatterns[p], y, x) ? 1 : 0;
            }
        }
    }
    return masks;
}
constexpr MicroMasks kMicroMasks = makeMicroMasks();
static_assert(microSide(kMicroMaxVersion) == kLargestSide);

// A version's function patterns (0 where data go) and its data modules in placement order,
// row by row in a grid of M4's size.
constexpr int kCells = kLargestSide * kLargestSide;
struct MicroLayout {
    std::array<std::uint8_t, kCells> function{};
    std::array<std::uint16_t, kCells> order{};
    int count = 0;
};

constexpr MicroLayout makeMicroLayout(int version) {
    MicroLayout l{};
    const int side = microSide(version);
    auto set = [&](int x, int y, bool dark) {
        l.function[y * kLargestSide + x] = dark ? kFunctionDark : kFunctionLight;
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
    // The format information's place, light until it is written.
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
                if (l.function[y * kLargestSide + x] == 0) {
                    l.order[l.count++] = static_cast<std::uint16_t>(y * kLargestSide + x);
                }
            }
        }
        upward = !upward;
    }
    return l;
}
constexpr std::array<MicroLayout, 5> kMicroLayouts = {
    MicroLayout{}, makeMicroLayout(1), makeMicroLayout(2), makeMicroLayout(3), makeMicroLayout(4)};

// The masked value of a data module for Micro QR mask 0..3.
int maskedModule(std::uint8_t module, int pattern, int x, int y) {
    return ((module & SymbolEncoder::DataBit) != 0) ^ kMicroMasks[pattern][y][x];
}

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
    for (int k = (dataBitCount + 7) / 8; k < fullCodewords; ++k) {
        dataCodewordBuf[k] = pad;
        pad = pad == 0xEC ? 0x11 : 0xEC;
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
    std::array<std::uint8_t, kCells> cell = layout.function;

    // Codeword bits in placement order; the half codeword gives only its high four bits.
    const MicroRecord& record = microVersionTable[version];
    const int data = record.dataCodewords[ecLevel];
    const int halfBits = record.halfLastCodeword ? 4 : 0;
    const int totalBits = std::min(totalCodewordCount * 8 - halfBits, layout.count);
    const int halfStart = 8 * (data - 1) + (8 - halfBits);
    for (int bit = 0; bit < totalBits; ++bit) {
        // Past the half codeword's four bits the stream skips its low nibble.
        const int source = halfBits != 0 && bit >= halfStart ? bit + halfBits : bit;
        // Without a branch: data bits are as good as random.
        const int value = (finalCodewords[source >> 3] >> (7 - (source & 7))) & 1;
        cell[layout.order[bit]] = static_cast<std::uint8_t>(value * DataBit);
    }

    // The evaluation: dark modules along the right and the bottom edge, the timing patterns'
    // ends left out; the fewer of the two sides weighs sixteen times.
    if (maskPattern == -1) {
        int best = -1;
        for (int p = 0; p < 4; ++p) {
            int right = 0;
            int bottom = 0;
            for (int k = 1; k < side; ++k) {
                right += maskedModule(cell[k * kLargestSide + side - 1], p, side - 1, k);
                bottom += maskedModule(cell[(side - 1) * kLargestSide + k], p, k, side - 1);
            }
            const int score = std::min(right, bottom) * 16 + std::max(right, bottom);
            if (score > best) {
                best = score;
                maskPattern = p;
            }
        }
    }
    const std::uint32_t code = microFormatCode(record.symbolNumber[ecLevel] << 2 | maskPattern);
    for (int k = 0; k < 15; ++k) {
        int x = 0;
        int y = 0;
        microFormatCell(k, x, y);
        cell[y * kLargestSide + x] = (code >> k) & 1 ? kFunctionDark : kFunctionLight;
    }
    const auto& mask = kMicroMasks[maskPattern];
    for (int x = 0; x < side; ++x) {
        std::uint8_t* column = &modules[moduleIndex(x, 0)];
        for (int y = 0; y < side; ++y) {
            const std::uint8_t m = cell[y * kLargestSide + x];
            column[y] =
                m & FunctionModule ? (m & FunctionDark) != 0 : ((m & DataBit) != 0) ^ mask[y][x];
        }
    }
}

}  // namespace glyphor
