#include "reader/symbol_reader.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>

#include "content/content_decoder.h"
#include "decoder/glyphor_image.h"
#include "image/picture_reader.h"
#include "locate/finder_triple.h"
#include "locate/function_pattern_check.h"
#include "locate/micro_search.h"
#include "locate/nested_search.h"
#include "locate/perspective_transform.h"
#include "locate/picture_scans.h"
#include "locate/rmqr_search.h"
#include "locate/sheared_search.h"
#include "locate/symbol_locator.h"
#include "locate/symbol_search.h"
#include "locate/upright_locator.h"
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

// What the picture pipeline sampled, before its data are decoded.
std::unique_ptr<SampledSymbol> sampledByPipeline(const GlyphorImage& image) {
    auto symbol = std::make_unique<SampledSymbol>();
    symbol->version = image.finderPattern->version;
    symbol->side = image.moduleGridSide;
    symbol->width = symbol->side;
    symbol->height = symbol->side;
    symbol->modules = image.moduleMatrix();
    symbol->corners = pipelineCorners(*image.finderPattern, symbol->side);
    return symbol;
}

// The picture pipeline's sampling, before its data are decoded.
std::unique_ptr<SampledSymbol> sampleByPipeline(GlyphorImage& image) {
    image.decode();
    return sampledByPipeline(image);
}

// Most of the border dark: the ground of a symbol of light modules, whose quiet zone it is.
bool mostlyDarkBorder(const BinaryPixels& bits) {
    const int w = bits.width();
    const int h = bits.height();
    if (w == 0 || h == 0) {
        return false;
    }
    std::size_t dark = 0;
    for (int x = 0; x < w; ++x) {
        dark += bits.at(x, 0) + bits.at(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        dark += bits.at(0, y) + bits.at(w - 1, y);
    }
    return dark > static_cast<std::size_t>(w + h);
}

// The furthest failure so far: a later stage replaces it, an equal one does not.
void keepFurthest(std::optional<DecodeError>& furthest, const DecodeError& failure) {
    if (!furthest || failure.stage() > furthest->stage()) {
        furthest = failure;
    }
}

double shortestEdge(const std::array<PicturePoint, 4>& corners) {
    double shortest = std::hypot(corners[3].x - corners[0].x, corners[3].y - corners[0].y);
    for (int k = 0; k < 3; ++k) {
        shortest = std::min(
            shortest, std::hypot(corners[k + 1].x - corners[k].x, corners[k + 1].y - corners[k].y));
    }
    return shortest;
}

// Two samplings of one symbol: their centres lie within half the smaller one's side.
bool sameSymbol(const std::array<PicturePoint, 4>& a, const std::array<PicturePoint, 4>& b) {
    const PicturePoint ca = centreOf(a);
    const PicturePoint cb = centreOf(b);
    return std::hypot(ca.x - cb.x, ca.y - cb.y) < std::min(shortestEdge(a), shortestEdge(b)) / 2;
}

ReadSymbolArea areaOf(const SymbolReading& r) {
    return {r.corners, moduleSizeWithin(r.corners, r.width, r.height)};
}

std::vector<ReadSymbolArea> areasOf(const std::vector<SymbolReading>& readings) {
    std::vector<ReadSymbolArea> areas;
    for (const SymbolReading& r : readings) {
        areas.push_back(areaOf(r));
    }
    return areas;
}

// A failure of the second path's sampling is told only when its data were decoded or both
// copies of the format information name the same format, one bit wrong at most between them:
// of the many triples a search samples in noise, some fit a format within three bits.
bool credibleFailure(const SampledSymbol& symbol, const DecodeError& e) {
    if (e.stage() == ReadStage::Content) {
        return true;
    }
    const FormatFit first = readFormatCopy(symbol.modules, symbol.side, 0);
    const FormatFit second = readFormatCopy(symbol.modules, symbol.side, 1);
    return first.format == second.format && first.distance + second.distance <= 1;
}

// The symbols a later search leaves alone: those read and, for one symbol, the QR Code symbols
// found and sampled whose failure is credible or whose grid fitted its timing and alignment
// patterns, and the places of the QR Code grids located (located: one of each) and the finders
// of the QR Code triples tried, which hold no finder of another symbology.
void addKnownSymbols(const SymbolFindings& findings, bool every,
                     const std::vector<std::array<PicturePoint, 4>>& located,
                     const std::vector<std::array<PicturePoint, 4>>& tripleFinders,
                     std::vector<std::array<PicturePoint, 4>>& read) {
    for (const SymbolReading& r : findings.readings) {
        read.push_back(r.corners);
    }
    if (every) {
        return;
    }
    for (const SymbolFailure& f : findings.failures) {
        if (f.symbol.symbology == Symbology::QrCode && credibleFailure(f.symbol, f.error)) {
            read.push_back(f.symbol.corners);
        }
    }
    read.insert(read.end(), findings.unreadQr.begin(), findings.unreadQr.end());
    read.insert(read.end(), located.begin(), located.end());
    read.insert(read.end(), tripleFinders.begin(), tripleFinders.end());
}

// One failure a symbol, the one that got furthest (of equals, the first).
void noteFailure(std::vector<SymbolFailure>& failures, const SampledSymbol& symbol,
                 const DecodeError& e) {
    for (SymbolFailure& f : failures) {
        if (sameSymbol(f.symbol.corners, symbol.corners)) {
            if (e.stage() > f.error.stage()) {
                f.error = e;
                f.symbol = symbol;
            }
            return;
        }
    }
    failures.push_back({e, symbol});
}

// The pipeline's data decoding: the format information as the pipeline reads it.
SymbolReading decodePipelineSymbol(const SampledSymbol& symbol) {
    auto decoder = std::make_unique<ContentDecoder>();
    decoder->decode(symbol.version, symbol.modules, symbol.side);
    return readingOf(*decoder, symbol);
}

// The picture pipeline, then data decoding; its failure is the first of the findings.
bool readByPipeline(GlyphorImage& image, SymbolReading& reading, SymbolFindings& findings) {
    std::unique_ptr<SampledSymbol> symbol;
    try {
        symbol = sampleByPipeline(image);
        reading = decodePipelineSymbol(*symbol);
        return true;
    } catch (const DecodeError& e) {
        keepFurthest(findings.furthest, e);
        // Exactly three finder patterns and a grid sampled: a symbol, whatever its format.
        if (symbol) {
            noteFailure(findings.failures, *symbol, e);
        }
        return false;
    }
}

// The picture pipeline once more, on its pixels turned over, for a symbol of light modules on
// a dark ground. What it fails at is not told: the second path tries that picture again,
// and dark ground turned over shows the pipeline patterns that no symbol made.
bool readInvertedByPipeline(GlyphorImage& image, SymbolReading& reading) {
    try {
        image.decodeInverted();
        reading = decodePipelineSymbol(*sampledByPipeline(image));
        return true;
    } catch (const DecodeError&) {
        return false;
    }
}

// Reed-Solomon decides: a located symbol counts only when every block corrects. The format
// information is the nearer of both copies.
bool readLocatedQr(const SampledSymbol& symbol, SymbolReading& reading, SymbolFindings& findings) {
    const FormatFit format = readFormatInformation(symbol.modules, symbol.side);
    if (format.format < 0) {
        return false;
    }
    auto decoder = std::make_unique<ContentDecoder>();
    try {
        decoder->decode(symbol.version, symbol.modules, symbol.side, format.format);
    } catch (const DecodeError& e) {
        if (credibleFailure(symbol, e)) {
            keepFurthest(findings.furthest, e);
            noteFailure(findings.failures, symbol, e);
        }
        // Its finders are this symbol's, whatever else failed.
        if (fitsItsPatterns(functionPatternFit(symbol.modules, symbol.version, symbol.side)) &&
            std::none_of(
                findings.unreadQr.begin(), findings.unreadQr.end(),
                [&](const auto& corners) { return sameSymbol(corners, symbol.corners); })) {
            findings.unreadQr.push_back(symbol.corners);
        }
        return false;
    }
    reading = readingOf(*decoder, symbol);
    return true;
}

// A Micro QR symbol's locator has checked its format information against its size already;
// of the many corners and sizes it tries, only one whose data decoded says how far it got.
bool readLocatedMicro(const SampledSymbol& symbol, SymbolReading& reading,
                      SymbolFindings& findings) {
    auto decoder = std::make_unique<ContentDecoder>();
    try {
        decoder->decodeMicro(symbol.version, symbol.modules);
    } catch (const DecodeError& e) {
        if (e.stage() == ReadStage::Content) {
            keepFurthest(findings.furthest, e);
            noteFailure(findings.failures, symbol, e);
        }
        return false;
    }
    reading = readingOf(*decoder, symbol);
    return true;
}

// The rectangular locator has checked the format's size against its sampling; only data that
// decoded say how far they got.
bool readLocatedRmqr(const SampledSymbol& symbol, SymbolReading& reading,
                     SymbolFindings& findings) {
    auto decoder = std::make_unique<ContentDecoder>();
    try {
        decoder->decodeRmqr(symbol.version - 1, symbol.modules);
    } catch (const DecodeError& e) {
        if (e.stage() == ReadStage::Content) {
            keepFurthest(findings.furthest, e);
            noteFailure(findings.failures, symbol, e);
        }
        return false;
    }
    reading = readingOf(*decoder, symbol);
    return true;
}

// Each symbology's data decoding for what a locator sampled.
bool readLocated(const SampledSymbol& symbol, SymbolReading& reading, SymbolFindings& findings) {
    switch (symbol.symbology) {
        case Symbology::MicroQr:
            return readLocatedMicro(symbol, reading, findings);
        case Symbology::QrCode:
            return readLocatedQr(symbol, reading, findings);
        case Symbology::Rmqr:
            return readLocatedRmqr(symbol, reading, findings);
        default:
            return false;
    }
}

// The three finders the picture pipeline found and put in order (top-left, top-right,
// bottom-left), as the second path's candidates; none when its search stopped before.
std::optional<std::array<FinderCandidate, 3>> pipelineFinders(const FinderPattern& finder) {
    if (finder.centres.size() != 3) {
        return std::nullopt;
    }
    std::array<FinderCandidate, 3> candidates;
    for (int k = 0; k < 3; ++k) {
        if (finder.outerWidths[k] <= 0) {
            return std::nullopt;
        }
        candidates[k].centre = {finder.centres[k].x + 0.5, finder.centres[k].y + 0.5};
        candidates[k].moduleSize = finder.outerWidths[k] / 7.0;
        candidates[k].count = 1;
    }
    return candidates;
}

// Grids sampled from the picture pipeline's finders, none of which corrected, from which on
// the finders and their version are taken to be right and the modules misjudged by thresholds
// drawn from each pixel's neighbourhood, as the pipeline's and the second path's first are: the
// whole picture's histogram draws them otherwise. Fewer are found where a neighbourhood reads
// the symbol after all, and where these pixels read it at all, they nearly always did by then.
constexpr int kManyGridsLocated = 10;

// The finders the picture pipeline found, located and sampled by the second path's locators in
// the pipeline's own pixels: where its grid did not correct, the same finders mostly read so,
// without the second path's binarisations and scans. Only a reading counts: the second path
// still tries the picture, and tells its failures as before. offered: how many grids the
// locators sampled from them; they stop at kManyGridsLocated.
bool readPipelineFinders(const GlyphorImage& image, const GreyImage& grey, SymbolReading& reading,
                         int& offered) {
    if (!image.finderPattern) {
        return false;
    }
    const auto finders = pipelineFinders(*image.finderPattern);
    if (!finders) {
        return false;
    }
    const auto& [tl, tr, bl] = *finders;
    const double m = (tl.moduleSize + tr.moduleSize + bl.moduleSize) / 3;
    const double along = std::hypot(tr.centre.x - tl.centre.x, tr.centre.y - tl.centre.y);
    const double down = std::hypot(bl.centre.x - tl.centre.x, bl.centre.y - tl.centre.y);
    const double side = (along + down) / 2 / m + 7;
    SymbolFindings untold;
    bool read = false;
    const SymbolAcceptor accept = [&](SampledSymbol& symbol) {
        ++offered;
        read = readLocated(symbol, reading, untold);
        // Taken as read, the locators stop: the histogram binarisation goes on from there.
        return read || offered >= kManyGridsLocated;
    };
    const UprightLocator upright(image.binaryPixels, grey);
    const SymbolLocator tilted(image.binaryPixels);
    // The version the pipeline read or measured, alone: a grid sampled in the others would
    // cost more than the second path's own search.
    const int version = image.finderPattern->version;
    if (version < 1 || version > 40) {
        upright.locate(tl, tr, bl, accept);
        return read;
    }
    const std::vector<int> only{version};
    // Finders square to the picture's axes that the upright locator cannot read in these
    // pixels are pixels a shadow or uneven light misjudged: the tilted locator would offer grid
    // after grid of them, where the second path's binarisations read the symbol sooner.
    const bool square = std::abs(tr.centre.y - tl.centre.y) <= 1.5 * m &&
                        std::abs(bl.centre.x - tl.centre.x) <= 1.5 * m &&
                        tr.centre.x > tl.centre.x && bl.centre.y > tl.centre.y;
    if (!upright.locate(tl, tr, bl, accept) && !square) {
        tilted.locate(tl, tr, bl, side, accept, nullptr, &only);
    }
    return read;
}

// Two candidates found on several rows, of like module size and at least a version 1 symbol's
// finder distance apart: two finders of one QR Code symbol whose third a speck or a shadow
// broke. A Micro QR symbol has one finder, and the rectangular symbol's other corner pattern
// shows, if at all, on a row or two.
bool twoFinders(const std::vector<FinderCandidate>& candidates) {
    constexpr int kLeastCount = 4;
    constexpr double kMostSizeRatio = 1.3;
    constexpr double kLeastModules = 14;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        for (std::size_t j = i + 1; j < candidates.size(); ++j) {
            const FinderCandidate& a = candidates[i];
            const FinderCandidate& b = candidates[j];
            if (std::min(a.count, b.count) < kLeastCount ||
                std::max(a.moduleSize, b.moduleSize) >
                    kMostSizeRatio * std::min(a.moduleSize, b.moduleSize)) {
                continue;
            }
            const double m = (a.moduleSize + b.moduleSize) / 2;
            if (std::hypot(a.centre.x - b.centre.x, a.centre.y - b.centre.y) >= kLeastModules * m) {
                return true;
            }
        }
    }
    return false;
}

// Whether the Micro QR search goes first: when the first binarisation shows no three finder
// candidates that could be one QR Code symbol's, nor two, a lone finder is the likelier
// symbol, and QR Code's search would spend its other binarisations before Micro QR's were
// tried.
bool microFirst(PictureScans& scans) {
    // The shared scans keep these pixels for whichever search goes first.
    const BinaryPixels& bits = scans.binary(SharedBinarisation::Neighbourhood);
    const auto [dark, light] =
        scans.candidates(SharedBinarisation::Neighbourhood, bits, kQrSearchCandidates);
    return !hasFinderTriple(dark) && !hasFinderTriple(light) && (!dark.empty() || !light.empty()) &&
           !twoFinders(dark) && !twoFinders(light);
}

// Readings hold their module matrices: they are sorted by index and then moved once each,
// rather than moved about by the sort (hundreds of symbols in a picture).
template <class Item, class CornersOf>
void putInReadingOrder(std::vector<Item>& items, const CornersOf& cornersOf) {
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return readsBefore(cornersOf(items[a]), cornersOf(items[b]));
    });
    // Place k takes the item at order[k]: each cycle of the order is followed once, its first
    // item held aside.
    std::vector<bool> placed(items.size(), false);
    for (std::size_t start = 0; start < items.size(); ++start) {
        if (placed[start] || order[start] == start) {
            continue;
        }
        auto held = std::make_unique<Item>(std::move(items[start]));
        std::size_t k = start;
        while (order[k] != start) {
            items[k] = std::move(items[order[k]]);
            placed[k] = true;
            k = order[k];
        }
        items[k] = std::move(*held);
        placed[k] = true;
    }
}

// A symbol that one sampling could not read and another could is read; both lists in
// reading order.
void settle(SymbolFindings& findings) {
    std::erase_if(findings.failures, [&](const SymbolFailure& f) {
        return std::any_of(
            findings.readings.begin(), findings.readings.end(),
            [&](const SymbolReading& r) { return sameSymbol(r.corners, f.symbol.corners); });
    });
    putInReadingOrder(findings.readings, [](const SymbolReading& r) { return r.corners; });
    putInReadingOrder(findings.failures, [](const SymbolFailure& f) { return f.symbol.corners; });
}

// Every finder candidate the shared binarisations' scans found lies in a symbol read: the
// other symbologies' searches would look at the same patterns again, as another binarisation
// would.
bool everyCandidateRead(const PictureScans& scans, const std::vector<SymbolReading>& readings) {
    bool scanned = false;
    for (const SharedBinarisation which :
         {SharedBinarisation::Neighbourhood, SharedBinarisation::Histogram}) {
        const auto found = scans.scanned(which, kQrSearchCandidatesEvery);
        if (!found) {
            continue;
        }
        scanned = true;
        for (const std::vector<FinderCandidate>& polarity : *found) {
            for (const FinderCandidate& c : polarity) {
                if (std::none_of(readings.begin(), readings.end(), [&](const SymbolReading& r) {
                        return insideQuadrilateral(r.corners, c.centre);
                    })) {
                    return false;
                }
            }
        }
    }
    return scanned && !readings.empty();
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

bool readsBefore(const std::array<PicturePoint, 4>& a, const std::array<PicturePoint, 4>& b) {
    const PicturePoint ca = centreOf(a);
    const PicturePoint cb = centreOf(b);
    const double ha = std::hypot(a[3].x - a[0].x, a[3].y - a[0].y);
    if (std::abs(ca.y - cb.y) > ha / 2) {
        return ca.y < cb.y;
    }
    return ca.x < cb.x;
}

// The reading order lives here: the picture pipeline, then the second path's locators in
// their order (QR Code's, with the sheared search after its first binarisation for one symbol,
// then Micro QR's, then the rectangular one's). Alone, the first symbol whose data corrects is
// the reading; for every symbol, one the picture pipeline reads is one of them, and when its
// own binarisation shows no finder pattern outside that symbol, the only one.
SymbolFindings findSymbols(const GreyImage& grey, bool every, bool fast) {
    SymbolFindings findings;
    std::vector<std::array<PicturePoint, 4>> read;
    // The pipeline's binary pixels' storage, for the second path's first binarisation.
    std::vector<std::uint8_t> pipelineStorage;
    bool histogramFirst = false;
    auto reading = std::make_unique<SymbolReading>();
    // For one symbol, where the QR Code grids that did not read were located, one of each
    // place: grids the locators sampled and offered lie where their timing and alignment
    // patterns fitted, on a QR Code symbol's finders. Over the corpus, the Micro QR and rMQR
    // corpus and the photographs no other symbology's reading lay there, while their searches
    // spent a third of an unread photograph's time on those finders.
    std::vector<std::array<PicturePoint, 4>> locatedQr;
    const SymbolAcceptor accept = [&](SampledSymbol& symbol) {
        if (!readLocated(symbol, *reading, findings)) {
            if (!every && symbol.symbology == Symbology::QrCode &&
                std::none_of(locatedQr.begin(), locatedQr.end(), [&](const auto& corners) {
                    return sameSymbol(corners, symbol.corners);
                })) {
                locatedQr.push_back(symbol.corners);
            }
            return false;
        }
        findings.readings.push_back(std::move(*reading));
        return true;
    };
    {
        // The image is large, so it is not on the stack.
        auto image = std::make_unique<GlyphorImage>(grey);
        if (readByPipeline(*image, *reading, findings)) {
            findings.readings.push_back(std::move(*reading));
            if (fast || !every) {
                return findings;
            }
            const FindersBeside beside =
                findersBeside(image->binaryPixels, areaOf(findings.readings.back()));
            if (!beside.outside) {
                if (beside.nested) {
                    PictureScans scans(grey);
                    searchNestedSymbols(scans, areasOf(findings.readings), accept);
                }
                return findings;
            }
            read.push_back(findings.readings.back().corners);
        } else if (fast) {
            return findings;
        } else if (!every) {
            int offered = 0;
            // Three finders found in the pixels as they are: a symbol of dark modules, whose
            // pixels turned over show the pipeline none.
            const bool threeFinders =
                image->finderPattern && pipelineFinders(*image->finderPattern).has_value();
            if (readPipelineFinders(*image, grey, *reading, offered) ||
                (!threeFinders && mostlyDarkBorder(image->binaryPixels) &&
                 readInvertedByPipeline(*image, *reading))) {
                findings.readings.push_back(std::move(*reading));
                settle(findings);
                return findings;
            }
            histogramFirst = offered >= kManyGridsLocated;
        }
        pipelineStorage = image->binaryPixels.release();
    }
    // QR Code's locators, then Micro QR's: alone, only when none of QR Code's read, and first
    // when the first binarisation shows no QR Code triple; then the rectangular one's, alone
    // only when neither read. The searches make the same binarisations first: one scan of
    // each serves them.
    PictureScans scans(grey);
    // A picture of one level (a blank page) shows no finder to any search: what the pipeline
    // found stands.
    if (scans.plain() && findings.readings.empty()) {
        return findings;
    }
    scans.keepStorage(std::move(pipelineStorage));
    int found = 0;
    // For one symbol, sheared finders are looked for in the first binarisation as soon as QR
    // Code's search has read nothing there: they need no other, and the binarisations and
    // searches after it would spend most of such a picture's time in vain.
    bool shearedSearched = false;
    const std::function<bool()> shearedFirst = [&] {
        shearedSearched = true;
        return searchShearedSymbols(scans, accept) > 0;
    };
    // Every symbol: once every finder candidate lies in a symbol read, the other symbologies'
    // searches are left out.
    bool others = true;
    // For one symbol, the finders of the QR Code triples tried in vain: three finders in a QR
    // Code symbol's geometry are not one Micro QR or rMQR symbol's, so those searches pass
    // them over, as they pass over the grids located.
    std::vector<std::array<PicturePoint, 4>> tripleFinders;
    // Grids of the pipeline finders' version located: a QR Code symbol, not a lone finder.
    if (!every && !histogramFirst && microFirst(scans)) {
        found = searchMicroSymbols(scans, accept, false, read);
        if (found == 0) {
            found = searchSymbols(scans, accept, false, read, shearedFirst, histogramFirst,
                                  &tripleFinders);
        }
    } else {
        found = searchSymbols(scans, accept, every, read,
                              every ? std::function<bool()>{} : shearedFirst, histogramFirst,
                              every ? nullptr : &tripleFinders);
        others = !every || !everyCandidateRead(scans, findings.readings);
        if (others && (found == 0 || every)) {
            addKnownSymbols(findings, every, locatedQr, tripleFinders, read);
            found = searchMicroSymbols(scans, accept, every, read);
        }
    }
    if (others && (found == 0 || every)) {
        addKnownSymbols(findings, every, locatedQr, tripleFinders, read);
        searchRmqrSymbols(scans, accept, every, read);
    }
    // Last, where not looked for already, a symbol whose finders are sheared out of any
    // square's proportions.
    if (findings.readings.empty() && !shearedSearched) {
        searchShearedSymbols(scans, accept);
    }
    if (every && !findings.readings.empty()) {
        searchNestedSymbols(scans, areasOf(findings.readings), accept);
    }
    settle(findings);
    return findings;
}

SymbolReading readSymbol(const GreyImage& grey) {
    SymbolFindings findings = findSymbols(grey, false, false);
    if (findings.readings.empty()) {
        throw *findings.furthest;
    }
    return std::move(findings.readings.front());
}

SymbolReading readSymbol(const Raster& picture) {
    return readSymbol(GreyImage(picture));
}

SymbolReading readSymbolFast(const GreyImage& grey) {
    SymbolFindings findings = findSymbols(grey, false, true);
    if (findings.readings.empty()) {
        throw *findings.furthest;
    }
    return std::move(findings.readings.front());
}

SymbolReading readSymbolFast(const Raster& picture) {
    return readSymbolFast(GreyImage(picture));
}

std::vector<SymbolReading> readAllSymbols(const Raster& picture) {
    return readAllSymbols(GreyImage(picture));
}

std::vector<SymbolReading> readAllSymbols(const GreyImage& grey) {
    SymbolFindings findings = findSymbols(grey, true, false);
    if (findings.readings.empty()) {
        throw *findings.furthest;
    }
    return std::move(findings.readings);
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
