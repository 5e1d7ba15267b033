// Any settings and any bytes: encode must end with a consistent symbol or a plain refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "encoder/symbol_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    // Settings slightly beyond their ranges too, to cover the refusals.
    const int ecLevel = data[0] % 5;
    const int version = data[1] % 42;
    const bool autoExtend = data[2] & 0x80;
    const int maskPattern = static_cast<int>(data[2] & 0x0F) - 1;  // -1 .. 14
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

    auto e = std::make_unique<glyphor::SymbolEncoder>();
    if (!e->encode(ecLevel, version, autoExtend, maskPattern, text)) {
        return 0;
    }
    if (e->version < 1 || e->version > 40 || e->side != 17 + 4 * e->version || e->maskPattern < 0 ||
        e->maskPattern > 7 || (version != 0 && e->version < version) ||
        (maskPattern >= 0 && e->maskPattern != maskPattern)) {
        std::abort();
    }
    for (int x = 0; x < glyphor::kMatrixStride; ++x) {
        for (int y = 0; y < glyphor::kMatrixStride; ++y) {
            const std::uint8_t m = e->modules[glyphor::moduleIndex(x, y)];
            if (m > 1 || (m != 0 && (x >= e->side || y >= e->side))) {
                std::abort();
            }
        }
    }
    return 0;
}
