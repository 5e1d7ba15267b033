// Micro QR's steps of the content decoder up to the corrected data: its format information
// and masks, the function patterns of its one finder, the codeword order with the half
// codeword of M1 and M3, and its one Reed-Solomon block. The data segments are read by the
// shared decodeContent through Micro QR's stream layout.
#include <algorithm>

#include "content/content_decoder.h"
#include "content/rs_decode.h"
#include "symbology/decode_error.h"
#include "symbology/decode_messages.h"
#include "symbology/mask_pattern.h"
#include "symbology/micro_tables.h"

namespace glyphor {

void ContentDecoder::decodeMicro(int version_, const ModuleMatrix& matrix, int format) {
    readMicroCodewords(version_, matrix, format);
    correctMicroErrors();
    decodeContent();
}

void ContentDecoder::takeOverMicro(int version_, const ModuleMatrix& matrix) {
    if (version_ < kMicroMinVersion || version_ > kMicroMaxVersion) {
        throw DecodeError(ReadStage::Version, kDecoderVersionMessage);
    }
    symbology = Symbology::MicroQr;
    layout = microStreamLayout(version_);
    version = version_;
    side = microSide(version_);
    modules.fill(0);
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            modules[moduleIndex(x, y)] = matrix[moduleIndex(x, y)] != 0 ? 1 : 0;
        }
    }
}

void ContentDecoder::readMicroCodewords(int version_, const ModuleMatrix& matrix, int format) {
    takeOverMicro(version_, matrix);
    int f = format;
    if (f < 0 || f > 31) {
        f = readMicroFormat(modules).format;
    }
    int formatVersion = 0;
    if (f < 0 || !microSymbolOf(f >> 2, formatVersion, ecLevel)) {
        throw DecodeError(ReadStage::Format, kFormatInfoMessage);
    }
    // The symbol number names the version too: one the size disagrees with is no reading.
    if (formatVersion != version) {
        throw DecodeError(ReadStage::Version, kDecoderVersionMessage);
    }
    maskPattern = f & 3;
    const int pattern = microMaskPatterns[maskPattern];
    // The finder with its separator, the format information and the timing patterns.
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y) {
            std::uint8_t& m = modules[moduleIndex(x, y)];
            if ((x <= 8 && y <= 8) || x == 0 || y == 0) {
                m = FunctionMark;
            } else if (maskCondition(pattern, y, x)) {
                m ^= 1;
            }
        }
    }
    extractMicroCodewords();
}

void ContentDecoder::extractMicroCodewords() {
    const MicroRecord& record = microVersionTable[version];
    totalCount = record.totalCodewords;
    dataCount = record.dataCodewords[ecLevel];
    ecCount = totalCount - dataCount;
    const int halfBits = record.halfLastCodeword ? 4 : 0;
    const int halfStart = 8 * (dataCount - 1) + (8 - halfBits);
    const int bitCount = 8 * totalCount - halfBits;
    std::fill(rawCodewords.begin(), rawCodewords.begin() + totalCount, 0);
    int bit = 0;
    bool upward = true;
    for (int right = side - 1; right >= 1 && bit < bitCount; right -= 2) {
        for (int step = 0; step < side && bit < bitCount; ++step) {
            const int y = upward ? side - 1 - step : step;
            for (int x = right; x >= right - 1 && bit < bitCount; --x) {
                const std::uint8_t value = modules[moduleIndex(x, y)];
                if (value == FunctionMark) {
                    continue;
                }
                // Past the half codeword's four bits the stream skips its low nibble.
                const int target = halfBits != 0 && bit >= halfStart ? bit + halfBits : bit;
                rawCodewords[target >> 3] |= static_cast<std::uint8_t>(value << (7 - (target & 7)));
                ++bit;
            }
        }
        upward = !upward;
    }
}

void ContentDecoder::correctMicroErrors() {
    const MicroRecord& record = microVersionTable[version];
    RsDecode rs(ecCount);
    const int corrected = rs.decode(rawCodewords.data(), totalCount);
    // Beyond the errors the level may correct a wrong reading is too likely to be taken; and
    // the half codeword's low nibble is no part of the symbol, so it stays zero.
    if (corrected < 0 || corrected > record.correctableErrors[ecLevel] ||
        (record.halfLastCodeword && (rawCodewords[dataCount - 1] & 0x0F) != 0)) {
        throw DecodeError(ReadStage::Correction, kDataCorrectionMessage);
    }
    std::copy(rawCodewords.begin(), rawCodewords.begin() + dataCount, correctedData.begin());
    dataBits = 8 * dataCount - (record.halfLastCodeword ? 4 : 0);
}

}  // namespace glyphor
