#pragma once

#include <cstdint>

namespace glyphor {

// The kinds of symbol made and read: QR Code; Micro QR (M1 to M4, one finder pattern, for
// small parts and labels); rectangular Micro QR (rMQR). Each has its own tables, format
// information, masks and data layout, and a symbol of any of them is width x height modules.
enum class Symbology : std::uint8_t { QrCode, MicroQr, Rmqr };

}  // namespace glyphor
