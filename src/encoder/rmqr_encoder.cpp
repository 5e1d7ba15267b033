/*
 * Encodes a text as one rectangular symbol in two stages. encode tries the candidate sizes from
 * the smallest area upward, lets the shared bit stream encoder build the stream in the size's
 * layout, and stops at the first size whose data capacity holds it. finishSymbol then works from
 * the bits left in that encoder's buffer: it pads them, adds error correction, draws the function
 * patterns, fills the free modules with masked codeword bits and writes both format copies. During
 * placement the matrix carries flag bits, which the last pass turns into plain 1 and 0.
 */
#include "encoder/rmqr_encoder.h"

#include <algorithm>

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
    // Insertion sort, worked out at compile time. An 11 x 27 symbol (297 modules) comes before a 7
    // x 43 one (301), although it is higher.
    for (int i = 1; i < kRmqrSizeCount; ++i) {
        for (int j = i; j > 0 && before(order[j], order[j - 1]); --j) {
            std::swap(order[j], order[j - 1]);
        }
    }
    return order;
}

constexpr std::uint8_t kLight = SymbolEncoder::FunctionModule;
constexpr std::uint8_t kDark = SymbolEncoder::FunctionModule | SymbolEncoder::FunctionDark;

}  // namespace

bool RmqrEncoder::encode(int ecLevel, SizeChoice choice, std::string_view text) {
    // A level other than 1 or 3 becomes -1 and is refused by the next test.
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
            // A fixed size that contradicts the wanted height or width fails at once; in the
            // search by area the size is only passed over.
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
        // fits describes the stream now in the buffer, so a size that shares its count widths is
        // judged by dataBitCount alone.
        if (fits && stream.dataBitCount <= 8 * s.dataCodewords[lv]) {
            found = candidate;
        }
        // A fixed size gives the same candidate in every round, so one try decides.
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
    // dataBitCount must still belong to the stream built for this size's count widths.
    stream.completeBitStream(s.dataCodewords[level], 3);
    const RsBlockInfo first = rmqrBlocks1(size, level);
    const RsBlockInfo second = rmqrBlocks2(size, level);
    interleaveBlocks(stream.dataCodewordBuf.data(), first, second,
                     rmqrGeneratorExponents(first.totalPerBlock - first.dataPerBlock),
                     finalCodewords.data(), work.data());

    // Only the symbol's own columns: clearing the whole matrix, sized for QR Code's largest,
    // cost more than the rest of the placement.
    for (int x = 0; x < width; ++x) {
        std::fill_n(&modules[moduleIndex(x, 0)], height, std::uint8_t{0});
    }
    // Has to precede the codewords, whose visit skips modules by the FunctionModule flag set here.
    placeRmqrFunctionPatterns(size, modules, kLight, kDark);
    const int totalBits = s.totalCodewords * 8;
    int bit = 0;
    visitRmqrCodewordModules(
        width, height,
        [this](int x, int y) {
            return (modules[moduleIndex(x, y)] & SymbolEncoder::FunctionModule) != 0;
        },
        [&](int x, int y) {
            // Remainder modules past the last codeword are light before masking.
            const bool one = bit < totalBits && ((finalCodewords[bit >> 3] >> (7 - (bit & 7))) & 1);
            // The inequality is an XOR of bit and mask, so data modules hold 0 or 1 and no flag.
            modules[moduleIndex(x, y)] = (one != rmqrMaskCondition(x, y)) ? 1 : 0;
            ++bit;
        });
    const std::uint32_t code = rmqrFormatCode(size, level);
    const std::uint32_t copies[2] = {code ^ kRmqrFormatMaskFinder, code ^ kRmqrFormatMaskSubFinder};
    for (int copy = 0; copy < 2; ++copy) {
        for (int k = 0; k < kRmqrFormatBits; ++k) {
            const RmqrModule at = rmqrFormatModule(width, height, k, copy);
            modules[moduleIndex(at.x, at.y)] = ((copies[copy] >> k) & 1) ? kDark : kLight;
        }
    }
    // Function modules lose their flags here; data modules are already final.
    for (int x = 0; x < width; ++x) {
        std::uint8_t* column = &modules[moduleIndex(x, 0)];
        for (int y = 0; y < height; ++y) {
            const std::uint8_t m = column[y];
            column[y] = (m & SymbolEncoder::FunctionModule)
                            ? ((m & SymbolEncoder::FunctionDark) ? 1 : 0)
                            : m;
        }
    }
}

}  // namespace glyphor
