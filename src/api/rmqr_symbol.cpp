/*
 * Checks rMQR settings, runs the encoder and copies its result into a Symbol. checkRmqrSettings
 * has to come first: makeRmqrSymbol does not repeat its tests, and the level helpers take whatever
 * is not H as M. When encoding fails, whyNotRmqr runs a second encoder to find out what to tell
 * the user.
 */
#include "api/rmqr_symbol.h"

#include <memory>
#include <string>

#include "api/module_layout.h"
#include "encoder/rmqr_encoder.h"
#include "glyphor/error.h"
#include "symbology/rmqr_tables.h"
#include "symbology/stream_layout.h"

namespace glyphor {
namespace {

// True when at least one size has this height; whether it goes with a given width is for
// rmqrSizeIndex to say.
bool isRmqrHeight(int height) {
    for (const RmqrSize& s : rmqrSizes) {
        if (s.height == height) {
            return true;
        }
    }
    return false;
}

bool isRmqrWidth(int width) {
    for (const RmqrSize& s : rmqrSizes) {
        if (s.width == width) {
            return true;
        }
    }
    return false;
}

// These lists serve the messages only. The tests read rmqrSizes, so a change to that table has to
// be repeated here by hand.
constexpr const char* kHeights = "7, 9, 11, 13, 15 or 17";
constexpr const char* kWidths = "27, 43, 59, 77, 99 or 139";

// Gives the index into a size's dataCodewords, which differs from the Level value that encode is
// passed.
int tableLevel(Level level) {
    return level == Level::H ? kRmqrLevelH : kRmqrLevelM;
}

const char* levelName(Level level) {
    return level == Level::H ? "level H" : "level M";
}

// A height or width of 0 leaves that dimension open. Only when both are given is there one exact
// size to look up; otherwise size keeps its default.
RmqrEncoder::SizeChoice choiceOf(const MakeOptions& o) {
    RmqrEncoder::SizeChoice choice;
    choice.height = o.height();
    choice.width = o.width();
    if (o.height() != 0 && o.width() != 0) {
        choice.size = rmqrSizeIndex(o.width(), o.height());
    }
    return choice;
}

// The encoder keeps a whole QR Code stream encoder inside itself: too large for the stack.
std::unique_ptr<RmqrEncoder> encoderFor(const SymbolEncoder::Extensions& extensions) {
    auto encoder = std::make_unique<RmqrEncoder>();
    // The extensions have to be in place before encode or buildBitStream runs on this encoder.
    encoder->stream.extensions = extensions;
    return encoder;
}

// Says why no size allowed by the options holds the bytes.
std::string whyNotRmqr(const MakeOptions& o, const std::string& bytes, bool beyondLimit,
                       const SymbolEncoder::Extensions& extensions) {
    // Beyond the limit the bytes are not looked at, so their being empty then says nothing about
    // the text.
    if (bytes.empty() && !beyondLimit) {
        return "nothing to encode: the text is empty";
    }
    const std::string what =
        beyondLimit ? "the text (more than " + std::to_string(kMaxTextBytes) + " bytes)"
                    : "the text (" + std::to_string(bytes.size()) + " bytes)";
    const std::string level = levelName(o.level());
    const RmqrEncoder::SizeChoice choice = choiceOf(o);
    const bool constrained = choice.height != 0 || choice.width != 0;
    // With no size asked for, even the largest was open to the encoder, so there is no other size
    // to suggest.
    if (beyondLimit || !constrained) {
        return what + " is too long for rMQR at " + level + " even in R17x139";
    }
    // An exact size is named like R13x59. Otherwise just one dimension is set, and the phrase is
    // like "rMQR of height 13".
    const std::string within =
        choice.size >= 0 ? rmqrSizeName(choice.height, choice.width)
                         : std::string("rMQR of ") +
                               (choice.height != 0 ? "height " + std::to_string(choice.height)
                                                   : "width " + std::to_string(choice.width));
    std::string said = what + " does not fit " + within + " at " + level;
    auto probe = encoderFor(extensions);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // Bit counts are compared for an exact size only, since the stream layout depends on the size.
    // Codewords are 8 bits each, so 12 of them are reported as 96 bits.
    if (choice.size >= 0 && probe->stream.buildBitStream(data, static_cast<int>(bytes.size()),
                                                         rmqrStreamLayout(choice.size))) {
        said += ": its data take " + std::to_string(probe->stream.dataBitCount) + " bits, " +
                within + " holds " +
                std::to_string(rmqrSizes[choice.size].dataCodewords[tableLevel(o.level())] * 8);
    }
    // Encodes again with both dimensions open, to name a size that would do. The height and width
    // read afterwards are those the encoder chose.
    if (probe->encode(static_cast<int>(o.level()), RmqrEncoder::SizeChoice{}, bytes)) {
        return said + "; " + rmqrSizeName(probe->height, probe->width) +
               " is the smallest that holds it";
    }
    return said + ", nor does any rMQR size";
}

}  // namespace

void checkRmqrSettings(const MakeOptions& o) {
    if (o.level() != Level::M && o.level() != Level::H) {
        throw Error(ErrorKind::Usage, "rMQR has the levels M and H only");
    }
    if (o.version() != 0) {
        throw Error(ErrorKind::Usage,
                    "an rMQR size is chosen by its height and width (R13x59), not by version");
    }
    if (o.mask() != -1 && o.mask() != 0) {
        throw Error(ErrorKind::Usage, "rMQR has one mask pattern: the mask must be 0, or -1");
    }
    // The pair is tested before each number alone, so that the message can name the size. R7x27
    // needs this test: 7 and 27 both occur in the table, but not together.
    if (o.height() != 0 && o.width() != 0 && rmqrSizeIndex(o.width(), o.height()) < 0) {
        throw Error(ErrorKind::Usage, rmqrSizeName(o.height(), o.width()) +
                                          " is no rMQR size: the heights are " + kHeights +
                                          ", the widths " + kWidths +
                                          ", and width 27 goes with heights 11 and 13 only");
    }
    // Reached with a wrong height only when the width is open; the width test below works the same
    // way round.
    if (o.height() != 0 && !isRmqrHeight(o.height())) {
        throw Error(ErrorKind::Usage, std::string("an rMQR height is ") + kHeights + " modules");
    }
    if (o.width() != 0 && !isRmqrWidth(o.width())) {
        throw Error(ErrorKind::Usage, std::string("an rMQR width is ") + kWidths + " modules");
    }
    if (o.hanzi()) {
        throw Error(ErrorKind::Usage, "rMQR has no Hanzi mode");
    }
}

Symbol makeRmqrSymbol(const MakeOptions& o, const std::string& bytes, bool beyondLimit,
                      const SymbolEncoder::Extensions& extensions) {
    auto encoder = encoderFor(extensions);
    // The order matters: text that is empty or beyond the limit never reaches the encoder.
    if (beyondLimit || bytes.empty() ||
        !encoder->encode(static_cast<int>(o.level()), choiceOf(o), bytes)) {
        throw Error(ErrorKind::Encode, whyNotRmqr(o, bytes, beyondLimit, extensions));
    }
    Symbol symbol;
    // Sizes are indexed from 0 and versions start at 1, so index 0 becomes version 1. setSide also
    // overwrites width and height, so it has to stay ahead of setWidth and setHeight.
    symbol.setVersion(encoder->size + 1)
        .setMask(0)
        .setLevel(encoder->level == kRmqrLevelH ? Level::H : Level::M)
        .setSide(0)
        .setSymbology(Symbology::Rmqr)
        .setWidth(encoder->width)
        .setHeight(encoder->height)
        .setModules(rowMajorModules(encoder->modules, encoder->width, encoder->height));
    return symbol;
}

}  // namespace glyphor
