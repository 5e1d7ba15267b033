#include "encoder/rmqr_encoder.h"

#include <algorithm>
#include <cstring>

#include "symbology/rmqr_layout.h"
#include "symbology/stream_layout.h"

namespace glyphor {
namespace {

// The size indicators by area, the lower height first where two sizes have the same area.
constexpr std::array<int, kRmqrSizeCount> makeAreaOrder() {
    std::array<int, kRmqrSizeCount> order{};
    for (int k = 0; k < kRmqrSizeCount; ++k) {
        order[k] = k;
    }
    auto before = [](int a, int b) {
        const int areaA = rmqrSizes[a].width * rmqrSizes[a].height;
        const int areaB = rmqrSizes[b].width * rmqrSizes[b].height;
        return areaA != areaB ? areaA < areaB : rmqrSizes[a].height < rmqrSizes[b].height;
    };
    for (int i = 1; i < kRmqrSizeCount; ++i) {
        for (int j = i; j > 0 && before(order[j], order[j - 1]); --j) {
            std::swap(order[j], order[j - 1]);
        }
    }
    return order;
}

constexpr std::uint8_t kLight = SymbolEncoder::FunctionModule;
constexpr std::uint8_t kDark = SymbolEncoder::FunctionModule | SymbolEncoder::FunctionDark;

// A size's finished function patterns (1 dark, 0 light; the format areas light until written)
// column by column, its codeword modules in placement order as indices of the module matrix,
// and the mask's values in that order packed eight a byte as the codewords are; worked out once
// per size so that placement is a copy and a byte-wise exclusive or.
constexpr int kCells = kRmqrMaxWidth * kRmqrMaxHeight;
struct RmqrPlacement {
    std::array<std::array<std::uint8_t, kRmqrMaxHeight>, kRmqrMaxWidth> columns{};
    std::array<std::uint16_t, kCells> order{};
    std::array<std::uint8_t, (kCells + 7) / 8> mask{};
    int count = 0;
};

void makePlacement(int size, RmqrPlacement& p) {
    const int width = rmqrSizes[size].width;
    const int height = rmqrSizes[size].height;
    static ModuleMatrix functions;
    for (int x = 0; x < width; ++x) {
        std::fill_n(&functions[moduleIndex(x, 0)], height, std::uint8_t{0});
    }
    placeRmqrFunctionPatterns(size, functions, kLight, kDark);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            p.columns[x][y] = functions[moduleIndex(x, y)] == kDark ? 1 : 0;
        }
    }
    visitRmqrCodewordModules(
        width, height, [](int x, int y) { return (functions[moduleIndex(x, y)] & kLight) != 0; },
        [&p](int x, int y) {
            if (rmqrMaskCondition(x, y)) {
                p.mask[p.count >> 3] =
                    static_cast<std::uint8_t>(p.mask[p.count >> 3] | 0x80 >> (p.count & 7));
            }
            p.order[p.count++] = static_cast<std::uint16_t>(moduleIndex(x, y));
        });
}

const RmqrPlacement& placementOf(int size) {
    static const auto* all = [] {
        static std::array<RmqrPlacement, kRmqrSizeCount> built{};
        for (int k = 0; k < kRmqrSizeCount; ++k) {
            makePlacement(k, built[k]);
        }
        return &built;
    }();
    return (*all)[size];
}

}  // namespace

bool RmqrEncoder::encode(int ecLevel, SizeChoice choice, std::string_view text) {
    const int lv = ecLevel == 1 ? kRmqrLevelM : ecLevel == 3 ? kRmqrLevelH : -1;
    if (lv < 0 || choice.size < -1 || choice.size >= kRmqrSizeCount || text.empty() ||
        text.size() > static_cast<std::size_t>(SymbolEncoder::kMaxTextLength)) {
        return false;
    }
    static constexpr std::array<int, kRmqrSizeCount> kAreaOrder = makeAreaOrder();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const int n = static_cast<int>(text.size());
    // The stream changes only with the count widths, which many sizes share.
    std::array<int, 4> builtWidths{};
    bool built = false;
    bool fits = false;
    int found = -1;
    for (int k = 0; k < kRmqrSizeCount && found < 0; ++k) {
        const int candidate = choice.size >= 0 ? choice.size : kAreaOrder[k];
        const RmqrSize& s = rmqrSizes[candidate];
        if ((choice.height != 0 && s.height != choice.height) ||
            (choice.width != 0 && s.width != choice.width)) {
            if (choice.size >= 0) {
                return false;
            }
            continue;
        }
        if (!built || s.countWidths != builtWidths) {
            fits = stream.buildBitStream(bytes, n, rmqrStreamLayout(candidate));
            builtWidths = s.countWidths;
            built = true;
        }
        if (fits && stream.dataBitCount <= 8 * s.dataCodewords[lv]) {
            found = candidate;
        }
        if (choice.size >= 0) {
            break;
        }
    }
    if (found < 0) {
        return false;
    }
    finishSymbol(found, lv);
    return true;
}

void RmqrEncoder::finishSymbol(int chosen, int lv) {
    size = chosen;
    level = lv;
    const RmqrSize& s = rmqrSizes[size];
    width = s.width;
    height = s.height;
    stream.completeBitStream(s.dataCodewords[level], 3);
    const RsBlockInfo first = rmqrBlocks1(size, level);
    const RsBlockInfo second = rmqrBlocks2(size, level);
    interleaveBlocks(stream.dataCodewordBuf.data(), first, second,
                     rmqrGeneratorExponents(first.totalPerBlock - first.dataPerBlock),
                     finalCodewords.data(), work.data());

    const RmqrPlacement& p = placementOf(size);
    for (int x = 0; x < width; ++x) {
        std::memcpy(&modules[moduleIndex(x, 0)], p.columns[x].data(), height);
    }
    // Remainder modules past the last codeword are light before masking, so they take the mask.
    const int codewordModules = std::min(p.count, s.totalCodewords * 8);
    int k = 0;
    for (; k + 8 <= codewordModules; k += 8) {
        const unsigned v = finalCodewords[k >> 3] ^ p.mask[k >> 3];
        const std::uint16_t* at = &p.order[k];
        for (int b = 0; b < 8; ++b) {
            modules[at[b]] = static_cast<std::uint8_t>((v >> (7 - b)) & 1);
        }
    }
    for (; k < p.count; ++k) {
        const bool one = k < codewordModules && ((finalCodewords[k >> 3] >> (7 - (k & 7))) & 1);
        const bool masked = (p.mask[k >> 3] >> (7 - (k & 7))) & 1;
        modules[p.order[k]] = one != masked ? 1 : 0;
    }
    const std::uint32_t code = rmqrFormatCode(size, level);
    const std::uint32_t copies[2] = {code ^ kRmqrFormatMaskFinder, code ^ kRmqrFormatMaskSubFinder};
    for (int copy = 0; copy < 2; ++copy) {
        for (int f = 0; f < kRmqrFormatBits; ++f) {
            const RmqrModule at = rmqrFormatModule(width, height, f, copy);
            modules[moduleIndex(at.x, at.y)] = (copies[copy] >> f) & 1;
        }
    }
}

}  // namespace glyphor
