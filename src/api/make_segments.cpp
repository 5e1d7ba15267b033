/*
 * Turns a list of segments into a symbol, and works out how many characters a version can hold.
 * makeSymbol checks the settings, has streamOf validate and convert the segments, runs the encoder
 * and copies its result into a public Symbol. The converted segments point at the caller's data,
 * so the list must stay unchanged until encoding and any failure message are done. When encoding
 * fails, whyNotEncoded runs a second encoder to find the reason. capacity needs no encoder: it
 * searches segment costs against the version table.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "api/made_symbol.h"
#include "api/symbol_settings.h"
#include "encoder/character_classes.h"
#include "encoder/symbol_encoder.h"
#include "glyphor/error.h"
#include "glyphor/segments.h"
#include "symbology/symbol_tables.h"

namespace glyphor {
namespace {

// Indexed by the numeric value of Level, so the letters must keep the enum's order.
constexpr const char* kLevelNames = "LMQH";
// Indexed by the numeric value of DataMode; a mode must pass knownMode before it is used here.
constexpr const char* kModeNames[] = {"numeric", "alphanumeric", "byte", "Kanji", "Hanzi"};

bool knownMode(DataMode mode) {
    // As unsigned, a negative value becomes huge, so one comparison refuses both ends of the
    // range. It relies on Hanzi being the last mode.
    return static_cast<unsigned>(mode) <= static_cast<unsigned>(DataMode::Hanzi);
}

SegmentMode encoderMode(DataMode mode) {
    switch (mode) {
        case DataMode::Numeric:
            return SegmentMode::Numeric;
        case DataMode::Alphanumeric:
            return SegmentMode::Alphanumeric;
        case DataMode::Kanji:
            return SegmentMode::Kanji;
        case DataMode::Hanzi:
            return SegmentMode::Hanzi;
        case DataMode::Byte:
            break;
    }
    return SegmentMode::Byte;
}

std::string hex(unsigned value, int digits) {
    // Room for seven digits and the terminator; the calls here ask for two or four, so 10 with two
    // digits gives 0x0A.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return std::string("0x") + buffer;
}

// Refuses a segment whose characters its mode cannot store, naming the first that does not fit
// (as a byte value: the data may be anything).
void checkData(const Segment& s, int number) {
    const std::string name =
        "segment " + std::to_string(number) + " (" + kModeNames[static_cast<int>(s.mode())] + ")";
    // Applies to every mode, byte mode included, and must come before the loop, which would let
    // empty data through.
    if (s.data().empty()) {
        throw Error(ErrorKind::Usage, name + " holds no characters");
    }
    const auto* p = reinterpret_cast<const unsigned char*>(s.data().data());
    const std::size_t n = s.data().size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::string at = " at byte " + std::to_string(k + 1);
        switch (s.mode()) {
            case DataMode::Numeric:
                if (p[k] < '0' || p[k] > '9') {
                    throw Error(ErrorKind::Usage,
                                name + " holds " + hex(p[k], 2) + at + ", which is not a digit");
                }
                break;
            case DataMode::Alphanumeric:
                if (!alphanumericCharacter(p[k])) {
                    throw Error(ErrorKind::Usage, name + " holds " + hex(p[k], 2) + at +
                                                      ", which the alphanumeric mode lacks");
                }
                break;
            case DataMode::Kanji:
            case DataMode::Hanzi: {
                // The length test comes first so that p[k + 1] is not read past the end; an odd
                // byte left over therefore never fits.
                const bool fits =
                    k + 1 < n && (s.mode() == DataMode::Kanji ? kanjiPair(p[k], p[k + 1])
                                                              : hanziPair(p[k], p[k + 1]));
                if (!fits) {
                    const std::string what =
                        k + 1 < n ? hex(p[k] << 8 | p[k + 1], 4) : hex(p[k], 2) + " alone";
                    throw Error(ErrorKind::Usage,
                                name + " holds " + what + at + ", which is no " +
                                    (s.mode() == DataMode::Kanji ? "Shift JIS double byte of the "
                                                                   "Kanji mode"
                                                                 : "GB 2312 double byte"));
                }
                // Together with the loop's own step this moves on by a whole pair, so a second
                // byte is not tested as a first one.
                ++k;
                break;
            }
            case DataMode::Byte:
                // Byte mode takes any value, so there is nothing to look at after the first byte.
                return;
        }
    }
}

// The segments as the encoder takes them, pointing into the caller's strings.
std::vector<StreamSegment> streamOf(const std::vector<Segment>& segments) {
    std::vector<StreamSegment> stream;
    stream.reserve(segments.size());
    // Set by the first data segment; it both refuses a later FNC1 and shows at the end whether
    // there was anything to encode.
    bool data = false;
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const Segment& s = segments[k];
        const int number = static_cast<int>(k + 1);
        StreamSegment out;
        switch (s.kind()) {
            case Segment::Kind::Data:
                if (!knownMode(s.mode())) {
                    throw Error(ErrorKind::Usage,
                                "segment " + std::to_string(number) + " has a mode out of range");
                }
                // The total runs over all data segments, so many short ones are refused just as
                // one long one is.
                bytes += s.data().size();
                // A longer stream fits no symbol; it is refused before its bytes are looked at.
                if (bytes > kMaxTextBytes) {
                    throw Error(ErrorKind::Encode, "the segments hold more than " +
                                                       std::to_string(kMaxTextBytes) + " bytes");
                }
                // Must follow the knownMode test, because checkData uses the mode as an index for
                // its name.
                checkData(s, number);
                out.mode = encoderMode(s.mode());
                out.data = reinterpret_cast<const std::uint8_t*>(s.data().data());
                out.length = static_cast<int>(s.data().size());
                data = true;
                break;
            case Segment::Kind::Eci:
                if (s.eci() < 0 || s.eci() > 999999) {
                    throw Error(ErrorKind::Usage, "segment " + std::to_string(number) +
                                                      ": an ECI assignment number is 0 to 999999");
                }
                out.kind = StreamSegment::Kind::Eci;
                out.eci = s.eci();
                break;
            case Segment::Kind::Fnc1First:
                // Only data sets the flag, so an ECI segment may stand before FNC1.
                if (data) {
                    throw Error(ErrorKind::Usage, "segment " + std::to_string(number) +
                                                      ": FNC1 in first position comes before "
                                                      "every data segment");
                }
                out.kind = StreamSegment::Kind::Fnc1First;
                break;
            default:
                throw Error(ErrorKind::Usage,
                            "segment " + std::to_string(number) + " is of no known kind");
        }
        stream.push_back(out);
    }
    if (!data) {
        throw Error(ErrorKind::Encode, "nothing to encode: no data segment");
    }
    return stream;
}

// Says which version the segments need and what the largest allowed one holds.
std::string whyNotEncoded(const SegmentOptions& o, const std::vector<StreamSegment>& stream) {
    const int ecLevel = static_cast<int>(o.level());
    const std::string level = std::string("level ") + kLevelNames[ecLevel];
    auto probe = std::make_unique<SymbolEncoder>();
    const int count = static_cast<int>(stream.size());
    // The table counts codewords of 8 bits, so 16 data codewords hold 128 bits.
    const int largestBits = encoderVersionTable[o.maxVersion()].dataCodewords[ecLevel] * 8;
    // The probe keeps the encoder's own default for maxVersion instead of the caller's limit, so
    // success here shows which version the segments would have needed.
    if (probe->encodeSegments(ecLevel, o.version(), o.mask(), stream.data(), count)) {
        // The size depends on the version group, because count indicators widen in higher
        // versions; it is measured for the version the probe settled on.
        const int bits = probe->streamBits(stream.data(), count, versionGroup(probe->version));
        return "the segments need version " + std::to_string(probe->version) + " at " + level +
               ", more than version " + std::to_string(o.maxVersion()) + ": their data take " +
               std::to_string(bits) + " bits, version " + std::to_string(o.maxVersion()) + " at " +
               level + " holds " + std::to_string(largestBits);
    }
    // A negative result means that a count does not fit its indicator, and the message then says
    // so in place of a number.
    const int bits = probe->streamBits(stream.data(), count, versionGroup(kMaxVersion));
    return "the segments are too long for " + level + " even at version 40: their data take " +
           (bits < 0 ? std::string("more than a count indicator holds") : std::to_string(bits)) +
           " bits, version 40 at " + level + " holds " +
           std::to_string(encoderVersionTable[kMaxVersion].dataCodewords[ecLevel] * 8);
}

}  // namespace

Symbol makeSymbol(const std::vector<Segment>& segments, const SegmentOptions& options) {
    // Comes before the segments are converted, so a refused setting is reported ahead of a bad
    // segment.
    checkSymbolSettings(options.level(), options.version(), options.maxVersion(), options.mask());
    const std::vector<StreamSegment> stream = streamOf(segments);
    // The encoder keeps every buffer for version 40 inside itself: too large for the stack.
    auto encoder = std::make_unique<SymbolEncoder>();
    // Both settings must be in place before encodeSegments runs.
    encoder->maxVersion = options.maxVersion();
    encoder->boostLevel = options.boostLevel();
    if (!encoder->encodeSegments(static_cast<int>(options.level()), options.version(),
                                 options.mask(), stream.data(), static_cast<int>(stream.size()))) {
        // The explanation encodes the segments again, a cost paid only on failure.
        throw Error(ErrorKind::Encode, whyNotEncoded(options, stream));
    }
    return symbolOf(*encoder);
}

// Finds by binary search the largest count whose segment still fits the data bits. In version 1 at
// level M, with 128 bits, 34 digits take 14 bits of header and 114 of data, exactly 128, while 35
// take 131, so the numeric answer is 34.
int capacity(int version, Level level, DataMode mode) {
    if (version < 1 || version > kMaxVersion) {
        throw Error(ErrorKind::Usage, "the version must be 1 to 40");
    }
    if (static_cast<unsigned>(level) > static_cast<unsigned>(Level::H)) {
        throw Error(ErrorKind::Usage, "the level must be L, M, Q or H");
    }
    if (!knownMode(mode)) {
        throw Error(ErrorKind::Usage,
                    "the mode is none of numeric, alphanumeric, byte, Kanji and Hanzi");
    }
    const int group = versionGroup(version);
    const int bits = encoderVersionTable[version].dataCodewords[static_cast<int>(level)] * 8;
    const SegmentMode m = encoderMode(mode);
    // The most characters whose segment fits: its cost grows with every character.
    const int unit = m >= SegmentMode::Kanji ? 2 : 1;
    // The answer stays between low and high throughout; if not even one character fits, low is
    // still 0 and that is returned.
    int low = 0, high = bits;  // no character takes less than 3 bits
    while (low < high) {
        // Rounded up so that the search ends: with low 4 and high 5, rounding down would give 4
        // again and low would never move.
        const int mid = (low + high + 1) / 2;
        if (segmentBitCost(m, mid * unit, group) <= bits) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return low;
}

}  // namespace glyphor
