/*
 * Encodes bytes and returns the symbol as a scaled picture together with the version and mask that
 * the encoder settled on; when encoding fails, ok stays false and the image is left as
 * constructed.
 */
#include "support/symbol_files.h"

#include <memory>

#include "encoder/symbol_encoder.h"
#include "image/symbol_image.h"

namespace glyphor::test {

MadeSymbol makeSymbolImage(std::string_view bytes, int ecLevel, int version, int maskPattern,
                           int moduleSize) {
    auto encoder = std::make_unique<SymbolEncoder>();
    MadeSymbol made;
    if (!encoder->encode(ecLevel, version, version == 0, maskPattern, bytes)) {
        return made;
    }
    const Raster image = buildSymbolImage(encoder->modules, encoder->side, 0x000000, 0xFFFFFF);
    made.image = makeOutputImage(image, image.width() * moduleSize);
    made.ok = true;
    made.version = encoder->version;
    made.maskPattern = encoder->maskPattern;
    return made;
}

}  // namespace glyphor::test
