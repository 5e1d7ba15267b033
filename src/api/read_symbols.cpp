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
    for (int k = 0; k < 4; ++k) {
        result.corners[k] = {reading.corners[k].x, reading.corners[k].y};
    }
    return result;
}

// The fast read is the picture pipeline alone; otherwise the whole reader, for one symbol or
// for every one.
std::vector<ReadResult> readRaster(Raster picture, const ReadOptions& options) {
    std::vector<ReadResult> results;
    if (options.fast) {
        results.push_back(resultOf(readSymbolFast(std::move(picture))));
    } else if (options.all) {
        for (SymbolReading& reading : readAllSymbols(std::move(picture))) {
            results.push_back(resultOf(std::move(reading)));
        }
    } else {
        results.push_back(resultOf(readSymbol(std::move(picture))));
    }
    return results;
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

std::vector<ReadResult> readSymbols(const std::string& path, const ReadOptions& options) {
    return guarded([&] { return readRaster(readPictureFile(path), options); });
}

std::vector<ReadResult> readSymbols(const std::uint8_t* pixels, int width, int height, int channels,
                                    const ReadOptions& options) {
    return guarded(
        [&] { return readRaster(rasterFrom(pixels, width, height, channels), options); });
}

LocatedSymbol locateSymbol(const std::string& path, const ReadOptions& options) {
    return guarded([&] {
        Raster picture = readPictureFile(path);
        LocatedSymbol located;
        if (!options.fast) {
            // The matrix of whichever path read the symbol; when none reads it, the picture
            // pipeline's sampling, so that damaged data still shows its modules.
            try {
                const auto reading = std::make_unique<SymbolReading>(readSymbol(picture));
                located.version = reading->version;
                located.side = reading->side;
                located.modules = rowMajorModules(reading->modules, reading->side);
                for (int k = 0; k < 4; ++k) {
                    located.corners[k] = {reading->corners[k].x, reading->corners[k].y};
                }
                return located;
            } catch (const DecodeError&) {
            }
        }
        // The image is large, so it is not on the stack.
        auto image = std::make_unique<GlyphorImage>(std::move(picture));
        image->decode();
        located.version = image->finderPattern->version;
        located.side = image->moduleGridSide;
        located.modules = rowMajorModules(image->moduleMatrix(), located.side);
        return located;
    });
}

}  // namespace glyphor
