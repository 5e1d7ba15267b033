#include "reader/symbol_reader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "content/content_decoder.h"
#include "decoder/glyphor_image.h"
#include "image/picture_reader.h"
#include "locate/finder_triple.h"
#include "locate/micro_search.h"
#include "locate/perspective_transform.h"
#include "locate/picture_scans.h"
#include "locate/symbol_search.h"
#include "symbology/decode_error.h"
#include "symbology/symbol_information.h"

namespace glyphor {
namespace {

// The one way a reading is made, whichever path sampled the symbol: everything the data say
// and where and how the symbol lies.
SymbolReading readingOf(ContentDecoder& decoder, const SampledSymbol& symbol) {
    SymbolReading reading;
    reading.text = std::move(decoder.text);
    reading.content = decoder.content();
    reading.ecLevel = decoder.ecLevel;
    reading.maskPattern = decoder.maskPattern;
    reading.version = symbol.version;
    reading.symbology = symbol.symbology;
    reading.side = symbol.side;
    reading.width = symbol.width;
    reading.height = symbol.height;
    reading.modules = symbol.modules;
    reading.corners = symbol.corners;
    return reading;
}

// The picture pipeline's sampling, before its data are decoded.
std::unique_ptr<SampledSymbol> sampleByPipeline(GlyphorImage& image) {
    image.decode();
    auto symbol = std::make_unique<SampledSymbol>();
    symbol->version = image.finderPattern->version;
    symbol->side = image.moduleGridSide;
    symbol->width = symbol->side;
    symbol->height = symbol->side;
    symbol->modules = image.moduleMatrix();
    symbol->corners = pipelineCorners(*image.finderPattern, symbol->side);
    return symbol;
}

// The picture pipeline, then data decoding.
SymbolReading readByPipeline(GlyphorImage& image) {
    const std::unique_ptr<SampledSymbol> symbol = sampleByPipeline(image);
    auto decoder = std::make_unique<ContentDecoder>();
    decoder->decode(symbol->version, symbol->modules, symbol->side);
    return readingOf(*decoder, *symbol);
}

// The furthest failure so far: a later stage replaces it, an equal one does not.
void keepFurthest(std::optional<DecodeError>& furthest, const DecodeError& failure) {
    if (!furthest || failure.stage() > furthest->stage()) {
        furthest = failure;
    }
}

// Reed-Solomon decides: a located symbol counts only when every block corrects. The format
// information is the nearer of both copies. A symbol whose data do not correct says how far it
// got only when both copies name the same format, one bit wrong at most between them: of the
// many triples a search samples in noise, some fit a format within three bits.
bool readLocatedQr(const SampledSymbol& symbol, SymbolReading& reading,
                   std::optional<DecodeError>& furthest) {
    const FormatFit format = readFormatInformation(symbol.modules, symbol.side);
    if (format.format < 0) {
        return false;
    }
    auto decoder = std::make_unique<ContentDecoder>();
    try {
        decoder->decode(symbol.version, symbol.modules, symbol.side, format.format);
    } catch (const DecodeError& e) {
        const FormatFit first = readFormatCopy(symbol.modules, symbol.side, 0);
        const FormatFit second = readFormatCopy(symbol.modules, symbol.side, 1);
        if (e.stage() == ReadStage::Content ||
            (first.format == second.format && first.distance + second.distance <= 1)) {
            keepFurthest(furthest, e);
        }
        return false;
    }
    reading = readingOf(*decoder, symbol);
    return true;
}

// A Micro QR symbol's locator has checked its format information against its size already;
// of the many corners and sizes it tries, only one whose data decoded says how far it got.
bool readLocatedMicro(const SampledSymbol& symbol, SymbolReading& reading,
                      std::optional<DecodeError>& furthest) {
    auto decoder = std::make_unique<ContentDecoder>();
    try {
        decoder->decodeMicro(symbol.version, symbol.modules);
    } catch (const DecodeError& e) {
        if (e.stage() == ReadStage::Content) {
            keepFurthest(furthest, e);
        }
        return false;
    }
    reading = readingOf(*decoder, symbol);
    return true;
}

// Each symbology's data decoding for what a locator sampled.
bool readLocated(const SampledSymbol& symbol, SymbolReading& reading,
                 std::optional<DecodeError>& furthest) {
    switch (symbol.symbology) {
        case Symbology::MicroQr:
            return readLocatedMicro(symbol, reading, furthest);
        case Symbology::QrCode:
            return readLocatedQr(symbol, reading, furthest);
        default:
            return false;
    }
}

// Whether the Micro QR search goes first: when the first binarisation shows no three finder
// candidates that could be one QR Code symbol's, a lone finder is the likelier symbol, and
// QR Code's search would spend its other binarisations before Micro QR's were tried.
bool microFirst(PictureScans& scans) {
    const BinaryPixels bits = scans.binary(SharedBinarisation::Neighbourhood);
    const auto [dark, light] =
        scans.candidates(SharedBinarisation::Neighbourhood, bits, kQrSearchCandidates);
    return chooseFinderTriples(dark, 1).empty() && chooseFinderTriples(light, 1).empty() &&
           (!dark.empty() || !light.empty());
}

}  // namespace

std::array<PicturePoint, 4> pipelineCorners(const FinderPattern& finder, int side) {
    auto centre = [&](int k) {
        return PicturePoint{finder.centres[k].x + 0.5, finder.centres[k].y + 0.5};
    };
    const double far = side - 3.5;
    PerspectiveTransform t;
    t.fitAffine({PicturePoint{3.5, 3.5}, PicturePoint{far, 3.5}, PicturePoint{3.5, far}},
                {centre(0), centre(1), centre(2)});
    const double s = side;
    return {t.map(0, 0), t.map(s, 0), t.map(s, s), t.map(0, s)};
}

// The reading order lives here: the picture pipeline, then the second path's locators in
// their order (QR Code's, then Micro QR's); the first symbol whose data corrects is the
// reading.
SymbolReading readSymbol(const GreyImage& grey) {
    std::optional<DecodeError> furthest;
    try {
        return readSymbolFast(grey);
    } catch (const DecodeError& e) {
        furthest = e;
    }
    auto reading = std::make_unique<SymbolReading>();
    const SymbolAcceptor accept = [&](SampledSymbol& symbol) {
        return readLocated(symbol, *reading, furthest);
    };
    // Both searches make the same binarisations first: one scan of each serves them.
    PictureScans scans(grey);
    if (microFirst(scans)) {
        if (searchMicroSymbols(scans, accept) == 0 && searchSymbols(scans, accept) == 0) {
            throw *furthest;
        }
    } else if (searchSymbols(scans, accept) == 0 && searchMicroSymbols(scans, accept) == 0) {
        throw *furthest;
    }
    return std::move(*reading);
}

SymbolReading readSymbol(const Raster& picture) {
    return readSymbol(GreyImage(picture));
}

SymbolReading readSymbolFast(const GreyImage& grey) {
    // The image is large, so it is not on the stack.
    auto image = std::make_unique<GlyphorImage>(grey);
    return readByPipeline(*image);
}

SymbolReading readSymbolFast(const Raster& picture) {
    return readSymbolFast(GreyImage(picture));
}

std::vector<SymbolReading> readAllSymbols(const Raster& picture) {
    return readAllSymbols(GreyImage(picture));
}

std::vector<SymbolReading> readAllSymbols(const GreyImage& grey) {
    std::vector<SymbolReading> readings;
    std::vector<std::array<PicturePoint, 4>> read;
    // The picture pipeline first: a symbol it reads is one of them, and when its own
    // binarisation shows no finder pattern outside that symbol, the only one.
    std::optional<DecodeError> pipelineFailure;
    {
        // The image is large, so it is not on the stack.
        auto image = std::make_unique<GlyphorImage>(grey);
        try {
            readings.push_back(readByPipeline(*image));
            if (noFinderOutside(image->binaryPixels, readings.back().corners)) {
                return readings;
            }
            read.push_back(readings.back().corners);
        } catch (const DecodeError& e) {
            pipelineFailure = e;
        }
    }
    std::optional<DecodeError> furthest;
    auto reading = std::make_unique<SymbolReading>();
    const SymbolAcceptor accept = [&](SampledSymbol& symbol) {
        if (!readLocated(symbol, *reading, furthest)) {
            return false;
        }
        readings.push_back(std::move(*reading));
        return true;
    };
    PictureScans scans(grey);
    searchSymbols(scans, accept, true, read);
    for (const SymbolReading& r : readings) {
        read.push_back(r.corners);
    }
    searchMicroSymbols(scans, accept, true, read);
    if (readings.empty()) {
        // Neither path read a symbol: the furthest failure, of equals the picture pipeline's.
        if (!furthest || pipelineFailure->stage() >= furthest->stage()) {
            throw *pipelineFailure;
        }
        throw *furthest;
    }
    // Rows of symbols: a symbol whose centre lies above the middle of another comes first.
    auto centre = [](const SymbolReading& r) {
        PicturePoint c;
        for (const PicturePoint& p : r.corners) {
            c.x += p.x / 4;
            c.y += p.y / 4;
        }
        return c;
    };
    std::stable_sort(
        readings.begin(), readings.end(), [&](const SymbolReading& a, const SymbolReading& b) {
            const PicturePoint ca = centre(a);
            const PicturePoint cb = centre(b);
            const double ha =
                std::hypot(a.corners[3].x - a.corners[0].x, a.corners[3].y - a.corners[0].y);
            if (std::abs(ca.y - cb.y) > ha / 2) {
                return ca.y < cb.y;
            }
            return ca.x < cb.x;
        });
    return readings;
}

SampledSymbol locateModules(const GreyImage& grey, bool fast) {
    if (!fast) {
        try {
            const auto reading = std::make_unique<SymbolReading>(readSymbol(grey));
            auto symbol = std::make_unique<SampledSymbol>();
            symbol->version = reading->version;
            symbol->symbology = reading->symbology;
            symbol->side = reading->side;
            symbol->width = reading->width;
            symbol->height = reading->height;
            symbol->modules = reading->modules;
            symbol->corners = reading->corners;
            return *symbol;
        } catch (const DecodeError&) {
        }
    }
    // The image is large, so it is not on the stack.
    auto image = std::make_unique<GlyphorImage>(grey);
    return *sampleByPipeline(*image);
}

SymbolReading readSymbolFile(const std::string& path) {
    return readSymbol(readPictureFile(path));
}

SymbolReading readSymbolFileFast(const std::string& path) {
    return readSymbolFast(readPictureFile(path));
}

}  // namespace glyphor
