#include "decoder/symbol_reader.h"

#include <memory>

#include "decoder/content_decoder.h"
#include "decoder/glyphor_image.h"
#include "image/picture_reader.h"

namespace glyphor {

SymbolReading readSymbol(Raster picture) {
    // Both objects live for this one load; the image is large, so neither is on the stack.
    auto image = std::make_unique<GlyphorImage>(std::move(picture));
    image->decode();
    SymbolReading reading;
    reading.version = image->finderPattern->version;
    reading.side = image->moduleGridSide;
    reading.modules = image->moduleMatrix();
    auto decoder = std::make_unique<ContentDecoder>();
    decoder->decode(reading.version, reading.modules, reading.side);
    reading.text = std::move(decoder->text);
    reading.content = decoder->content();
    reading.ecLevel = decoder->ecLevel;
    reading.maskPattern = decoder->maskPattern;
    reading.picture = image->takePicture();
    return reading;
}

SymbolReading readSymbolFile(const std::string& path) {
    return readSymbol(readPictureFile(path));
}

}  // namespace glyphor
