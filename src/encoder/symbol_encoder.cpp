/*
 * Turns a text, or a ready list of segments, into a finished QR Code matrix. encode and
 * encodeSegments settle the version and write the bit stream into dataCodewordBuf, then share the
 * closing steps: terminate and pad, compute and interleave error correction into finalCodewords,
 * set the side, place the modules. The steps pass their results on through members, mainly
 * version, ecLevel and dataBitCount, so their order matters. The stream builder, the bit writer
 * and the block division take a layout or plain buffers as arguments, which lets other symbologies
 * use them. Failures travel up as false or -1 before any module is placed.
 */
#include "encoder/symbol_encoder.h"

#include <algorithm>
#include <cstring>

#include "encoder/character_classes.h"
#include "encoder/mask_penalty.h"
#include "symbology/mask_pattern.h"

namespace glyphor {
namespace {

// Gives each byte value the densest single-byte mode that can hold it: digits Numeric, capitals
// and nine signs Alphanumeric, the rest Byte. A lower-case letter is therefore Byte.
constexpr std::array<SegmentMode, 256> makeByteClasses() {
    std::array<SegmentMode, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        classes[c] = SegmentMode::Byte;
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        classes[c] = SegmentMode::Alphanumeric;
    }
    for (char c : std::string_view(" $%*+-./:")) {
        classes[static_cast<unsigned char>(c)] = SegmentMode::Alphanumeric;
    }
    for (int c = '0'; c <= '9'; ++c) {
        classes[c] = SegmentMode::Numeric;
    }
    return classes;
}
constexpr std::array<SegmentMode, 256> kByteClasses = makeByteClasses();

// The value is the character's place in the set, so 'A' is 10 and ':' is 44. Characters outside
// the set read as 0, just like '0', so the segment's mode has to rule them out beforehand.
constexpr std::array<std::uint8_t, 256> makeAlphanumericValues() {
    std::array<std::uint8_t, 256> values{};
    constexpr std::string_view kSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    for (std::size_t i = 0; i < kSet.size(); ++i) {
        values[static_cast<unsigned char>(kSet[i])] = static_cast<std::uint8_t>(i);
    }
    return values;
}
constexpr std::array<std::uint8_t, 256> kAlphanumericValues = makeAlphanumericValues();

constexpr std::uint32_t kHanziIndicator = 0xD;
constexpr std::uint32_t kHanziSubsetGb2312 = 0x1;

// Relies on the order of SegmentMode: the modes before Kanji equal their row in the layout tables,
// while Kanji and Hanzi share one row.
int countRow(SegmentMode mode) {
    return mode >= SegmentMode::Kanji ? kCountRowDoubleByte : static_cast<int>(mode);
}

// Length of the character at text[k] in Shift JIS (kanji) or code page 936 (hanzi).
int doubleByteLength(const std::uint8_t* text, int k, int length, bool shiftJis) {
    const unsigned lead = text[k];
    const bool isLead = shiftJis ? (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)
                                 : lead >= 0x81 && lead <= 0xFE;
    if (!isLead || k + 1 >= length) {
        return 1;
    }
    const unsigned trail = text[k + 1];
    const bool isTrail = shiftJis ? trail >= 0x40 && trail <= 0xFC && trail != 0x7F
                                  : trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
    // A lead byte with an impossible trail byte counts as one byte, so the walk resumes at the
    // next byte and can still find a character that starts there.
    return isTrail ? 2 : 1;
}

// Every condition repeats after 12 rows and 6 columns.
constexpr int kMaskRowPeriod = 12;
constexpr int kMaskColumnPeriod = 6;

using MaskPeriodTable =
    std::array<std::array<std::array<std::uint8_t, kMaskColumnPeriod>, kMaskRowPeriod>, 8>;
constexpr MaskPeriodTable makeMaskPeriods() {
    MaskPeriodTable t{};
    for (int p = 0; p < 8; ++p) {
        for (int i = 0; i < kMaskRowPeriod; ++i) {
            for (int j = 0; j < kMaskColumnPeriod; ++j) {
                // Indexed by row first, then column. The entry must be exactly 0 or 1, since
                // applyMask XORs it straight into a module's lowest bit.
                t[p][i][j] = maskCondition(p, i, j) ? 1 : 0;
            }
        }
    }
    return t;
}
constexpr MaskPeriodTable kMaskPeriods = makeMaskPeriods();

// The mask of every pattern as packed lines: by column (bits along y) for each column
// phase, and by row (bits along x) for each row phase.
struct PackedMasks {
    std::array<std::array<PackedLine, kMaskColumnPeriod>, 8> columns;
    std::array<std::array<PackedLine, kMaskRowPeriod>, 8> rows;
};
constexpr PackedMasks makePackedMasks() {
    PackedMasks m{};
    for (int p = 0; p < 8; ++p) {
        // k runs along the line over the whole matrix stride, so the same tables serve every
        // symbol size. For a column line k is the row, for a row line it is the column, hence the
        // swapped arguments of maskCondition below.
        for (int k = 0; k < kMatrixStride; ++k) {
            int bit = k + kPackedLineOffset;
            std::uint64_t mask = std::uint64_t{1} << (bit & 63);
            for (int j = 0; j < kMaskColumnPeriod; ++j) {
                if (maskCondition(p, k, j)) {
                    m.columns[p][j][bit >> 6] |= mask;
                }
            }
            for (int i = 0; i < kMaskRowPeriod; ++i) {
                if (maskCondition(p, i, k)) {
                    m.rows[p][i][bit >> 6] |= mask;
                }
            }
        }
    }
    return m;
}
constexpr PackedMasks kPackedMasks = makePackedMasks();

constexpr std::array<std::uint8_t, 7> kFinderRows = {0x7F, 0x41, 0x5D, 0x5D, 0x5D, 0x41, 0x7F};
constexpr std::array<std::uint8_t, 5> kAlignmentRows = {0x1F, 0x11, 0x15, 0x11, 0x1F};

constexpr int kFormatBits = 15;

struct ModulePosition {
    int x;
    int y;
};

// Where bit k of the format information goes: copy 0 around the top-left finder, copy 1
// split between the other two.
ModulePosition formatPosition(int side, int k, int copy) {
    // Copy 0 runs down column 8, then left along row 8, and steps over row 6 and column 6, where
    // the timing patterns lie: bit 5 is at (8, 5), bit 6 at (8, 7), bit 8 at (7, 8) and bit 9 at
    // (5, 8).
    if (copy == 0) {
        if (k <= 5) {
            return {8, k};
        }
        if (k <= 7) {
            return {8, k + 1};
        }
        if (k == 8) {
            return {7, 8};
        }
        return {14 - k, 8};
    }
    // Bits 0 to 7 run from the right edge leftwards along row 8, bits 8 to 14 down column 8 to the
    // bottom edge. Bit 8 lands on row side - 7, which leaves (8, side - 8) free for the fixed dark
    // module.
    if (k <= 7) {
        return {side - 1 - k, 8};
    }
    return {8, side - 15 + k};
}

// The five bits of f move up ten places, and each set bit from 14 down to 10 is cancelled by the
// generator shifted under it. What is left in v is the ten-bit remainder; the code is f above that
// remainder, XORed with the fixed mask.
std::uint32_t formatCode(int ecLevel, int pattern) {
    std::uint32_t f = (formatLevelIndicator[ecLevel] << 3) | static_cast<std::uint32_t>(pattern);
    std::uint32_t v = f << 10;
    for (int b = 14; b >= 10; --b) {
        if (v & (1u << b)) {
            v ^= kFormatGenerator << (b - 10);
        }
    }
    return ((f << 10) | v) ^ formatMask;
}

// alpha^i for i < 510, the field's powers twice over: a product's logarithm t + g (each
// below 255) indexes it without reduction modulo 255.
constexpr std::array<std::uint8_t, 512> makeExpTwice() {
    std::array<std::uint8_t, 512> exp{};
    unsigned v = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = static_cast<std::uint8_t>(v);
        exp[i + 255] = static_cast<std::uint8_t>(v);
        v <<= 1;
        // A carry out of the eight bits is folded back with the field polynomial: 0x80 doubles to
        // 0x100, which becomes 0x1D.
        if (v & 0x100) {
            v ^= 0x11D;
        }
    }
    return exp;
}
constexpr std::array<std::uint8_t, 512> kExpTwice = makeExpTwice();

constexpr std::array<std::uint8_t, 256> makeLog() {
    std::array<std::uint8_t, 256> log{};
    // Zero has no logarithm. Its entry stays 0, the same as the entry of 1, so code that uses this
    // table must test for zero first, as gfProduct does.
    for (int i = 0; i < 255; ++i) {
        log[kExpTwice[i]] = static_cast<std::uint8_t>(i);
    }
    return log;
}
constexpr std::array<std::uint8_t, 256> kLog = makeLog();

constexpr std::uint8_t gfProduct(std::uint8_t a, std::uint8_t b) {
    return a == 0 || b == 0 ? 0 : kExpTwice[kLog[a] + kLog[b]];
}

// For the short divisions (up to 16 error-correction codewords, as every Micro QR block and
// the small QR Code versions have), the remainder is a 128-bit shift register and each data
// codeword costs one row of a table: the codeword times the generator's coefficients, highest
// degree in the top byte.
constexpr int kShortDivision = 16;
struct RegisterRow {
    std::uint64_t high = 0;  // coefficients 1..8
    std::uint64_t low = 0;   // coefficients 9..16
};
using DivisionTable = std::array<RegisterRow, 256>;

constexpr std::array<DivisionTable, kShortDivision + 1> makeDivisionTables() {
    std::array<DivisionTable, kShortDivision + 1> tables{};
    for (int e = 1; e <= kShortDivision; ++e) {
        // The generator (x + a^0)(x + a^1)...(x + a^(e-1)), highest degree first.
        std::array<std::uint8_t, kShortDivision + 1> g{};
        g[0] = 1;
        for (int i = 0; i < e; ++i) {
            // Multiplies by (x + a^i) in place. k runs downwards so that g[k - 1] is still the old
            // coefficient. For e = 2 the list goes from 1, 1 to 1, 3, 2.
            for (int k = i + 1; k >= 1; --k) {
                g[k] = static_cast<std::uint8_t>(g[k] ^ gfProduct(g[k - 1], kExpTwice[i]));
            }
        }
        for (int f = 0; f < 256; ++f) {
            RegisterRow row;
            for (int k = 0; k < e; ++k) {
                const std::uint64_t v = gfProduct(static_cast<std::uint8_t>(f), g[k + 1]);
                // The coefficients are left-aligned for every e, so the byte to divide out next is
                // the top byte of high. For e = 2 the row of codeword 1 starts with the bytes 3
                // and 2. The leading coefficient g[0] is left out, because it only cancels the
                // codeword itself.
                if (k < 8) {
                    row.high |= v << (56 - 8 * k);
                } else {
                    row.low |= v << (56 - 8 * (k - 8));
                }
            }
            tables[e][f] = row;
        }
    }
    return tables;
}
constexpr std::array<DivisionTable, kShortDivision + 1> kDivisionTables = makeDivisionTables();

// The incoming codeword XORed with the register's top byte selects the multiple of the generator
// to subtract, while the register moves up by one byte. The buffer ends up as after the in-place
// division: the remainder in front, then dataLength zeros. The bytes behind the data are not read
// here, only overwritten.
void shortRemainder(int dataLength, int ecLength, std::uint8_t* buffer) {
    const DivisionTable& table = kDivisionTables[ecLength];
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    for (int i = 0; i < dataLength; ++i) {
        const RegisterRow& row = table[buffer[i] ^ (high >> 56)];
        high = (high << 8 | low >> 56) ^ row.high;
        low = low << 8 ^ row.low;
    }
    for (int k = 0; k < ecLength; ++k) {
        const std::uint64_t word = k < 8 ? high : low;
        buffer[k] = static_cast<std::uint8_t>(word >> (56 - 8 * (k & 7)));
    }
    std::memset(buffer + ecLength, 0, static_cast<std::size_t>(dataLength));
}

// Position 60 gives bit 64, which is bit 0 of the second word.
void setPackedBit(PackedLine& line, int k) {
    int bit = k + kPackedLineOffset;
    line[bit >> 6] |= std::uint64_t{1} << (bit & 63);
}

void clearPackedBit(PackedLine& line, int k) {
    int bit = k + kPackedLineOffset;
    line[bit >> 6] &= ~(std::uint64_t{1} << (bit & 63));
}

}  // namespace

int segmentBitCost(SegmentMode mode, int length, int group) {
    return segmentBitCost(mode, length, qrStreamLayout(group));
}

// Bits of one segment with its header. This must agree with what appendSegment writes, because the
// merging passes and streamBits decide by these sums. length counts bytes in the double-byte modes
// too, where each pair takes 13 bits. Eight digits cost 2 * 10 + 7 = 27 bits beyond the header.
// Whether the count fits its indicator, or the layout has the mode, is left to the callers.
int segmentBitCost(SegmentMode mode, int length, const StreamLayout& layout) {
    const int header = layout.modeBits + layout.countBits[countRow(mode)];
    switch (mode) {
        case SegmentMode::Numeric: {
            int rest = length % 3;
            return header + 10 * (length / 3) + (rest == 1 ? 4 : rest == 2 ? 7 : 0);
        }
        case SegmentMode::Alphanumeric:
            return header + 11 * (length / 2) + 6 * (length % 2);
        case SegmentMode::Kanji:
            return header + 13 * (length / 2);
        case SegmentMode::Hanzi:
            // The four extra bits are the subset indicator written after the mode.
            return header + 4 + 13 * (length / 2);
        default:
            return header + 8 * length;
    }
}

// Uses the table division up to 16 error-correction codewords and the in-place one above that. A
// length that has no generator leaves the buffer unchanged.
void rsRemainder(int dataLength, int ecLength, std::uint8_t* buffer) {
    if (ecLength <= 0 || ecLength >= kGeneratorCount) {
        return;
    }
    if (ecLength <= kShortDivision && dataLength >= 0 && generatorExponents[ecLength] != nullptr) {
        shortRemainder(dataLength, ecLength, buffer);
        return;
    }
    rsRemainder(dataLength, ecLength, generatorExponents[ecLength], buffer);
}

// buffer holds dataLength codewords followed by ecLength zeros, into which the division runs. g
// holds the logarithms of the generator's coefficients, highest degree first, without the leading
// 1.
void rsRemainder(int dataLength, int ecLength, const std::uint8_t* g, std::uint8_t* buffer) {
    if (dataLength < 0 || ecLength <= 0 || g == nullptr) {
        return;
    }
    // Long division in place: instead of shifting the buffer down once per data codeword,
    // the division moves up through it; the remainder ends behind the data and is moved to
    // the front.
    for (int i = 0; i < dataLength; ++i) {
        const std::uint8_t c = buffer[i];
        // A zero codeword has no logarithm and subtracts nothing. Otherwise the leading term would
        // only cancel buffer[i], so it is skipped and the byte stays until the clearing at the
        // end.
        if (c != 0) {
            const int t = gfLog[c];
            std::uint8_t* next = buffer + i + 1;
            for (int k = 0; k < ecLength; ++k) {
                next[k] ^= kExpTwice[t + g[k]];
            }
        }
    }
    // The two ranges overlap when ecLength is greater than dataLength, so memcpy would not do.
    std::memmove(buffer, buffer + dataLength, static_cast<std::size_t>(ecLength));
    std::memset(buffer + ecLength, 0, static_cast<std::size_t>(dataLength));
}

// A null pointer becomes an empty text, which the other overload refuses. A C string ends at its
// first zero byte, so a text that contains one needs the string_view overload.
bool SymbolEncoder::encode(int ecLevel, int version, bool autoExtend, int maskPattern,
                           const char* text) {
    return encode(ecLevel, version, autoExtend, maskPattern,
                  text == nullptr ? std::string_view() : std::string_view(text));
}

// Version 0 leaves the choice to the search. Any other version is kept when the text fits it and
// exceeded only with autoExtend. On false the members ecLevel and maskPattern may already have
// changed.
bool SymbolEncoder::encode(int ecLevel, int version, bool autoExtend, int maskPattern,
                           std::string_view text) {
    if (ecLevel < 0 || ecLevel > 3 || version < 0 || version > kMaxVersion || maskPattern < -1 ||
        maskPattern > 7) {
        return false;
    }
    const Extensions& e = extensions;
    if (e.eci < -1 || e.eci > 999999 || (e.kanji && e.hanzi) ||
        (e.saPosition >= 0 && (e.saTotal < 1 || e.saTotal > 16 || e.saPosition >= e.saTotal ||
                               e.saParity < 0 || e.saParity > 255))) {
        return false;
    }
    this->ecLevel = ecLevel;
    this->maskPattern = maskPattern;
    if (text.empty() || text.size() > static_cast<std::size_t>(kMaxTextLength)) {
        return false;
    }
    const int n = static_cast<int>(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // chooseVersion reads the member ecLevel, which therefore has to be set by now. It leaves the
    // stream for the found version's group in the buffer.
    const int found = chooseVersion(version, bytes, n);
    if (found == 0) {
        return false;
    }
    int used = found;
    // The search begins at the first version of the requested version's group, so a request for 12
    // may find 10. Both have the same count widths, so the stream built for 10 is valid for 12 as
    // well.
    if (version != 0 && found <= version) {
        used = version;
    } else if (version != 0 && !autoExtend) {
        return false;
    }
    if (used > maxVersion) {
        return false;
    }
    // raiseLevel, makeErrorCorrection and the placement all look up this member.
    this->version = used;
    raiseLevel(dataBitCount);
    // Padding must reach the capacity of the raised level, so the member is read here and not the
    // parameter.
    completeBitStream(encoderVersionTable[used].dataCodewords[this->ecLevel]);
    makeErrorCorrection();
    setQrSize(used);
    placeModules();
    return true;
}

void SymbolEncoder::setQrSize(int qrVersion) {
    symbology = Symbology::QrCode;
    side = versionSide(qrVersion);
    width = side;
    height = side;
}

// Spends spare capacity on a higher error-correction level within the same version and stops at
// the first level too small for the bits. A stream of 130 bits does not move to a level of 16 data
// codewords, which hold 128.
void SymbolEncoder::raiseLevel(int bits) {
    while (boostLevel && ecLevel < 3 &&
           encoderVersionTable[version].dataCodewords[ecLevel + 1] * 8 >= bits) {
        ++ecLevel;
    }
}

// Predicts the length of the stream encodeSegments will write for a version group, so that the
// version is known before any bit is written. The result is -1 when a segment's count is too large
// for its indicator. The structured-append header takes 20 bits: mode 4, position 4, total 4 and
// parity 8.
int SymbolEncoder::streamBits(const StreamSegment* segments, int count, int group) const {
    const Extensions& e = extensions;
    // No wider than int: the caller keeps the segments' bytes within kMaxTextBytes.
    long long bits = e.saPosition >= 0 ? 20 : 0;
    for (int k = 0; k < count; ++k) {
        const StreamSegment& s = segments[k];
        if (s.kind == StreamSegment::Kind::Eci) {
            // Four mode bits plus a designator of one, two or three bytes. The limits must match
            // those used when the designator is written.
            bits += s.eci < 0x80 ? 12 : s.eci < 0x4000 ? 20 : 28;
        } else if (s.kind == StreamSegment::Kind::Fnc1First) {
            bits += 4;
        } else {
            const int row = countRow(s.mode);
            const int chars = s.mode >= SegmentMode::Kanji ? s.length / 2 : s.length;
            // With a 10-bit count, 1023 characters pass and 1024 do not.
            if (s.length < 0 || chars >= 1 << qrStreamLayout(group).countBits[row]) {
                return -1;
            }
            bits += segmentBitCost(s.mode, s.length, group);
        }
    }
    return static_cast<int>(bits);
}

// Encodes the segments as the caller cut them, without merging. The smallest version from
// minVersion, or 1 if that is lower, up to maxVersion is taken. An empty list is accepted and
// gives a symbol of padding. ECI and FNC1 come as segments here, while a structured-append header
// is still taken from extensions.
bool SymbolEncoder::encodeSegments(int ecLevel, int minVersion, int maskPattern,
                                   const StreamSegment* segments, int count) {
    const int lowest = std::max(minVersion, 1);
    if (ecLevel < 0 || ecLevel > 3 || lowest > kMaxVersion || maxVersion < lowest ||
        maxVersion > kMaxVersion || maskPattern < -1 || maskPattern > 7 || count < 0 ||
        (segments == nullptr && count > 0)) {
        return false;
    }
    for (int k = 0; k < count; ++k) {
        const StreamSegment& s = segments[k];
        if (s.kind == StreamSegment::Kind::Eci && (s.eci < 0 || s.eci > 999999)) {
            return false;
        }
        // The double-byte modes consume bytes in pairs, so an odd length is refused here, before
        // anything is written.
        if (s.kind == StreamSegment::Kind::Data &&
            ((s.length > 0 && s.data == nullptr) ||
             (s.mode >= SegmentMode::Kanji && s.length % 2 != 0))) {
            return false;
        }
    }
    this->ecLevel = ecLevel;
    this->maskPattern = maskPattern;
    int found = 0;
    int bits = -1;
    for (int v = lowest; v <= maxVersion && found == 0; ++v) {
        // The count indicators, and so the bits, change only between version groups.
        if (v == lowest || versionGroup(v) != versionGroup(v - 1)) {
            bits = streamBits(segments, count, versionGroup(v));
        }
        // A bits of -1 passes over the whole group, since a later group with wider count
        // indicators may still take the segments.
        if (bits >= 0 && encoderVersionTable[v].dataCodewords[ecLevel] * 8 >= bits) {
            found = v;
        }
    }
    if (found == 0) {
        return false;
    }
    version = found;
    raiseLevel(bits);
    const int group = versionGroup(found);
    // Otherwise appendHeaders would write them ahead of the segments, as bits that streamBits did
    // not count. The change outlasts the call.
    extensions.eci = -1;
    extensions.fnc1First = false;
    int at = appendHeaders(qrStreamLayout(group));
    for (int k = 0; k < count && at != -1; ++k) {
        const StreamSegment& s = segments[k];
        if (s.kind == StreamSegment::Kind::Eci) {
            const auto value = static_cast<std::uint32_t>(s.eci);
            at = appendBits(4, at, 0x7);
            if (value < 0x80) {
                at = appendBits(8, at, value);
            } else if (value < 0x4000) {
                at = appendBits(16, at, 0x8000 | value);
            } else {
                // The value follows the prefix bits 110 and is split because appendBits takes at
                // most 16 bits: 20000 (0x4E20) is written as 0xC0, then 0x4E20.
                at = appendBits(8, at, 0xC0 | value >> 16);
                at = appendBits(16, at, value & 0xFFFF);
            }
        } else if (s.kind == StreamSegment::Kind::Fnc1First) {
            at = appendBits(4, at, 0x5);
        } else {
            at = appendSegment(s.mode, s.data, s.length, qrStreamLayout(group), at);
        }
    }
    dataBitCount = at;
    if (at == -1) {
        return false;
    }
    // The parameter ecLevel may be lower than the level raiseLevel has reached, so the member
    // counts.
    completeBitStream(encoderVersionTable[found].dataCodewords[this->ecLevel]);
    makeErrorCorrection();
    setQrSize(found);
    placeModules();
    return true;
}

// Returns the lowest version, from the requested version's group upward, that holds the text at
// the current level, or 0. Each group needs a stream of its own because the count widths differ.
// On success that stream stays in dataCodewordBuf with its length in dataBitCount.
int SymbolEncoder::chooseVersion(int requestedVersion, const std::uint8_t* text, int length) {
    static constexpr std::array<int, 4> kGroupFirst = {1, 10, 27, 41};
    for (int g = versionGroup(requestedVersion); g <= 2; ++g) {
        if (!buildBitStream(text, length, g)) {
            continue;
        }
        // 73 bits need 10 codewords. No room for a terminator is demanded, since completeBitStream
        // shortens it or leaves it out.
        const int needed = (dataBitCount + 7) / 8;
        for (int v = kGroupFirst[g]; v < kGroupFirst[g + 1]; ++v) {
            if (encoderVersionTable[v].dataCodewords[ecLevel] >= needed) {
                return v;
            }
        }
    }
    return 0;
}

// Adds one segment to another and closes the gap; the mode of the segment that stays is kept. The
// callers pass from = into + 1, so the merged bytes are adjacent in the text and the index into
// remains valid.
void SymbolEncoder::joinSegment(int from, int into) {
    segmentLengths[into] += segmentLengths[from];
    const auto tail = static_cast<std::size_t>(segmentCount - from - 1);
    std::memmove(&segmentModes[from], &segmentModes[from + 1], tail * sizeof(SegmentMode));
    std::memmove(&segmentLengths[from], &segmentLengths[from + 1], tail * sizeof(std::int32_t));
    --segmentCount;
}

bool SymbolEncoder::buildBitStream(const std::uint8_t* text, int length, int group) {
    if (group < 0 || group > 2) {
        dataBitCount = -1;
        return false;
    }
    return buildBitStream(text, length, qrStreamLayout(group));
}

// Cuts the text into runs of one class, merges runs where saving a header outweighs the denser
// coding, then writes the headers and the segments. Segment lengths are byte counts that add up to
// the text's length throughout, which the emission needs to walk the text. On false dataBitCount
// is -1.
bool SymbolEncoder::buildBitStream(const std::uint8_t* text, int length,
                                   const StreamLayout& layout) {
    const Extensions& e = extensions;
    // A symbology without a header's indicator cannot take it.
    const bool lacksHeader = (e.eci >= 0 && layout.eciValue < 0) ||
                             (e.saPosition >= 0 && layout.structuredAppendValue < 0) ||
                             (e.fnc1First && layout.fnc1FirstValue < 0) ||
                             (e.hanzi && !layout.extensions);
    if (length <= 0 || length > kMaxTextLength || lacksHeader) {
        dataBitCount = -1;
        return false;
    }
    // Classification: a new segment wherever the class changes.
    std::fill_n(segmentLengths.begin(), length, 0);
    if (extensions.kanji || extensions.hanzi || extensions.fnc1First) {
        classifyDoubleBytes(text, length);
    } else {
        int n = 0;
        SegmentMode current = kByteClasses[text[0]];
        segmentModes[0] = current;
        for (int k = 0; k < length; ++k) {
            SegmentMode mode = kByteClasses[text[k]];
            if (mode != current) {
                ++n;
                segmentModes[n] = mode;
                current = mode;
            }
            ++segmentLengths[n];
        }
        segmentCount = n + 1;
    }

    auto& M = segmentModes;
    auto& L = segmentLengths;
    auto cost = [&layout](SegmentMode mode, int len) { return segmentBitCost(mode, len, layout); };
    constexpr SegmentMode kNum = SegmentMode::Numeric;
    constexpr SegmentMode kAlnum = SegmentMode::Alphanumeric;
    constexpr SegmentMode kByte = SegmentMode::Byte;

    // Pass 1: neighbouring numeric and alphanumeric segments.
    for (int i = 0; i < segmentCount - 1;) {
        const bool pair =
            (M[i] == kNum && M[i + 1] == kAlnum) || (M[i] == kAlnum && M[i + 1] == kNum);
        if (!pair) {
            ++i;
            continue;
        }
        // a is the pair as one alphanumeric segment, c + b the pair as it stands. With 4 mode bits
        // and counts of 10 and 9 bits, 12 followed by ABC costs 21 + 30 = 51 bits apart and 41
        // joined. On equal cost the cut stays.
        const int a = cost(kAlnum, L[i] + L[i + 1]);
        const int b = cost(M[i + 1], L[i + 1]);
        const int c = cost(M[i], L[i]);
        if (c + b <= a) {
            ++i;
            continue;
        }
        int left = 0;
        // The first segment might do better inside an 8-bit neighbour on its left. x is the cost
        // of that with the second segment left alone, and it is compared with the alphanumeric
        // join beside the unchanged neighbour. left stays 0 when there is no such neighbour or the
        // move costs more.
        if (i >= 1 && M[i - 1] == kByte) {
            int x = cost(kByte, L[i - 1] + L[i]) + b;
            if (x <= cost(kByte, L[i - 1]) + a) {
                left = x;
            }
        }
        int right = 0;
        // The mirror case: the second segment goes into an 8-bit neighbour on its right and the
        // first is left alone.
        if (i <= segmentCount - 3 && M[i + 2] == kByte) {
            int y = cost(kByte, L[i + 1] + L[i + 2]) + c;
            if (y <= cost(kByte, L[i + 2]) + a) {
                right = y;
            }
        }
        // i does not advance in any of these branches, so the new neighbours are compared at the
        // same place. Every branch removes at least one segment, which ends the loop.
        if (left != 0 && (right == 0 || left < right)) {
            joinSegment(i, i - 1);
        } else if (right != 0) {
            // joinSegment keeps the mode of the segment that stays, so the mode has to be changed
            // here.
            M[i + 1] = kByte;
            joinSegment(i + 2, i + 1);
        } else {
            // An alphanumeric neighbour on the right is taken in first, while it is still at i +
            // 2. The one on the left comes last, because that join removes index i.
            if (i <= segmentCount - 3 && M[i + 2] == kAlnum) {
                joinSegment(i + 2, i + 1);
            }
            M[i] = kAlnum;
            joinSegment(i + 1, i);
            if (i >= 1 && M[i - 1] == kAlnum) {
                joinSegment(i, i - 1);
            }
        }
    }

    // Pass 2: folding into 8-bit segments, where the symbol has them.
    const int byteHeader = layout.modeBits + layout.countBits[kCountRowByte];
    for (int i = 0; i < segmentCount - 1 && layout.hasMode(kCountRowByte);) {
        const int s = cost(M[i], L[i]) + cost(M[i + 1], L[i + 1]);
        int t = cost(kByte, L[i] + L[i + 1]);
        // The fold would also merge with an 8-bit neighbour on either side and save its header.
        // With an 8-bit header of 12 bits and a numeric one of 14, ab1cd starts with s = 28 + 18 =
        // 46 against t = 36 - 12 = 24, and becomes one segment of 52 bits where three took 74.
        if (i >= 1 && M[i - 1] == kByte) {
            t -= byteHeader;
        }
        if (i <= segmentCount - 3 && M[i + 2] == kByte) {
            t -= byteHeader;
        }
        if (s <= t) {
            ++i;
            continue;
        }
        if (i >= 1 && M[i - 1] == kByte) {
            joinSegment(i, i - 1);
            // i follows the merged segment, so that i + 1 and i + 2 still mean the same segments
            // as before the join.
            --i;
        }
        if (i <= segmentCount - 3 && M[i + 2] == kByte) {
            joinSegment(i + 2, i + 1);
        }
        M[i] = kByte;
        joinSegment(i + 1, i);
        // One step back, because the grown 8-bit segment may now make it worth folding what lies
        // to its left.
        if (i >= 1) {
            --i;
        }
    }

    // Emission.
    dataBitCount = 0;
    dataBitCount = appendHeaders(layout);
    const std::uint8_t* p = text;
    for (int k = 0; k < segmentCount && dataBitCount != -1; ++k) {
        dataBitCount = appendSegment(M[k], p, L[k], layout, dataBitCount);
        // Lengths are in bytes for every mode, so p lands on the next segment's first byte.
        p += L[k];
    }
    return dataBitCount != -1;
}

// Writes one segment at bit position at and returns the position behind it, or -1 when the layout
// lacks the mode, the count is too large or the buffer is full. The local dataBitCount hides the
// member, so the caller must store the result.
int SymbolEncoder::appendSegment(SegmentMode mode, const std::uint8_t* p, int len,
                                 const StreamLayout& layout, int at) {
    int dataBitCount = at;
    const int row = countRow(mode);
    const bool doubleByte = mode >= SegmentMode::Kanji;
    const int count = doubleByte ? len / 2 : len;
    const bool hanzi = mode == SegmentMode::Hanzi;
    // A count its indicator cannot hold would make another text of the stream.
    if (!layout.hasMode(row) || (hanzi && !layout.extensions) ||
        count >= 1 << layout.countBits[row]) {
        return -1;
    }
    if (hanzi) {
        // Indicator and subset have a fixed width of four bits each and do not come from the
        // layout's mode values.
        dataBitCount = appendBits(4, dataBitCount, kHanziIndicator);
        dataBitCount = appendBits(4, dataBitCount, kHanziSubsetGb2312);
    } else if (layout.modeBits > 0) {
        dataBitCount = appendBits(layout.modeBits, dataBitCount,
                                  static_cast<std::uint32_t>(layout.modeValues[row]));
    }
    dataBitCount =
        appendBits(layout.countBits[row], dataBitCount, static_cast<std::uint32_t>(count));
    const std::uint8_t* end = p + len;
    switch (mode) {
        case SegmentMode::Numeric:
            // Three digits fit 10 bits (999 is below 1024), two fit 7 and one fits 4. Once an
            // append fails, the position -1 makes any later append fail too, so the failure
            // reaches the caller.
            for (; end - p >= 3 && dataBitCount != -1; p += 3) {
                dataBitCount = appendBits(10, dataBitCount,
                                          (p[0] - '0') * 100u + (p[1] - '0') * 10u + (p[2] - '0'));
            }
            if (end - p == 2) {
                dataBitCount = appendBits(7, dataBitCount, (p[0] - '0') * 10u + (p[1] - '0'));
            } else if (end - p == 1) {
                dataBitCount = appendBits(4, dataBitCount, p[0] - '0');
            }
            break;
        case SegmentMode::Alphanumeric:
            for (; end - p >= 2 && dataBitCount != -1; p += 2) {
                // AB gives 45 * 10 + 11 = 461. The highest pair, 45 * 44 + 44 = 2024, still fits
                // 11 bits.
                dataBitCount = appendBits(
                    11, dataBitCount, 45u * kAlphanumericValues[p[0]] + kAlphanumericValues[p[1]]);
            }
            if (end - p == 1) {
                dataBitCount = appendBits(6, dataBitCount, kAlphanumericValues[p[0]]);
            }
            break;
        case SegmentMode::Kanji:
            for (; p < end && dataBitCount != -1; p += 2) {
                std::uint32_t code = static_cast<std::uint32_t>(p[0]) << 8 | p[1];
                // The two offsets close the gap between the lead bytes up to 0x9F and those from
                // 0xE0. 0x889F less 0x8140 is 0x075F, which gives 7 * 192 + 95 = 1439.
                code -= code < 0xE040 ? 0x8140 : 0xC140;
                dataBitCount = appendBits(13, dataBitCount, (code >> 8) * 0xC0 + (code & 0xFF));
            }
            break;
        case SegmentMode::Hanzi:
            for (; p < end && dataBitCount != -1; p += 2) {
                // Rows 0xAB to 0xAF of GB 2312 are empty and take no values.
                const std::uint32_t row = p[0] - (p[0] < 0xB0 ? 0xA1u : 0xA6u);
                // Lead byte 0xAA gives row 9 and 0xB0 gives row 10, so the numbering has no gap.
                // The character 0xB0A1 becomes 10 * 96 + 0 = 960.
                dataBitCount = appendBits(13, dataBitCount, row * 96 + (p[1] - 0xA1u));
            }
            break;
        default:
            for (; p < end && dataBitCount != -1; ++p) {
                dataBitCount = appendBits(8, dataBitCount, *p);
            }
            break;
    }
    return dataBitCount;
}

// The classification for texts with Kanji, Hanzi or FNC1. It fills segmentModes and segmentLengths
// with runs like the simple loop in buildBitStream, and needs the lengths cleared beforehand
// because add only increases them.
void SymbolEncoder::classifyDoubleBytes(const std::uint8_t* text, int length) {
    const Extensions& e = extensions;
    int n = -1;
    auto add = [&](SegmentMode mode, int bytes) {
        if (n < 0 || segmentModes[n] != mode) {
            ++n;
            segmentModes[n] = mode;
        }
        segmentLengths[n] += bytes;
    };
    for (int k = 0; k < length;) {
        // A double-byte text is walked character by character, so that a trail byte is never
        // taken for a character of its own.
        int bytes = 1;
        SegmentMode mode = kByteClasses[text[k]];
        if (e.kanji || e.hanzi) {
            bytes = doubleByteLength(text, k, length, e.kanji);
        }
        if (bytes == 2) {
            const bool fits =
                e.kanji ? kanjiPair(text[k], text[k + 1]) : hanziPair(text[k], text[k + 1]);
            // A double-byte character outside the mode's range goes to an 8-bit segment as a
            // whole, both bytes together.
            mode = fits ? (e.kanji ? SegmentMode::Kanji : SegmentMode::Hanzi) : SegmentMode::Byte;
        } else if (e.fnc1First && text[k] == '%') {
            // After FNC1 a percent sign in alphanumeric mode has a special meaning, so a literal
            // one is kept in 8-bit mode. The merging passes do not turn 8-bit segments into
            // another mode, so it stays there.
            mode = SegmentMode::Byte;
        }
        add(mode, bytes);
        k += bytes;
    }
    segmentCount = n + 1;
}

// Writes the headers that extensions asks for and returns the position behind them, 0 when there
// are none. Structured append has to open the stream. A layout without one of the indicators has
// already been refused by buildBitStream.
int SymbolEncoder::appendHeaders(const StreamLayout& layout) {
    const Extensions& e = extensions;
    const int bits = layout.modeBits;
    int at = 0;
    if (e.saPosition >= 0) {
        at = appendBits(bits, at, static_cast<std::uint32_t>(layout.structuredAppendValue));
        at = appendBits(4, at, static_cast<std::uint32_t>(e.saPosition));
        // Stored less one, so that a set of 16 fits four bits.
        at = appendBits(4, at, static_cast<std::uint32_t>(e.saTotal - 1));
        at = appendBits(8, at, static_cast<std::uint32_t>(e.saParity));
    }
    if (e.eci >= 0) {
        const auto v = static_cast<std::uint32_t>(e.eci);
        at = appendBits(bits, at, static_cast<std::uint32_t>(layout.eciValue));
        if (v < 0x80) {
            at = appendBits(8, at, v);
        } else if (v < 0x4000) {
            // The top bits 10 mark the two-byte form: 900 (0x384) is written as 0x8384.
            at = appendBits(16, at, 0x8000 | v);
        } else {
            at = appendBits(8, at, 0xC0 | v >> 16);
            at = appendBits(16, at, v & 0xFFFF);
        }
    }
    if (e.fnc1First) {
        at = appendBits(bits, at, static_cast<std::uint32_t>(layout.fnc1FirstValue));
    }
    return at;
}

// Writes the low count bits of value, highest first, at a bit position and returns the next
// position. A position of -1 gives -1 again, so a chain of appends needs only one test at its end.
int SymbolEncoder::appendBits(int count, int position, std::uint32_t value) {
    if (position < 0 || count < 0 || count > 16 || position + count > kMaxDataBits) {
        return -1;
    }
    if (count == 0) {
        return position;
    }
    // The bits left-aligned in three bytes from the position's byte (7 + 16 bits at most).
    // A byte is assigned when the stream enters it, so the buffer is never cleared first.
    const int used = position & 7;
    const int end = used + count;
    // At position 13 with 10 bits, used is 5 and end is 15: the value moves up by 9, so three bits
    // complete byte 1 and seven open byte 2.
    const std::uint32_t bits = (value & ((1u << count) - 1u)) << (24 - end);
    std::uint8_t* p = &dataCodewordBuf[static_cast<std::size_t>(position >> 3)];
    const auto first = static_cast<std::uint8_t>(bits >> 16);
    // Only a byte already begun is ORed into. Bytes entered anew are assigned whole, which leaves
    // zeros behind the stream's end for the next append to fill.
    p[0] = used == 0 ? first : static_cast<std::uint8_t>(p[0] | first);
    if (end > 8) {
        p[1] = static_cast<std::uint8_t>(bits >> 8);
    }
    if (end > 16) {
        p[2] = static_cast<std::uint8_t>(bits);
    }
    return position + count;
}

// Ends the stream with up to terminatorBits zeros, fewer if the capacity is nearly reached, and
// fills the remaining codewords with two alternating pad values. The stream must already fit into
// dataCodewords.
void SymbolEncoder::completeBitStream(int dataCodewords, int terminatorBits) {
    const int r = 8 * dataCodewords - dataBitCount;
    if (r > terminatorBits) {
        dataBitCount = appendBits(terminatorBits, dataBitCount, 0);
    } else if (r > 0) {
        dataBitCount = appendBits(r, dataBitCount, 0);
    }
    std::uint8_t pad = 0xEC;
    // Padding starts at the next whole byte, and the rest of the byte in progress is already zero.
    // With 9 codewords and 41 bits, a terminator of 4 gives 45, and the pads go to bytes 6, 7 and
    // 8.
    for (int k = (dataBitCount + 7) / 8; k < dataCodewords; ++k) {
        dataCodewordBuf[k] = pad;
        pad = pad == 0xEC ? 0x11 : 0xEC;
    }
}

// Divides each block in turn and writes the codewords interleaved: the first of every block, then
// the second of every block, and so on. Blocks of the second group are taken to hold one data
// codeword more than those of the first, with equally many error-correction codewords;
// second.dataPerBlock is not read.
void interleaveBlocks(const std::uint8_t* data, const RsBlockInfo& first, const RsBlockInfo& second,
                      const std::uint8_t* generator, std::uint8_t* out, std::uint8_t* work) {
    const int n1 = first.blockCount;
    const int n2 = second.blockCount;
    const int d1 = first.dataPerBlock;
    const int e = first.totalPerBlock - d1;
    const int blocks = n1 + n2;
    // Two blocks of 3 data codewords and one of 4 give dataTotal = 10. Positions 0 to 8 go to the
    // three blocks by turns, position 9 takes the long block's fourth codeword, and error
    // correction starts at 10.
    const int dataTotal = n1 * d1 + n2 * (d1 + 1);
    if (generator == nullptr && e > 0 && e < kGeneratorCount) {
        generator = generatorExponents[e];
    }
    int start = 0;
    for (int b = 0; b < blocks; ++b) {
        const int length = b < n1 ? d1 : d1 + 1;
        const std::uint8_t* block = data + start;
        for (int k = 0; k < d1; ++k) {
            out[k * blocks + b] = block[k];
        }
        if (b >= n1) {
            out[d1 * blocks + (b - n1)] = block[d1];
        }
        // The division works in place and needs zeros behind the data. work must have room for the
        // longest block with its e codewords.
        std::memset(work, 0, static_cast<std::size_t>(length + e));
        std::memcpy(work, block, static_cast<std::size_t>(length));
        rsRemainder(length, e, generator, work);
        for (int k = 0; k < e; ++k) {
            out[dataTotal + k * blocks + b] = work[k];
        }
        start += length;
    }
}

void SymbolEncoder::makeErrorCorrection() {
    const VersionRecord& record = encoderVersionTable[version];
    totalCodewordCount = record.totalCodewords;
    std::fill_n(finalCodewords.begin(), totalCodewordCount, 0);
    interleaveBlocks(dataCodewordBuf.data(), record.blocks1[ecLevel], record.blocks2[ecLevel],
                     nullptr, finalCodewords.data(), rsWork.data());
}

// Function patterns come first, because their flag tells the later steps which modules to leave
// alone. The masks are scored on unmasked data, so the choice is made before applyMask. On return
// maskPattern holds the pattern used, even if it was -1.
void SymbolEncoder::placeModules() {
    modules.fill(0);
    placeFunctionPatterns();
    placeCodewords();
    if (maskPattern == -1) {
        std::array<int, 8> scores{};
        scoreMasks(scores);
        maskPattern = 0;
        for (int p = 1; p < 8; ++p) {
            // The strict comparison gives a tie to the lower pattern number.
            if (scores[p] < scores[maskPattern]) {
                maskPattern = p;
            }
        }
    }
    applyMask(maskPattern);
    placeFormatInformation(maskPattern);
    for (int x = 0; x < side; ++x) {
        std::uint8_t* column = &modules[moduleIndex(x, 0)];
        for (int y = 0; y < side; ++y) {
            // The flags end here: from now on a module is only 1 or 0 and can no longer be told
            // apart as function or data.
            column[y] = (column[y] & DarkTest) != 0 ? 1 : 0;
        }
    }
}

// Draws everything that takes no data and reserves the format information's place. The order
// matters where patterns meet: finders before alignment patterns, and alignment patterns before
// timing.
void SymbolEncoder::placeFunctionPatterns() {
    placeFinderPattern(0, 0);
    placeFinderPattern(side - 7, 0);
    placeFinderPattern(0, side - 7);

    auto light = [this](int x, int y) { modules[moduleIndex(x, y)] = FunctionModule; };
    // The light border of each finder, along its two inner sides.
    for (int k = 0; k < 8; ++k) {
        light(7, k);
        light(k, 7);
        light(side - 8, k);
        light(side - 1 - k, 7);
        light(7, side - 1 - k);
        light(k, side - 8);
    }
    // Reserved as light function modules, so that placeCodewords passes them by until the format
    // bits are known. The strips cover (8, 6) and (6, 8) too, which the timing loop below makes
    // dark again.
    for (int k = 0; k <= 8; ++k) {
        light(8, k);
        light(k, 8);
    }
    for (int k = 0; k < 8; ++k) {
        light(8, side - 1 - k);
        light(side - 1 - k, 8);
    }

    placeVersionInformation();

    const VersionRecord& record = encoderVersionTable[version];
    const int count = record.alignmentCount;
    for (int j = 0; j < count; ++j) {
        const int pj = record.alignmentPositions[j];
        // Centres on row 6 and column 6 lie on the timing patterns, so they must be placed before
        // those are drawn; otherwise the test in placeAlignmentPattern would drop them. The timing
        // modules drawn over them later agree, since centres have even coordinates.
        placeAlignmentPattern(pj, 6);
        placeAlignmentPattern(6, pj);
        for (int k = 0; k < count; ++k) {
            placeAlignmentPattern(pj, record.alignmentPositions[k]);
        }
    }

    for (int i = 8; i <= side - 9; ++i) {
        const std::uint8_t value = (i % 2 == 0) ? (FunctionModule | FunctionDark) : FunctionModule;
        modules[moduleIndex(i, 6)] = value;
        modules[moduleIndex(6, i)] = value;
    }
}

void SymbolEncoder::placeFinderPattern(int x0, int y0) {
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            const bool dark = (kFinderRows[r] >> (6 - c)) & 1;
            modules[moduleIndex(x0 + c, y0 + r)] =
                dark ? (FunctionModule | FunctionDark) : FunctionModule;
        }
    }
}

void SymbolEncoder::placeAlignmentPattern(int cx, int cy) {
    // An occupied centre means that the place belongs to a finder or that this pattern has been
    // drawn already, as the caller's loops name some centres more than once.
    if (modules[moduleIndex(cx, cy)] & FunctionModule) {
        return;
    }
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            const bool dark = (kAlignmentRows[r] >> (4 - c)) & 1;
            modules[moduleIndex(cx - 2 + c, cy - 2 + r)] =
                dark ? (FunctionModule | FunctionDark) : FunctionModule;
        }
    }
}

void SymbolEncoder::placeVersionInformation() {
    if (version < 7) {
        return;
    }
    // The version moves up twelve places, and its set bits from 17 down to 12 are cancelled by the
    // shifted generator. For version 7 the first one is bit 14, at s = 3, with the generator
    // shifted by 2. The twelve bits left over follow the version in code.
    std::uint32_t v = static_cast<std::uint32_t>(version) << 12;
    for (int s = 0; s <= 5; ++s) {
        if (v & (1u << (17 - s))) {
            v ^= kVersionGenerator << (5 - s);
        }
    }
    const std::uint32_t code = (static_cast<std::uint32_t>(version) << 12) | v;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Bit 3 * i + j goes into both blocks, which mirror each other across the diagonal.
            // Bit 7 (i = 2, j = 1) lies at (2, side - 10) and (side - 10, 2).
            const bool dark = (code >> (3 * i + j)) & 1;
            const std::uint8_t value = dark ? (FunctionModule | FunctionDark) : FunctionModule;
            modules[moduleIndex(i, side - 11 + j)] = value;
            modules[moduleIndex(side - 11 + j, i)] = value;
        }
    }
}

// Fills the free modules with the codewords, highest bit first, in two-module columns from the
// right, alternately up and down and with the right module first.
void SymbolEncoder::placeCodewords() {
    const int totalBits = totalCodewordCount * 8;
    int bit = 0;
    bool upward = true;
    for (int right = side - 1; right >= 1; right -= 2) {
        // Column 6 is the vertical timing pattern and belongs to no pair. With side 21 the pairs
        // start at 20, 18 and so on to 8, then at 5, 3 and 1.
        if (right == 6) {
            right = 5;
        }
        for (int step = 0; step < side; ++step) {
            const int y = upward ? side - 1 - step : step;
            for (int x = right; x >= right - 1; --x) {
                std::uint8_t& module = modules[moduleIndex(x, y)];
                // Modules left over after the last codeword stay 0. They carry no function flag,
                // so the mask still applies to them.
                if ((module & FunctionModule) || bit >= totalBits) {
                    continue;
                }
                if ((finalCodewords[bit >> 3] >> (7 - (bit & 7))) & 1) {
                    module = DataBit;
                }
                ++bit;
            }
        }
        upward = !upward;
    }
}

void SymbolEncoder::applyMask(int pattern) {
    const auto& period = kMaskPeriods[pattern];
    for (int x = 0; x < side; ++x) {
        std::uint8_t* column = &modules[moduleIndex(x, 0)];
        const int j = x % kMaskColumnPeriod;
        for (int y = 0; y < side; ++y) {
            const std::uint8_t m = column[y];
            if (m & FunctionModule) {
                continue;
            }
            // The shift brings DataBit down to bit 0, where the table's 0 or 1 is XORed in, so
            // DataBit has to be 2 and MaskedBit 1. DataBit itself is kept, so another pattern
            // could be applied afterwards without undoing this one.
            const std::uint8_t masked = ((m & DataBit) >> 1) ^ period[y % kMaskRowPeriod][j];
            column[y] = static_cast<std::uint8_t>((m & ~MaskedBit) | masked);
        }
    }
}

void SymbolEncoder::placeFormatInformation(int pattern) {
    const std::uint32_t code = formatCode(ecLevel, pattern);
    for (int k = 0; k < kFormatBits; ++k) {
        const std::uint8_t value =
            ((code >> k) & 1) ? (FunctionModule | FunctionDark) : FunctionModule;
        for (int copy = 0; copy < 2; ++copy) {
            const ModulePosition at = formatPosition(side, k, copy);
            modules[moduleIndex(at.x, at.y)] = value;
        }
    }
    // This module is dark whatever the format code is. placeFunctionPatterns reserved it as light
    // together with the strip beside it.
    modules[moduleIndex(8, side - 8)] = FunctionModule | FunctionDark;
}

// Scores the modules as they stand, which gives a mask's true penalty only after applyMask and
// placeFormatInformation have run for it.
int SymbolEncoder::penaltyScore() const {
    PackedSymbol packed;
    packSymbol(modules, side, DarkTest, packed);
    return maskPenalty(packed);
}

void SymbolEncoder::scoreMasks(std::array<int, 8>& scores) const {
    // The unmasked symbol with light format bits, and where its data modules are; each
    // candidate is the base with the pattern XORed into the data modules and its own format
    // bits set, the state applyMask and placeFormatInformation would leave.
    PackedSymbol base;
    PackedSymbol data;
    packSymbol(modules, side, FunctionDark | DataBit, base);
    packSymbol(modules, side, FunctionModule, data);
    // Inverting the function modules would also set the bits before and behind the line. Limiting
    // them to the symbol's own positions keeps the mask from darkening the outside.
    PackedLine inside{};
    for (int k = 0; k < side; ++k) {
        setPackedBit(inside, k);
    }
    for (int i = 0; i < side; ++i) {
        for (int w = 0; w < kPackedLineWords; ++w) {
            data.columns[i][w] = ~data.columns[i][w] & inside[w];
            data.rows[i][w] = ~data.rows[i][w] & inside[w];
        }
    }
    for (int k = 0; k < kFormatBits; ++k) {
        for (int copy = 0; copy < 2; ++copy) {
            const ModulePosition at = formatPosition(side, k, copy);
            // Each module is held twice, by column and by row, so every change must be made in
            // both or the rules would score two different symbols.
            clearPackedBit(base.columns[at.x], at.y);
            clearPackedBit(base.rows[at.y], at.x);
        }
    }
    // The fixed dark module is not drawn until placeFormatInformation runs, so it is added here
    // for all candidates.
    setPackedBit(base.columns[8], side - 8);
    setPackedBit(base.rows[side - 8], 8);

    PackedSymbol candidate;
    candidate.side = side;
    for (int p = 0; p < 8; ++p) {
        // Every word of the symbol's lines is assigned anew, so the previous candidate's format
        // bits do not linger.
        for (int i = 0; i < side; ++i) {
            const PackedLine& columnMask = kPackedMasks.columns[p][i % kMaskColumnPeriod];
            const PackedLine& rowMask = kPackedMasks.rows[p][i % kMaskRowPeriod];
            for (int w = 0; w < kPackedLineWords; ++w) {
                candidate.columns[i][w] = base.columns[i][w] ^ (data.columns[i][w] & columnMask[w]);
                candidate.rows[i][w] = base.rows[i][w] ^ (data.rows[i][w] & rowMask[w]);
            }
        }
        const std::uint32_t code = formatCode(ecLevel, p);
        for (int k = 0; k < kFormatBits; ++k) {
            // Only dark bits need setting, because the base has the format modules light and the
            // mask does not reach them.
            if ((code >> k) & 1) {
                for (int copy = 0; copy < 2; ++copy) {
                    const ModulePosition at = formatPosition(side, k, copy);
                    setPackedBit(candidate.columns[at.x], at.y);
                    setPackedBit(candidate.rows[at.y], at.x);
                }
            }
        }
        scores[p] = maskPenalty(candidate);
    }
}

}  // namespace glyphor
