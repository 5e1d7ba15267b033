#pragma once

#include <zbar.h>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <optional>
#include <string>

#include "support/grey_picture.h"

namespace glyphor::test {

// The peer libraries reading QR Code symbols from grey pixels in memory, as their users call
// them. Header only: just the targets that include it link libzbar and libzxing.

inline std::optional<std::string> zbarRead(const GreyPicture& p) {
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // The stored bytes, not a guess at their character set.
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    // Light on dark too; the option is off unless asked for.
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_TEST_INVERTED, 1);
    zbar::Image image(p.width, p.height, "Y800", p.pixels.data(), p.pixels.size());
    scanner.scan(image);
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol) {
        return symbol->get_data();
    }
    return std::nullopt;
}

// The first symbol of the formats.
inline std::optional<std::string> zxingReadFormats(const GreyPicture& p,
                                                   ZXing::BarcodeFormats formats) {
    const ZXing::ImageView view(p.pixels.data(), p.width, p.height, ZXing::ImageFormat::Lum);
    const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(formats));
    if (!result.isValid()) {
        return std::nullopt;
    }
    const auto& bytes = result.bytes();
    return std::string(bytes.begin(), bytes.end());
}

inline std::optional<std::string> zxingRead(const GreyPicture& p) {
    return zxingReadFormats(p, ZXing::BarcodeFormat::QRCode);
}

}  // namespace glyphor::test
