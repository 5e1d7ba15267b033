/*
 * Reads or locates symbols in pictures given as a file, an image view, raw pixels or the bytes of
 * a picture file. Each of these becomes a GreyImage, which goes through readGrey or located, and
 * the findings are copied into the public result types. A structured set takes another path: one
 * symbol is read from each file and the parts are joined into a single result. The work runs
 * inside guarded, which turns the core's exceptions into Error, while the argument checks before
 * it throw Error themselves.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/image_view_grey.h"
#include "api/module_layout.h"
#include "api/reading_text.h"
#include "api/structured_set.h"
#include "glyphor/error.h"
#include "glyphor/image_view.h"
#include "glyphor/reading.h"
#include "image/grey_image.h"
#include "image/picture_error.h"
#include "image/picture_limits.h"
#include "image/picture_reader.h"
#include "reader/symbol_reader.h"
#include "symbology/decode_error.h"

namespace glyphor {
namespace {

// What the user is told failed, by the stage the reading reached: a symbol found but its
// format, version or data unreadable is a decoding failure.
ErrorKind kindOf(const DecodeError& e) {
    // The stages are listed without a default, so a compiler can point out a new one that has no
    // case; the listed rest fall through to Decode.
    switch (e.stage()) {
        case ReadStage::Picture:
            return ErrorKind::Picture;
        case ReadStage::Locate:
            return ErrorKind::Locate;
        case ReadStage::Format:
        case ReadStage::Version:
        case ReadStage::Correction:
        case ReadStage::Content:
            break;
    }
    return ErrorKind::Decode;
}

// Runs a reading step with the core's errors turned into Error.
template <typename Step>
auto guarded(Step step) {
    // An Error thrown inside the step, such as one that already names a file, keeps its kind and
    // message. Running out of memory is reported as a Picture error wherever in the step it
    // happens. Exceptions of other types pass through unchanged.
    try {
        return step();
    } catch (const Error&) {
        throw;
    } catch (const PictureError& e) {
        throw Error(ErrorKind::Picture, e.what());
    } catch (const DecodeError& e) {
        throw Error(kindOf(e), e.what());
    } catch (const std::bad_alloc&) {
        throw Error(ErrorKind::Picture, "not enough memory for the picture");
    }
}

std::array<Corner, 4> cornersOf(const std::array<PicturePoint, 4>& points) {
    std::array<Corner, 4> corners{};
    for (int k = 0; k < 4; ++k) {
        corners[k] = {points[k].x, points[k].y};
    }
    return corners;
}

// Moves the text out of the reading, so anything that needs that text must run before this call.
ReadResult resultOf(SymbolReading&& reading, const ReadOptions& options) {
    ReadResult result;
    result.setData(std::move(reading.text));
    // The data must be set before this, as chooseText reads it through the result's own reference
    // while it fills in the same result.
    chooseText(result.data(), reading.content, options.charset(), result);
    // The & 3 keeps the level within 0 to 3 before the cast: 2 stays 2, while 5 would become 1.
    result.setEci(reading.content.eci)
        .setSymbologyIdentifier(reading.content.symbologyIdentifier)
        .setLevel(static_cast<Level>(reading.ecLevel & 3))
        .setVersion(reading.version)
        .setMask(reading.maskPattern)
        .setSide(reading.side)
        .setSymbology(reading.symbology)
        .setWidth(reading.width)
        .setHeight(reading.height)
        .setModules(rowMajorModules(reading.modules, reading.width, reading.height))
        .setCorners(cornersOf(reading.corners));
    const StructuredAppendHeader& sa = reading.content.structuredAppend;
    if (sa.present()) {
        result.setStructuredAppend({sa.position, sa.total, sa.parity});
    }
    return result;
}

// A symbol found that does not read: where it lies, its sampling and why.
ReadResult failureOf(const SymbolFailure& failure) {
    // Level, mask and text are not set and keep their defaults. setFailure is what marks the
    // result as not ok.
    ReadResult result;
    result.setVersion(failure.symbol.version)
        .setSide(failure.symbol.side)
        .setSymbology(failure.symbol.symbology)
        .setWidth(failure.symbol.width)
        .setHeight(failure.symbol.height)
        .setModules(
            rowMajorModules(failure.symbol.modules, failure.symbol.width, failure.symbol.height))
        .setCorners(cornersOf(failure.symbol.corners))
        .setFailure(failure.error.stage(), failure.error.what());
    return result;
}

// The fast read is the picture pipeline alone; otherwise the whole reader, for one symbol or
// for every one. A picture the reader cannot take at all is an error, not a reading.
Readings readGrey(const GreyImage& grey, const ReadOptions& options) {
    SymbolFindings found = findSymbols(grey, options.all(), options.fast());
    // Only a failure at the Picture stage throws. If the search failed at a later stage, the
    // caller gets a Readings without read symbols that carries the stage and message.
    if (found.readings.empty() && found.furthest && found.furthest->stage() == ReadStage::Picture) {
        throw Error(ErrorKind::Picture, found.furthest->what());
    }
    std::vector<ReadResult> results;
    // Holds the corners of results[k] at index k. The two lists must grow together, because the
    // sort below finds corners by index.
    std::vector<std::array<PicturePoint, 4>> at;
    for (SymbolReading& reading : found.readings) {
        at.push_back(reading.corners);
        results.push_back(resultOf(std::move(reading), options));
    }
    // When one symbol was asked for and one was read, the failures met on the way are left out;
    // they are added only if all were asked for or nothing was read.
    if (options.includeFailures() && (options.all() || results.empty())) {
        for (const SymbolFailure& failure : found.failures) {
            at.push_back(failure.symbol.corners);
            results.push_back(failureOf(failure));
        }
        // Both in one reading order.
        std::vector<std::size_t> order(results.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            order[k] = k;
        }
        // Sorts indexes, so results and corners stay in place while they are compared. With two
        // readings at 0 and 1 and a failure at 2 lying between them, order becomes 0, 2, 1. Being
        // stable, the sort keeps a reading ahead of a failure when neither lies before the other.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return readsBefore(at[a], at[b]); });
        std::vector<ReadResult> sorted;
        for (const std::size_t k : order) {
            sorted.push_back(std::move(results[k]));
        }
        results = std::move(sorted);
    }
    // Asks the readings, not results, which may hold failures by now. The loop above moved from
    // the elements but left the list its length.
    const bool none = found.readings.empty();
    Readings readings(std::move(results));
    if (none && found.furthest) {
        readings.setFailure(found.furthest->stage(), found.furthest->what());
    }
    return readings;
}

// Both paths read grey levels only: a picture file's colours are not kept past them.
GreyImage greyOfFile(const std::string& path) {
    return GreyImage(readPictureFile(path));
}

// Rows without padding in the channel count's format.
ImageView viewOfChannels(const std::uint8_t* pixels, int width, int height, int channels) {
    if (pixels == nullptr || width < 1 || height < 1) {
        throw Error(ErrorKind::Usage, "the picture has no pixels");
    }
    if (channels != 1 && channels != 3 && channels != 4) {
        throw Error(ErrorKind::Usage, "pixels must have 1 (grey), 3 (RGB) or 4 (RGBA) channels");
    }
    return ImageView(pixels, width, height,
                     channels == 1   ? PixelFormat::Grey
                     : channels == 3 ? PixelFormat::Rgb
                                     : PixelFormat::Rgba);
}

LocatedSymbol located(const GreyImage& grey, const ReadOptions& options) {
    const auto sampled = std::make_unique<SampledSymbol>(locateModules(grey, options.fast()));
    LocatedSymbol symbol;
    symbol.setVersion(sampled->version)
        .setSide(sampled->side)
        .setSymbology(sampled->symbology)
        .setWidth(sampled->width)
        .setHeight(sampled->height)
        .setModules(rowMajorModules(sampled->modules, sampled->width, sampled->height))
        .setCorners(cornersOf(sampled->corners));
    return symbol;
}

}  // namespace

Readings readSymbols(const std::string& path, const ReadOptions& options) {
    checkPath(path);
    return guarded([&] { return readGrey(greyOfFile(path), options); });
}

ReadResult readStructuredSet(const std::vector<std::string>& paths, const ReadOptions& options) {
    return guarded([&] {
        std::vector<SymbolReading> parts;
        std::vector<std::string> names;
        for (const std::string& path : paths) {
            // Which part failed matters more here than for a lone picture.
            try {
                // Caught here rather than left to guarded, which does not know the path.
                parts.push_back(options.fast() ? readSymbolFileFast(path) : readSymbolFile(path));
            } catch (const PictureError& e) {
                throw Error(ErrorKind::Picture, path + ": " + e.what());
            } catch (const DecodeError& e) {
                throw Error(kindOf(e), path + ": " + e.what());
            }
            names.push_back(path);
        }
        // The order holds indexes into parts: 2, 0, 1 starts from the third file and appends the
        // first and then the second. names must match parts index by index.
        const std::vector<std::size_t> order = structuredAppendOrder(parts, names);
        SymbolReading joined = std::move(parts[order.front()]);
        for (std::size_t k = 1; k < order.size(); ++k) {
            SymbolReading& part = parts[order[k]];
            joined.text += part.text;
            for (TextRun& run : part.content.runs) {
                // Neighbouring runs with the same ECI become one, so a character whose bytes were
                // divided between two symbols is whole again when the text is converted. A run
                // with another ECI starts a new entry.
                if (!joined.content.runs.empty() && joined.content.runs.back().eci == run.eci) {
                    joined.content.runs.back().bytes += run.bytes;
                } else {
                    joined.content.runs.push_back(std::move(run));
                }
            }
            // One part without a declared charset is enough to make the joined text count as
            // undeclared.
            joined.content.charsetDeclared =
                joined.content.charsetDeclared && part.content.charsetDeclared;
        }
        // Needs the complete joined text, and has to come before resultOf, which moves that text
        // away. The header it is checked against is the one of the first part in order.
        checkStructuredAppendParity(joined);
        // Version, modules and corners are those of the first part in order, since joined began as
        // that reading.
        ReadResult result = resultOf(std::move(joined), options);
        const StructuredAppend sa = result.structuredAppend();
        // The joined result has no place of its own in the set, so its position is -1; the count
        // and parity are kept.
        result.setStructuredAppend({-1, sa.count(), sa.parity()});
        return result;
    });
}

Readings readSymbols(const ImageView& image, const ReadOptions& options) {
    return guarded([&] { return readGrey(greyOfView(image), options); });
}

Readings readSymbols(const std::uint8_t* pixels, int width, int height, int channels,
                     const ReadOptions& options) {
    // The pixel pointer, size and channel count are checked while the view is made, before guarded
    // is entered.
    return readSymbols(viewOfChannels(pixels, width, height, channels), options);
}

Readings readSymbolsFromBytes(const void* data, std::size_t size, const ReadOptions& options) {
    // A null pointer with size 0 is let through, and the picture reader decides about the empty
    // input.
    if (data == nullptr && size != 0) {
        throw Error(ErrorKind::Usage, "no bytes to read");
    }
    // Refuses before any decoding starts. Shifting by 20 turns bytes into MiB: 16777216 >> 20 is
    // 16.
    if (size > kMaxPictureFileBytes) {
        throw Error(ErrorKind::Picture, "the picture is larger than " +
                                            std::to_string(kMaxPictureFileBytes >> 20) + " MiB");
    }
    return guarded([&] {
        return readGrey(GreyImage(readPicture(static_cast<const std::uint8_t*>(data), size)),
                        options);
    });
}

LocatedSymbol locateSymbol(const std::string& path, const ReadOptions& options) {
    // Runs before the file is opened, so a name with an embedded NUL cannot open a different,
    // shorter one.
    checkPath(path);
    return guarded([&] { return located(greyOfFile(path), options); });
}

LocatedSymbol locateSymbol(const ImageView& image, const ReadOptions& options) {
    return guarded([&] { return located(greyOfView(image), options); });
}

LocatedSymbol locateSymbol(const std::uint8_t* pixels, int width, int height, int channels,
                           const ReadOptions& options) {
    return locateSymbol(viewOfChannels(pixels, width, height, channels), options);
}

}  // namespace glyphor
