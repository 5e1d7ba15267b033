/*
 * Turns a sampled QR Code module matrix into the bytes it stores and what its segments say of
 * them. decode runs three stages: readCodewords copies, unmasks and walks the modules into
 * rawCodewords, correctErrors undoes the block interleaving and leaves correctedData, and
 * decodeContent parses that bit stream into text and charset runs. The stages pass their results
 * through members of ContentDecoder, so each step needs those before it to have run on the same
 * symbol. Failures leave as DecodeError, with the stage that found them.
 */
#include "content/content_decoder.h"

#include <algorithm>

#include "content/rs_decode.h"
#include "symbology/decode_error.h"
#include "symbology/decode_messages.h"
#include "symbology/decoder_tables.h"
#include "symbology/mask_pattern.h"
#include "symbology/symbol_information.h"
#include "text/eci_charsets.h"

namespace glyphor {
namespace {

// The index is the character's value, 0 to 44: 'A' is 10 and ':' is 44. The 46th element is the
// terminating zero.
constexpr char kAlphanumeric[46] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

// The switch in decodeContent works on these values; layouts without extensions have their own
// indicators translated into them first.
constexpr int kModeNumeric = 1;
constexpr int kModeAlphanumeric = 2;
constexpr int kModeByte = 4;
constexpr int kModeHanzi = 13;
constexpr int kModeKanji = 8;
constexpr int kModeEci = 7;
constexpr int kModeStructuredAppend = 3;
constexpr int kModeFnc1First = 5;
constexpr int kModeFnc1Second = 9;
constexpr char kGroupSeparator = 0x1D;
constexpr int kHanziSubsetGb2312 = 1;

// The level indicator of the format information, 01 L, 00 M, 11 Q, 10 H, as an EcLevel.
constexpr int kLevelFromIndicator[4] = {1, 0, 3, 2};
// Proves the table the inverse of formatLevelIndicator at compile time, so the two cannot drift
// apart unnoticed.
static_assert(formatLevelIndicator[kLevelFromIndicator[0]] == 0 &&
              formatLevelIndicator[kLevelFromIndicator[1]] == 1 &&
              formatLevelIndicator[kLevelFromIndicator[2]] == 2 &&
              formatLevelIndicator[kLevelFromIndicator[3]] == 3);

// Inverts every module (x, y) where pattern P holds at row y, column x.
template <int P>
void invertMasked(ModuleMatrix& modules, int side) {
    for (int x = 0; x < side; ++x) {
        std::uint8_t* column = modules.data() + moduleIndex(x, 0);
        for (int y = 0; y < side; ++y) {
            column[y] ^= maskCondition(P, y, x) ? 1 : 0;
        }
    }
}

}  // namespace

// The block shape is derived from the version's totals: 134 codewords with 62 of data in 4 blocks
// give 72 / 4 = 18 for error correction per block, a short length of 33, and 134 % 4 = 2 long
// blocks after 2 short ones.
BlockLayout blockLayout(int version, int ecLevel) {
    const VersionRecord& record = decoderVersionTable[version];
    BlockLayout layout;
    layout.totalCount = record.totalCodewords;
    layout.dataCount = record.dataCodewords[ecLevel];
    layout.blockCount = record.blocks1[ecLevel].blockCount + record.blocks2[ecLevel].blockCount;
    layout.ecPerBlock = (layout.totalCount - layout.dataCount) / layout.blockCount;
    layout.shortLength = layout.totalCount / layout.blockCount;
    layout.longCount = layout.totalCount % layout.blockCount;
    layout.shortCount = layout.blockCount - layout.longCount;
    return layout;
}

void ContentDecoder::decode(int version_, const ModuleMatrix& matrix, int side_, int format) {
    readCodewords(version_, matrix, side_, format);
    correctErrors();
    decodeContent();
}

void ContentDecoder::readCodewords(int version_, const ModuleMatrix& matrix, int side_,
                                   int format) {
    takeOver(version_, matrix, side_);
    // Anything outside 0 to 31, the default -1 included, means the format is read from the
    // modules. That must happen before unmasking, which inverts format modules along with the
    // rest.
    const int f = format >= 0 && format < 32 ? format : readFormatInformation();
    // A format of 13, binary 01101, splits into indicator 1, so level 0 (L), and mask 5.
    ecLevel = kLevelFromIndicator[f >> 3];
    maskPattern = f & 7;
    // Unmasking comes before marking: an inversion would turn FunctionMark 0x6F into 0x6E, and
    // extraction would then take function modules for data.
    unmaskModules();
    markFunctionPatterns();
    extractCodewords();
}

void ContentDecoder::takeOver(int version_, const ModuleMatrix& matrix, int side_) {
    // Every later step indexes the version table, so nothing else may come through.
    if (version_ < 1 || version_ > 40 || side_ != versionSide(version_)) {
        throw DecodeError(ReadStage::Version, kDecoderVersionMessage);
    }
    symbology = Symbology::QrCode;
    layout = qrStreamLayout(versionGroup(version_));
    version = version_;
    side = side_;
    modules.fill(0);
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            // Later steps XOR these values and shift them into codewords, which works for 0 and 1
            // only.
            modules[moduleIndex(x, y)] = matrix[moduleIndex(x, y)] != 0 ? 1 : 0;
        }
    }
}

int ContentDecoder::readFormatInformation() {
    // The first copy when it is within three bits of a code, else the second.
    int f = readFormatCopy(modules, side, 0).format;
    if (f < 0) {
        f = readFormatCopy(modules, side, 1).format;
    }
    if (f < 0) {
        throw DecodeError(ReadStage::Format, kFormatInfoMessage);
    }
    return f;
}

void ContentDecoder::unmaskModules() {
    // One loop per pattern, so that the condition is not chosen again for every module.
    static constexpr void (*invert[8])(ModuleMatrix&, int) = {
        invertMasked<0>, invertMasked<1>, invertMasked<2>, invertMasked<3>,
        invertMasked<4>, invertMasked<5>, invertMasked<6>, invertMasked<7>};
    invert[maskPattern & 7](modules, side);
}

// Both corners are included. Squares may overlap, since marking a module twice changes nothing.
void ContentDecoder::markSquare(int x0, int y0, int x1, int y1) {
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            modules[moduleIndex(x, y)] = FunctionMark;
        }
    }
}

void ContentDecoder::markFunctionPatterns() {
    int n = side;
    markSquare(0, 0, 7, 7);
    markSquare(n - 8, 0, n - 1, 7);
    markSquare(0, n - 8, 7, n - 1);
    markSquare(0, 6, n - 1, 6);
    markSquare(6, 0, 6, n - 1);
    if (version >= 2) {
        const VersionRecord& record = decoderVersionTable[version];
        int a = record.alignmentCount;
        const auto& p = record.alignmentPositions;
        // Patterns centred on row or column 6 are marked apart from the grid of the other centres.
        // The last centre is left out here, because there such a pattern would fall on a finder
        // corner. With centres 22 and 38, this loop marks (6, 22) and (22, 6), the next one the
        // four pairs.
        for (int i = 0; i < a - 1; ++i) {
            markSquare(4, p[i] - 2, 8, p[i] + 2);
            markSquare(p[i] - 2, 4, p[i] + 2, 8);
        }
        for (int i = 0; i < a; ++i) {
            for (int j = 0; j < a; ++j) {
                markSquare(p[i] - 2, p[j] - 2, p[i] + 2, p[j] + 2);
            }
        }
    }
    // The four strips cover both copies of the format information and the dark module at (8, side
    // - 8).
    markSquare(0, 8, 8, 8);
    markSquare(8, 0, 8, 8);
    markSquare(n - 8, 8, n - 1, 8);
    markSquare(8, n - 8, 8, n - 1);
    if (version >= 7) {
        // From version 7 on, two 3 by 6 areas beside the finders hold the version information.
        markSquare(n - 11, 0, n - 9, 5);
        markSquare(0, n - 11, 5, n - 9);
    }
}

void ContentDecoder::extractCodewords() {
    totalCount = decoderVersionTable[version].totalCodewords;
    // Bits are ORed in below, so the codewords must start at zero.
    std::fill(rawCodewords.begin(), rawCodewords.begin() + totalCount, 0);
    const int bitCount = 8 * totalCount;
    int bit = 0;
    int x = side - 1;
    int y = side - 1;
    bool upward = true;
    // Two-column strips from the right, right module before left in every row.
    while (x >= 0 && bit < bitCount) {
        for (int column = 0; column < 2 && bit < bitCount; ++column) {
            std::uint8_t value = modules[moduleIndex(x - column, y)];
            if (value != FunctionMark) {
                // The first module read becomes the top bit of its codeword. Modules left over
                // after bitCount bits belong to no codeword.
                rawCodewords[bit >> 3] |= static_cast<std::uint8_t>(value << (7 - (bit & 7)));
                ++bit;
            }
        }
        y += upward ? -1 : 1;
        if (y < 0 || y >= side) {
            y = upward ? 0 : side - 1;
            upward = !upward;
            x -= 2;
            // Column 6 holds the timing pattern and belongs to no strip: after columns 8 and 7
            // come 5 and 4, which keeps the remaining pairs aligned.
            if (x == 6) {
                x = 5;
            }
        }
    }
}

// Undoes the interleaving, in which the blocks' first codewords come one after another, then their
// second ones, with data before error correction.
std::vector<std::vector<std::uint8_t>> ContentDecoder::splitBlocks() const {
    BlockLayout layout = blockLayout(version, ecLevel);
    const int g = layout.blockCount;
    const int c = layout.shortLength - layout.ecPerBlock;
    std::vector<std::vector<std::uint8_t>> blocks(g);
    for (int b = 0; b < g; ++b) {
        int length = layout.length(b);
        blocks[b].resize(length);
        for (int k = 0; k < length; ++k) {
            // Past the data part the short blocks have no codeword in the long blocks' column.
            int index = k * g + b;
            if (k >= c && layout.longCount != 0) {
                // With 2 short and 2 long blocks and 15 data codewords in a short one, k = 15 puts
                // long block 2 at 60 + 2 - 2 = 60, its extra data codeword, and short block 0 at
                // 60 + 0 + 2 = 62, its first error-correction codeword.
                index += b < layout.shortCount ? layout.longCount : -layout.shortCount;
            }
            blocks[b][k] = rawCodewords[index];
        }
    }
    return blocks;
}

// One block beyond repair fails the whole symbol. The blocks' data parts are joined in block
// order, which restores the bit stream as it was before it was split.
void ContentDecoder::correctErrors() {
    BlockLayout blocks = blockLayout(version, ecLevel);
    dataCount = blocks.dataCount;
    dataBits = 8 * dataCount;
    ecCount = blocks.totalCount - blocks.dataCount;
    int written = 0;
    for (std::vector<std::uint8_t>& block : splitBlocks()) {
        // Every error-correction codeword is a syndrome: up to half of them can be wrong.
        RsDecode rs(blocks.ecPerBlock);
        if (rs.decode(block.data(), static_cast<int>(block.size())) < 0) {
            throw DecodeError(ReadStage::Correction, kDataCorrectionMessage);
        }
        int data = static_cast<int>(block.size()) - blocks.ecPerBlock;
        std::copy(block.begin(), block.begin() + data, correctedData.begin() + written);
        written += data;
    }
}

// Takes the next k bits, top bit first, k at most 16. Once a read would pass the end, bitPosition
// stays -1 and further reads return 0xFFFF until decodeContent starts again. Sixteen set bits can
// also be data, so callers test bitPosition or rely on a range check that 0xFFFF fails.
std::uint16_t ContentDecoder::readBits(int k) {
    // QR Code's data end at a codeword's end; Micro QR's may end half way through one.
    const int end = symbology == Symbology::QrCode ? 8 * dataCount : dataBits;
    if (bitPosition == -1 || bitPosition + k > end) {
        bitPosition = -1;
        return 0xFFFF;
    }
    unsigned value = 0;
    for (int i = 0; i < k; ++i, ++bitPosition) {
        value = (value << 1) | ((correctedData[bitPosition >> 3] >> (7 - (bitPosition & 7))) & 1);
    }
    return static_cast<std::uint16_t>(value);
}

// Adjacent segments in one charset share a run, so a character whose bytes are split between two
// segments is still converted whole. Empty segments open no run.
void ContentDecoder::appendRun(int runEci, std::string_view bytes) {
    text += bytes;
    if (!runs.empty() && runs.back().eci == runEci) {
        runs.back().bytes += bytes;
    } else if (!bytes.empty()) {
        runs.push_back({runEci, std::string(bytes)});
    }
}

std::string ContentDecoder::symbologyIdentifier() const {
    return glyphor::symbologyIdentifier(eci >= 0, fnc1);
}

DecodedContent ContentDecoder::content() const {
    return {runs, charsetDeclared, eci, fnc1, symbologyIdentifier(), structuredAppend};
}

void ContentDecoder::decodeContent() {
    group = symbology == Symbology::QrCode ? versionGroup(version) : 0;
    // QR Code's layout and bit count are set again from version and dataCount, so this step can
    // run by itself; for other symbologies the layout and dataBits already set stand.
    if (symbology == Symbology::QrCode) {
        layout = qrStreamLayout(group);
        dataBits = 8 * dataCount;
    }
    const std::array<int, 4>& widths = layout.countBits;
    bitPosition = 0;
    text.clear();
    runs.clear();
    charsetDeclared = false;
    utf8Text.clear();
    eci = -1;
    fnc1 = Fnc1::None;
    applicationIndicator = -1;
    structuredAppend = {};
    int currentEci = -1;
    bool terminated = false;
    std::string segment;
    auto append = [&segment](unsigned byte) { segment.push_back(static_cast<char>(byte & 0xFF)); };
    // A mode indicator promises what follows it; data that end inside it are malformed, not
    // a shorter text.
    auto complete = [this] {
        if (bitPosition == -1) {
            throw DecodeError(ReadStage::Content, kUnsupportedModeMessage);
        }
    };
    for (int segmentIndex = 0; segmentIndex < dataCount; ++segmentIndex) {
        if (bitPosition == -1) {
            break;
        }
        // What is left too short for a numeric header is the cut-off terminator.
        if (layout.emptyNumericEnds && dataBits - bitPosition < layout.modeBits + widths[0]) {
            break;
        }
        int mode = readBits(layout.modeBits);
        // Running out of bits at an indicator is a regular end: a full symbol has no room for a
        // terminator.
        if (bitPosition == -1 || ((layout.extensions || layout.zeroIndicatorEnds) && mode == 0)) {
            break;
        }
        if (!layout.extensions) {
            // The symbology's own indicator values stand for QR Code's.
            static constexpr int kModeOfRow[4] = {kModeNumeric, kModeAlphanumeric, kModeByte,
                                                  kModeKanji};
            const auto row = std::find(layout.modeValues.begin(), layout.modeValues.end(), mode);
            if (row != layout.modeValues.end()) {
                mode = kModeOfRow[row - layout.modeValues.begin()];
            } else if (mode == layout.eciValue) {
                mode = kModeEci;
            } else if (mode == layout.fnc1FirstValue) {
                mode = kModeFnc1First;
            } else if (mode == layout.fnc1SecondValue) {
                mode = kModeFnc1Second;
            } else {
                throw DecodeError(ReadStage::Content, kUnsupportedModeMessage);
            }
        }
        segment.clear();
        // Digits and letters are ASCII in every charset but UTF-16.
        int runEci = currentEci == kEciUtf16Be ? kEciAscii : currentEci;
        int count = 0;
        switch (mode) {
            case kModeNumeric:
                count = readBits(widths[kCountRowNumeric]);
                if (layout.emptyNumericEnds && count == 0) {
                    // The break leaves only the switch; the flag ends the segment loop after it.
                    terminated = true;
                    break;
                }
                // Three digits take 10 bits, leading zeros included: 7 gives "007". Values from
                // 1000 up encode nothing, and the 0xFFFF of a failed read falls among them, so a
                // cut-off count stops here too.
                for (; count >= 3; count -= 3) {
                    unsigned v = readBits(10);
                    if (v >= 1000) {
                        throw DecodeError(ReadStage::Content, kUnsupportedModeMessage);
                    }
                    append('0' + v / 100);
                    append('0' + (v % 100) / 10);
                    append('0' + v % 10);
                }
                if (count == 2) {
                    unsigned v = readBits(7);
                    if (v >= 100) {
                        throw DecodeError(ReadStage::Content, kUnsupportedModeMessage);
                    }
                    append('0' + v / 10);
                    append('0' + v % 10);
                } else if (count == 1) {
                    unsigned v = readBits(4);
                    if (v >= 10) {
                        throw DecodeError(ReadStage::Content, kUnsupportedModeMessage);
                    }
                    append('0' + v);
                }
                break;
            case kModeAlphanumeric:
                count = readBits(widths[kCountRowAlphanumeric]);
                // A pair is 45 * first + second: 462 is 45 * 10 + 12, "AC".
                for (; count >= 2; count -= 2) {
                    unsigned v = readBits(11);
                    if (v >= 45 * 45) {
                        throw DecodeError(ReadStage::Content, kUnsupportedModeMessage);
                    }
                    append(kAlphanumeric[v / 45]);
                    append(kAlphanumeric[v % 45]);
                }
                if (count == 1) {
                    unsigned v = readBits(6);
                    if (v >= 45) {
                        throw DecodeError(ReadStage::Content, kUnsupportedModeMessage);
                    }
                    append(kAlphanumeric[v]);
                }
                // Runs over the finished segment, so a doubled '%' is recognised wherever the
                // pairs split it: "A%%B%C" becomes "A%B", a separator, "C". A single '%' at the
                // segment's end counts as a separator.
                if (fnc1 != Fnc1::None) {
                    std::string fields;
                    for (std::size_t i = 0; i < segment.size(); ++i) {
                        if (segment[i] != '%') {
                            fields += segment[i];
                        } else if (i + 1 < segment.size() && segment[i + 1] == '%') {
                            fields += '%';
                            ++i;
                        } else {
                            fields += kGroupSeparator;
                        }
                    }
                    segment = std::move(fields);
                }
                break;
            case kModeByte:
                count = readBits(widths[kCountRowByte]);
                // If the data end early, the failed reads only fill segment; complete throws below
                // before any of it reaches text.
                for (int i = 0; i < count; ++i) {
                    append(readBits(8));
                }
                runEci = currentEci;
                break;
            case kModeKanji:
                count = readBits(widths[kCountRowDoubleByte]);
                for (int i = 0; i < count; ++i) {
                    unsigned v = readBits(13);
                    // The 13 bits are high * 0xC0 + low, taken from two Shift JIS ranges: 6000 is
                    // 31 * 192 + 48, so 0x1F30, and adding 0xC140 gives 0xE070. Below 0x1F00 the
                    // other offset leads to the range from 0x8140.
                    unsigned code = (v / 0xC0) << 8 | (v % 0xC0);
                    code += code < 0x1F00 ? 0x8140 : 0xC140;
                    append(code >> 8);
                    append(code);
                }
                runEci = kEciShiftJis;
                break;
            case kModeHanzi: {
                // Writers of this mode put a subset indicator before the count; only
                // GB 2312 is known here.
                int subset = readBits(4);
                complete();
                if (subset != kHanziSubsetGb2312) {
                    throw DecodeError(ReadStage::Content, kUnsupportedModeMessage);
                }
                count = readBits(widths[kCountRowDoubleByte]);
                for (int i = 0; i < count; ++i) {
                    unsigned v = readBits(13);
                    // 1000 is row 10 with 40 over, giving 0xB0 and 0xC9.
                    unsigned row = v / 96;
                    // GB 2312 rows 0xAB to 0xAF are empty and not coded.
                    append(row < 10 ? 0xA1 + row : 0xA6 + row);
                    append(v % 96 + 0xA1);
                }
                // Read as the dialog has always read it, unless an ECI asks for a charset.
                runEci = currentEci >= 0 ? kEciGb18030 : -1;
                break;
            }
            case kModeEci: {
                // One, two or three bytes, told apart by the leading bits 0, 10 and 110.
                int designator = readBits(8);
                complete();
                if ((designator & 0xC0) == 0x80) {
                    designator = (designator & 0x3F) << 8 | readBits(8);
                } else if ((designator & 0xE0) == 0xC0) {
                    designator = (designator & 0x1F) << 16 | readBits(16);
                } else if ((designator & 0x80) != 0) {
                    throw DecodeError(ReadStage::Content, kUnsupportedModeMessage);
                }
                complete();
                // An assignment number without a known charset fails the symbol, since the bytes
                // after it could not be converted.
                if (designator > kMaxEci || eciCharset(designator) == nullptr) {
                    throw DecodeError(ReadStage::Content, std::string(kUnsupportedModeMessage) +
                                                              " (ECI " +
                                                              std::to_string(designator) + ")");
                }
                // Holds for the following segments until the next designator, while eci keeps the
                // first. There are no bytes to append, hence the continue.
                currentEci = designator;
                if (eci < 0) {
                    eci = designator;
                }
                continue;
            }
            case kModeFnc1First:
                fnc1 = Fnc1::First;
                continue;
            case kModeFnc1Second: {
                unsigned indicator = readBits(8);
                complete();
                // Two digits 00 to 99, or a letter as its ASCII value plus 100.
                std::string prefix;
                // 37 gives "37" and 165 gives 'A'. The characters go into the text ahead of the
                // data that follow.
                if (indicator < 100) {
                    prefix = {static_cast<char>('0' + indicator / 10),
                              static_cast<char>('0' + indicator % 10)};
                } else if ((indicator >= 165 && indicator <= 190) ||
                           (indicator >= 197 && indicator <= 222)) {
                    prefix = {static_cast<char>(indicator - 100)};
                } else {
                    throw DecodeError(ReadStage::Content, kUnsupportedModeMessage);
                }
                fnc1 = Fnc1::Second;
                applicationIndicator = static_cast<int>(indicator);
                appendRun(currentEci == kEciUtf16Be ? kEciAscii : currentEci, prefix);
                continue;
            }
            case kModeStructuredAppend: {
                int position = readBits(4);
                // The number of parts is stored less one: 0 means 1 part and 15 means 16.
                int total = readBits(4) + 1;
                int parity = readBits(8);
                // Checked before the header is stored, so a cut-off one leaves structuredAppend as
                // it was.
                complete();
                structuredAppend = {position, total, parity};
                continue;
            }
            default:
                throw DecodeError(ReadStage::Content, kUnsupportedModeMessage);
        }
        if (terminated) {
            break;
        }
        complete();
        appendRun(runEci, segment);
    }
    // Without runs nothing is declared. One run of unknown charset is enough to leave utf8Text
    // empty, so the fallback passed below is never used.
    charsetDeclared = !runs.empty();
    for (const TextRun& run : runs) {
        charsetDeclared = charsetDeclared && run.eci >= 0;
    }
    if (charsetDeclared) {
        utf8Text = runsAsUtf8(runs, -1);
    }
}

}  // namespace glyphor
