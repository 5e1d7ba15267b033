/*
 * Turns a text and its options into one symbol, or into a structured-append set of several. The
 * options are checked first, then the text is converted to the bytes the symbol stores, and an
 * encoder set up from the same options takes those bytes; rMQR goes to its own maker instead. An
 * encoder answers false when it cannot hold the bytes, and only then is the reason worked out,
 * which may take a second encoder. Options that do not go together end as a Usage error, a text
 * that cannot be written or does not fit as an Encode error.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/made_symbol.h"
#include "api/rmqr_symbol.h"
#include "api/symbol_settings.h"
#include "encoder/message_split.h"
#include "encoder/symbol_encoder.h"
#include "glyphor/error.h"
#include "glyphor/symbol.h"
#include "symbology/micro_tables.h"
#include "text/eci_charsets.h"
#include "text/eci_text.h"

namespace glyphor {
namespace {

// Indexed by the numeric value of Level, so the letters must stay in that order: index 0 gives L,
// index 3 gives H.
constexpr const char* kLevelNames = "LMQH";

// Past this a text is refused before it is converted: no conversion shrinks it below
// kMaxTextBytes, so the answer is the same and no large copy is made.
constexpr std::size_t kMaxUnconvertedBytes = 4 * kMaxTextBytes;

// Micro QR's settings, and the QR Code features it has no place for.
void checkMicroSettings(const MakeOptions& o) {
    if (o.level() != Level::L && o.level() != Level::M && o.level() != Level::Q) {
        throw Error(ErrorKind::Usage, "Micro QR has the levels L, M and Q only");
    }
    if (o.version() < 0 || o.version() > kMicroMaxVersion) {
        throw Error(ErrorKind::Usage,
                    "the Micro QR version must be 1 to 4 (M1 to M4), or 0 "
                    "for automatic");
    }
    if (o.mask() < -1 || o.mask() > 3) {
        throw Error(ErrorKind::Usage, "the Micro QR mask must be 0 to 3, or -1 for automatic");
    }
    // With the automatic version 0 the bound is 1, so a maximum of 0 is refused; with version 3 a
    // maximum of 2 is. A maximum above M4 passes, which is why whyNotMicro caps it.
    if (o.maxVersion() < std::max(o.version(), 1)) {
        throw Error(ErrorKind::Usage, "the largest version must not be below the version");
    }
    if (o.eci() != -1 || o.hanzi() || o.gs1()) {
        throw Error(ErrorKind::Usage, "Micro QR has no ECI, Hanzi mode or GS1 data");
    }
}

// The rMQR branch has to come first, as it is the one symbology for which a height or width may be
// set. The checks after this chain apply to whichever symbology got through it.
void checkSettings(const MakeOptions& o) {
    if (o.symbology() == Symbology::Rmqr) {
        checkRmqrSettings(o);
    } else if (o.height() != 0 || o.width() != 0) {
        throw Error(ErrorKind::Usage,
                    "a height and width choose an rMQR size; QR Code and Micro QR are sized by "
                    "their version");
    } else if (o.symbology() == Symbology::MicroQr) {
        checkMicroSettings(o);
    } else if (o.symbology() != Symbology::QrCode) {
        throw Error(ErrorKind::Usage, "this symbology is not made here");
    } else {
        checkSymbolSettings(o.level(), o.version(), o.maxVersion(), o.mask());
    }
    if (o.charset() != Charset::Utf8 && o.charset() != Charset::Ansi) {
        throw Error(ErrorKind::Usage, "the character set must be UTF-8 or ANSI");
    }
    // storedBytes reads the name behind this pointer for its error message, so an unknown ECI has
    // to stop here.
    if (o.eci() != -1 && eciCharset(o.eci()) == nullptr) {
        throw Error(ErrorKind::Usage,
                    "ECI " + std::to_string(o.eci()) + " names no character set known here");
    }
    // storedBytes looks at the ECI before the charset, so an ANSI request beside an ECI would
    // otherwise be dropped without a word.
    if (o.eci() != -1 && o.charset() == Charset::Ansi) {
        throw Error(ErrorKind::Usage,
                    "an ECI names the stored charset itself: charset must be UTF-8");
    }
    if (o.hanzi() && o.kanji()) {
        throw Error(ErrorKind::Usage, "the Hanzi and the Kanji mode exclude each other");
    }
    if (o.kanji() && o.charset() == Charset::Ansi) {
        throw Error(ErrorKind::Usage, "the Kanji mode stores Shift JIS: charset must be UTF-8");
    }
    if ((o.hanzi() && o.eci() != -1 && o.eci() != kEciGb18030) ||
        (o.kanji() && o.eci() != -1 && o.eci() != kEciShiftJis)) {
        throw Error(ErrorKind::Usage, o.hanzi()
                                          ? "the Hanzi mode goes with ECI 29 (GB 18030) only"
                                          : "the Kanji mode goes with ECI 20 (Shift JIS) only");
    }
}

// The bytes the symbol stores for the text.
std::string storedBytes(const MakeOptions& o) {
    // The Kanji mode without an ECI is converted as if ECI 20 had been asked for, but extensionsOf
    // still hands the encoder -1. The conversion and the declared ECI are thus separate choices.
    if (o.eci() != -1 || o.kanji()) {
        const int eci = o.eci() != -1 ? o.eci() : kEciShiftJis;
        std::optional<std::string> bytes = utf8ToEciBytes(o.text(), eci);
        if (!bytes) {
            throw Error(ErrorKind::Encode, "the text cannot be written in " +
                                               std::string(eciCharset(eci)->name) + " (ECI " +
                                               std::to_string(eci) + ")");
        }
        return *bytes;
    }
    return encodeText(o.text(), o.hanzi() ? Charset::Ansi : o.charset());
}

// Tells splitMessage how characters lie in the stored bytes. It must follow the same choices as
// storedBytes: a change of charset there needs the matching layout here, or a set could be cut
// inside a character.
CharacterLayout layoutOf(const MakeOptions& o) {
    const int eci = o.eci() != -1 ? o.eci() : o.kanji() ? kEciShiftJis : -1;
    if (eci == kEciShiftJis) {
        return CharacterLayout::ShiftJis;
    }
    if (eci == kEciUtf16Be) {
        return CharacterLayout::Utf16;
    }
    if (eci == kEciGb18030 || eci == 28 || eci == 30 ||
        (eci == -1 && (o.hanzi() || o.charset() == Charset::Ansi))) {
        return CharacterLayout::Gbk;  // double bytes with a lead from 0x81 up
    }
    // No ECI at this point means plain UTF-8. A declared ECI that no branch names counts one byte
    // as one character, so a further multi-byte charset needs its own branch above.
    return eci == -1 || eci == kEciUtf8 ? CharacterLayout::Utf8 : CharacterLayout::SingleByte;
}

SymbolEncoder::Extensions extensionsOf(const MakeOptions& o) {
    SymbolEncoder::Extensions e;
    e.eci = o.eci();
    e.hanzi = o.hanzi();
    e.kanji = o.kanji();
    e.fnc1First = o.gs1();
    return e;
}

// The largest version the options allow.
int largestVersion(const MakeOptions& o) {
    // Version 5 without extension gives 5; version 5 with extension and a maximum of 10 gives 10;
    // the automatic version 0 gives the maximum.
    return o.version() != 0 && !o.autoExtend() ? o.version() : o.maxVersion();
}

// Says why the encoder refused the bytes.
std::string whyNotEncoded(const MakeOptions& o, int ecLevel, const std::string& bytes,
                          bool beyondLimit, const SymbolEncoder::Extensions& extensions,
                          const std::string& part = "the text") {
    // Empty bytes alone do not prove an empty text: makeSymbol also leaves them empty when the
    // text was too large to convert, and then beyondLimit is set.
    if (bytes.empty() && !beyondLimit) {
        return "nothing to encode: the text is empty";
    }
    // Past the limit the true size is not looked at (a front may have read only that much).
    const std::string what = beyondLimit
                                 ? part + " (more than " + std::to_string(kMaxTextBytes) + " bytes)"
                                 : part + " (" + std::to_string(bytes.size()) + " bytes)";
    const std::string level = std::string("level ") + kLevelNames[ecLevel];
    const int largest = largestVersion(o);
    // The probe does not take over the options' maximum, so it can name a version above it. At
    // version 40 there is nothing larger to suggest, and past the limit the bytes may not be there
    // to measure.
    if (largest < kMaxVersion && !beyondLimit) {
        auto probe = std::make_unique<SymbolEncoder>();
        probe->extensions = extensions;
        probe->ecLevel = ecLevel;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const int needed = probe->chooseVersion(o.version(), data, static_cast<int>(bytes.size()));
        if (needed != 0) {
            // Capacity is counted in codewords of 8 bits, so 16 data codewords are reported as 128
            // bits.
            return what + " needs version " + std::to_string(std::max(needed, o.version())) +
                   " at " + level + ", more than version " + std::to_string(largest) +
                   ": its data take " + std::to_string(probe->dataBitCount) + " bits, version " +
                   std::to_string(largest) + " at " + level + " holds " +
                   std::to_string(encoderVersionTable[largest].dataCodewords[ecLevel] * 8);
        }
    }
    return what + " is too long for " + level + " even at version 40";
}

// Says why no Micro QR symbol holds the bytes.
std::string whyNotMicro(const MakeOptions& o, int ecLevel, const std::string& bytes,
                        bool beyondLimit) {
    if (bytes.empty() && !beyondLimit) {
        return "nothing to encode: the text is empty";
    }
    const std::string what =
        beyondLimit ? "the text (more than " + std::to_string(kMaxTextBytes) + " bytes)"
                    : "the text (" + std::to_string(bytes.size()) + " bytes)";
    const std::string level = std::string("level ") + kLevelNames[ecLevel];
    const int largest = std::min(largestVersion(o), kMicroMaxVersion);
    // Names one version only if no other could be used: version 2 without extension speaks of M2,
    // while version 2 with extension up to 4, or the automatic version, gets the general message
    // below.
    if (o.version() != 0 && largest == o.version()) {
        const std::string version = "M" + std::to_string(o.version());
        if (!microHasLevel(o.version(), ecLevel)) {
            return version + " has no " + level + " (M1 only detects errors, Q is M4's alone)";
        }
        return what + " does not fit " + version + " at " + level +
               (o.version() == 1   ? ", which holds only up to 5 digits"
                : o.version() == 2 ? ", which holds only digits and A-Z 0-9 $%*+-./: and space"
                                   : "");
    }
    return what + " is too long for Micro QR at " + level + " even in M" + std::to_string(largest);
}

// An encoder set up for the options.
std::unique_ptr<SymbolEncoder> encoderFor(const MakeOptions& o) {
    // The encoder keeps every buffer for version 40 inside itself: too large for the stack.
    auto encoder = std::make_unique<SymbolEncoder>();
    // The structured-append fields keep their defaults here; makeSymbolSet fills them in before it
    // encodes.
    encoder->extensions = extensionsOf(o);
    encoder->maxVersion = largestVersion(o);
    encoder->boostLevel = o.boostLevel();
    return encoder;
}

}  // namespace

Symbol makeSymbol(const MakeOptions& o) {
    checkSettings(o);
    const int ecLevel = static_cast<int>(o.level());
    // The raw size is tested before storedBytes runs. For a refused text, bytes stays empty and
    // beyondLimit alone carries the reason, so the two must be read together.
    const bool unconvertible = o.text().size() > kMaxUnconvertedBytes;
    const std::string bytes = unconvertible ? std::string() : storedBytes(o);
    const bool beyondLimit = unconvertible || bytes.size() > kMaxTextBytes;
    if (o.symbology() == Symbology::Rmqr) {
        return makeRmqrSymbol(o, bytes, beyondLimit, extensionsOf(o));
    }
    auto encoder = encoderFor(o);
    if (o.symbology() == Symbology::MicroQr) {
        // A larger version when allowed, as far as the largest one asked for.
        const bool extend = o.autoExtend() && o.maxVersion() > o.version();
        // The order matters: the encoder runs only on bytes that are present and within the limit,
        // and its version is looked at only after it succeeded. A result of M3 under a maximum of
        // 2 counts as a refusal too.
        if (beyondLimit || bytes.empty() ||
            !encoder->encodeMicro(ecLevel, o.version(), extend, o.mask(), bytes) ||
            encoder->version > o.maxVersion()) {
            throw Error(ErrorKind::Encode, whyNotMicro(o, ecLevel, bytes, beyondLimit));
        }
        return symbolOf(*encoder);
    }
    if (beyondLimit || bytes.empty() ||
        !encoder->encode(ecLevel, o.version(), o.autoExtend(), o.mask(), std::string_view(bytes))) {
        throw Error(ErrorKind::Encode,
                    whyNotEncoded(o, ecLevel, bytes, beyondLimit, encoder->extensions));
    }
    return symbolOf(*encoder);
}

std::vector<Symbol> makeSymbolSet(const MakeOptions& o, int count) {
    checkSettings(o);
    if (o.symbology() != Symbology::QrCode) {
        throw Error(ErrorKind::Usage, "only QR Code symbols make a structured-append set");
    }
    if (count < 1 || count > 16) {
        throw Error(ErrorKind::Usage, "a structured-append set has 1 to 16 symbols");
    }
    const int ecLevel = static_cast<int>(o.level());
    if (o.text().size() > kMaxUnconvertedBytes) {
        throw Error(ErrorKind::Encode, whyNotEncoded(o, ecLevel, {}, true, extensionsOf(o)));
    }
    const std::string bytes = storedBytes(o);
    if (bytes.empty()) {
        throw Error(ErrorKind::Encode, "nothing to encode: the text is empty");
    }
    // The parts are views into bytes, which must stay alive and unchanged until the loop is done.
    const std::vector<std::string_view> parts = splitMessage(bytes, count, layoutOf(o));
    if (parts.empty()) {
        throw Error(ErrorKind::Encode, "the text has fewer characters than the " +
                                           std::to_string(count) + " symbols asked for");
    }
    std::vector<Symbol> symbols;
    for (int k = 0; k < count; ++k) {
        auto encoder = encoderFor(o);
        // Positions count from 0 in the symbol but from 1 in the error text, so k = 0 is "part 1
        // of 4". The parity is taken over the whole message, not the part, which gives the symbols
        // of a set the same value to be matched by.
        encoder->extensions.saPosition = k;
        encoder->extensions.saTotal = count;
        encoder->extensions.saParity = messageParity(bytes);
        const std::string part(parts[k]);
        // One part that does not fit fails the whole set; the symbols made so far are dropped with
        // the exception.
        if (!encoder->encode(ecLevel, o.version(), o.autoExtend(), o.mask(),
                             std::string_view(part))) {
            throw Error(
                ErrorKind::Encode,
                whyNotEncoded(o, ecLevel, part, false, encoder->extensions,
                              "part " + std::to_string(k + 1) + " of " + std::to_string(count)));
        }
        symbols.push_back(symbolOf(*encoder));
    }
    return symbols;
}

}  // namespace glyphor
