#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "api/module_layout.h"
#include "decoder/decode_error.h"
#include "decoder/decode_messages.h"
#include "decoder/glyphor_image.h"
#include "decoder/symbol_reader.h"
#include "glyphor/error.h"
#include "glyphor/reading.h"
#include "image/picture_error.h"
#include "image/picture_limits.h"
#include "image/picture_reader.h"

namespace glyphor {
namespace {

// The data decoder's messages; every other stage message means no symbol was found.
bool isDataMessage(const char* message) {
    for (const char* m : {kFormatInfoMessage, kUnsupportedModeMessage, kDataCorrectionMessage,
                          kDecoderVersionMessage}) {
        if (std::strcmp(message, m) == 0) {
            return true;
        }
    }
    return false;
}

// Runs a reading step with the core's errors turned into Error.
template <typename Step>
auto guarded(Step step) {
    try {
        return step();
    } catch (const Error&) {
        throw;
    } catch (const PictureError& e) {
        throw Error(ErrorKind::Picture, e.what());
    } catch (const DecodeError& e) {
        throw Error(isDataMessage(e.what()) ? ErrorKind::Decode : ErrorKind::Locate, e.what());
    } catch (const std::bad_alloc&) {
        throw Error(ErrorKind::Picture, "not enough memory for the picture");
    }
}

ReadResult resultOf(SymbolReading&& reading) {
    ReadResult result;
    result.data = std::move(reading.text);
    result.text = decodeText(result.data, result.charset);
    result.level = static_cast<Level>(reading.ecLevel & 3);
    result.version = reading.version;
    result.mask = reading.maskPattern;
    result.side = reading.side;
    result.modules = rowMajorModules(reading.modules, reading.side);
    return result;
}

Raster rasterFrom(const std::uint8_t* pixels, int width, int height, int channels) {
    if (pixels == nullptr || width < 1 || height < 1) {
        throw Error(ErrorKind::Usage, "the picture has no pixels");
    }
    if (channels != 1 && channels != 3 && channels != 4) {
        throw Error(ErrorKind::Usage, "pixels must have 1 (grey), 3 (RGB) or 4 (RGBA) channels");
    }
    checkPictureSize(width, height, "in-memory");
    Raster raster(width, height);
    const std::uint8_t* p = pixels;
    for (int y = 0; y < height; ++y) {
        RasterPixel* row = raster.row(y);
        for (int x = 0; x < width; ++x, p += channels) {
            row[x] = channels == 1 ? makePixel(p[0], p[0], p[0]) : makePixel(p[0], p[1], p[2]);
        }
    }
    return raster;
}

}  // namespace

std::vector<ReadResult> readSymbols(const std::string& path, const ReadOptions&) {
    return guarded([&] {
        std::vector<ReadResult> results;
        results.push_back(resultOf(readSymbolFile(path)));
        return results;
    });
}

std::vector<ReadResult> readSymbols(const std::uint8_t* pixels, int width, int height, int channels,
                                    const ReadOptions&) {
    return guarded([&] {
        std::vector<ReadResult> results;
        results.push_back(resultOf(readSymbol(rasterFrom(pixels, width, height, channels))));
        return results;
    });
}

LocatedSymbol locateSymbol(const std::string& path) {
    return guarded([&] {
        // The image is large, so it is not on the stack.
        auto image = std::make_unique<GlyphorImage>(readPictureFile(path));
        image->decode();
        LocatedSymbol located;
        located.version = image->finderPattern->version;
        located.side = image->moduleGridSide;
        located.modules = rowMajorModules(image->moduleMatrix(), located.side);
        return located;
    });
}

}  // namespace glyphor
