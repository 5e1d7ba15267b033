/*
 * Gives the printed names of symbologies and versions; a symbology without a case of its own is
 * called "qr-code".
 */
#include "cli/symbology_names.h"

#include <glyphor/symbol.h>

namespace glyphor::cli {

const char* symbologyName(Symbology symbology) {
    switch (symbology) {
        case Symbology::MicroQr:
            return "micro-qr";
        case Symbology::Rmqr:
            return "rmqr";
        default:
            return "qr-code";
    }
}

std::string versionName(Symbology symbology, int version, int width, int height) {
    // rmqrSizeName takes the height first, the reverse of this function's parameters.
    if (symbology == Symbology::Rmqr) {
        return rmqrSizeName(height, width);
    }
    return (symbology == Symbology::MicroQr ? "M" : "") + std::to_string(version);
}

}  // namespace glyphor::cli
