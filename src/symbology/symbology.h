#pragma once

#include <cstdint>

namespace glyphor {

// The matrix symbologies made and read: each has its own tables, format information, masks and
// data layout, and a symbol of any of them is width x height modules.
enum class Symbology : std::uint8_t { QrCode, MicroQr, Rmqr };

}  // namespace glyphor
