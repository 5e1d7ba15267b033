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

// The masked value of a data module for Micro QR mask 0..3.
int maskedModule(std::uint8_t module, int pattern, int x, int y) {
    const int data = (module & SymbolEncoder::DataBit) != 0;
    return data ^ (maskCondition(microMaskPatterns[pattern], y, x) ? 1 : 0);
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
    // Only the symbol's own columns: the matrix has room for QR Code's largest.
    for (int x = 0; x < side; ++x) {
        std::fill_n(&modules[moduleIndex(x, 0)], side, std::uint8_t{0});
    }
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            modules[moduleIndex(c, r)] =
                (kFinderRows[r] >> (6 - c)) & 1 ? kFunctionDark : kFunctionLight;
        }
    }
    for (int k = 0; k < 8; ++k) {
        modules[moduleIndex(7, k)] = kFunctionLight;
        modules[moduleIndex(k, 7)] = kFunctionLight;
    }
    for (int k = 1; k <= 8; ++k) {
        modules[moduleIndex(8, k)] = kFunctionLight;
        modules[moduleIndex(k, 8)] = kFunctionLight;
    }
    for (int k = 8; k < side; ++k) {
        const std::uint8_t timing = k % 2 == 0 ? kFunctionDark : kFunctionLight;
        modules[moduleIndex(k, 0)] = timing;
        modules[moduleIndex(0, k)] = timing;
    }

    // Codeword bits as QR Code places them, without a timing column to step over; the half
    // codeword gives only its high four bits.
    const MicroRecord& record = microVersionTable[version];
    const int data = record.dataCodewords[ecLevel];
    const int halfBits = record.halfLastCodeword ? 4 : 0;
    const int totalBits = totalCodewordCount * 8 - halfBits;
    const int halfStart = 8 * (data - 1) + (8 - halfBits);
    int bit = 0;
    bool upward = true;
    for (int right = side - 1; right >= 1; right -= 2) {
        for (int step = 0; step < side; ++step) {
            const int y = upward ? side - 1 - step : step;
            for (int x = right; x >= right - 1; --x) {
                std::uint8_t& module = modules[moduleIndex(x, y)];
                if ((module & FunctionModule) || bit >= totalBits) {
                    continue;
                }
                // Past the half codeword's four bits the stream skips its low nibble.
                const int source = halfBits != 0 && bit >= halfStart ? bit + halfBits : bit;
                if ((finalCodewords[source >> 3] >> (7 - (source & 7))) & 1) {
                    module = DataBit;
                }
                ++bit;
            }
        }
        upward = !upward;
    }

    // The evaluation: dark modules along the right and the bottom edge, the timing patterns'
    // ends left out; the fewer of the two sides weighs sixteen times.
    if (maskPattern == -1) {
        int best = -1;
        for (int p = 0; p < 4; ++p) {
            int right = 0;
            int bottom = 0;
            for (int k = 1; k < side; ++k) {
                right += maskedModule(modules[moduleIndex(side - 1, k)], p, side - 1, k);
                bottom += maskedModule(modules[moduleIndex(k, side - 1)], p, k, side - 1);
            }
            const int score = std::min(right, bottom) * 16 + std::max(right, bottom);
            if (score > best) {
                best = score;
                maskPattern = p;
            }
        }
    }
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            std::uint8_t& m = modules[moduleIndex(x, y)];
            if (!(m & FunctionModule)) {
                m = static_cast<std::uint8_t>((m & ~MaskedBit) |
                                              maskedModule(m, maskPattern, x, y));
            }
        }
    }
    const std::uint32_t code = microFormatCode(record.symbolNumber[ecLevel] << 2 | maskPattern);
    for (int k = 0; k < 15; ++k) {
        int x = 0;
        int y = 0;
        microFormatCell(k, x, y);
        modules[moduleIndex(x, y)] = (code >> k) & 1 ? kFunctionDark : kFunctionLight;
    }
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            std::uint8_t& m = modules[moduleIndex(x, y)];
            m = (m & DarkTest) != 0 ? 1 : 0;
        }
    }
}

}  // namespace glyphor
