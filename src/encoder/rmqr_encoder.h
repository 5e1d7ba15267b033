#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "encoder/symbol_encoder.h"
#include "symbology/module_matrix.h"
#include "symbology/rmqr_tables.h"

namespace glyphor {

// Makes one rectangular symbol. The bit stream and its segments (with Kanji, an ECI and FNC1
// in first position when stream.extensions asks for them) are those of the QR Code encoder
// held in `stream`, in this symbology's layout; error correction, placement, the one mask and
// the format information are this symbology's. Nothing is allocated.
class RmqrEncoder {
  public:
    // A fixed size (0..31, the size indicator), or, with size -1, the size of smallest area
    // that holds the data among those of the given height and width (0: any).
    struct SizeChoice {
        int size = -1;
        int height = 0;
        int width = 0;
    };

    // ecLevel 1 (M) or 3 (H), as EcLevel. On true, size, width, height and modules hold the
    // finished symbol (1 dark, 0 light); false for an empty text, one that no allowed size
    // holds, settings out of range, or structured append or the Hanzi mode, which the
    // symbology lacks.
    bool encode(int ecLevel, SizeChoice choice, std::string_view text);

    // Error correction, placement, mask and format information of the bit stream that
    // stream.dataCodewordBuf holds (dataBitCount bits) for `size`; the last step of encode.
    void finishSymbol(int size, int level);

    SymbolEncoder stream;
    int level = kRmqrLevelM;
    int size = -1;
    int width = 0;
    int height = 0;
    ModuleMatrix modules;
    std::array<std::uint8_t, kRmqrMaxTotalCodewords> finalCodewords;
    std::array<std::uint8_t, kRmqrMaxBlockCodewords> work;
};

}  // namespace glyphor
