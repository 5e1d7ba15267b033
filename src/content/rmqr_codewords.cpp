// The rectangular symbology's steps of the content decoder up to the corrected data: its
// format information from either copy, its one mask, its codeword order and its blocks. The
// data segments are read by the shared decodeContent through its stream layout.
#include <algorithm>

#include "content/content_decoder.h"
#include "content/rs_decode.h"
#include "symbology/decode_error.h"
#include "symbology/decode_messages.h"
#include "symbology/rmqr_layout.h"
#include "symbology/rmqr_tables.h"

namespace glyphor {

void ContentDecoder::decodeRmqr(int size, const ModuleMatrix& matrix, int format) {
    readRmqrCodewords(size, matrix, format);
    correctRmqrErrors();
    decodeContent();
}

void ContentDecoder::readRmqrCodewords(int size, const ModuleMatrix& matrix, int format) {
    if (size < 0 || size >= kRmqrSizeCount) {
        throw DecodeError(ReadStage::Version, kDecoderVersionMessage);
    }
    const RmqrSize& s = rmqrSizes[size];
    symbology = Symbology::Rmqr;
    layout = rmqrStreamLayout(size);
    version = size + 1;
    side = 0;
    int f = format;
    if (f < 0 || f >= 2 * kRmqrSizeCount) {
        f = readRmqrFormat(matrix, s.width, s.height).format;
    }
    if (f < 0) {
        throw DecodeError(ReadStage::Format, kFormatInfoMessage);
    }
    // The format names the size too: one the sampling disagrees with is no reading.
    if ((f & 31) != size) {
        throw DecodeError(ReadStage::Version, kDecoderVersionMessage);
    }
    const int level = f >> 5;
    ecLevel = level == kRmqrLevelH ? static_cast<int>(EcLevel::H) : static_cast<int>(EcLevel::M);
    maskPattern = 0;

    modules.fill(0);
    placeRmqrFunctionPatterns(size, modules, FunctionMark, FunctionMark);
    for (int x = 0; x < s.width; ++x) {
        for (int y = 0; y < s.height; ++y) {
            std::uint8_t& m = modules[moduleIndex(x, y)];
            if (m != FunctionMark) {
                m = ((matrix[moduleIndex(x, y)] != 0) != rmqrMaskCondition(x, y)) ? 1 : 0;
            }
        }
    }
    totalCount = s.totalCodewords;
    dataCount = s.dataCodewords[level];
    ecCount = totalCount - dataCount;
    std::fill(rawCodewords.begin(), rawCodewords.begin() + totalCount, 0);
    const int bitCount = 8 * totalCount;
    int bit = 0;
    visitRmqrCodewordModules(
        s.width, s.height,
        [this](int x, int y) { return modules[moduleIndex(x, y)] == FunctionMark; },
        [&](int x, int y) {
            if (bit < bitCount) {
                rawCodewords[bit >> 3] |=
                    static_cast<std::uint8_t>(modules[moduleIndex(x, y)] << (7 - (bit & 7)));
            }
            ++bit;
        });
}

void ContentDecoder::correctRmqrErrors() {
    const int size = version - 1;
    const int level = ecLevel == static_cast<int>(EcLevel::H) ? kRmqrLevelH : kRmqrLevelM;
    const RsBlockInfo first = rmqrBlocks1(size, level);
    const RsBlockInfo second = rmqrBlocks2(size, level);
    const int blocks = first.blockCount + second.blockCount;
    const int ecPerBlock = first.totalPerBlock - first.dataPerBlock;
    const int shortData = first.dataPerBlock;
    std::array<std::uint8_t, kRmqrMaxBlockCodewords> block{};
    RsDecode rs(ecPerBlock);
    int written = 0;
    for (int b = 0; b < blocks; ++b) {
        const int data = b < first.blockCount ? shortData : shortData + 1;
        // Interleaved as the encoder wrote them: data codewords block by block in turn, the
        // long blocks' last one after the others, then the error correction likewise.
        for (int k = 0; k < shortData; ++k) {
            block[k] = rawCodewords[k * blocks + b];
        }
        if (data > shortData) {
            block[shortData] = rawCodewords[shortData * blocks + (b - first.blockCount)];
        }
        for (int k = 0; k < ecPerBlock; ++k) {
            block[data + k] = rawCodewords[dataCount + k * blocks + b];
        }
        if (rs.decode(block.data(), data + ecPerBlock) < 0) {
            throw DecodeError(ReadStage::Correction, kDataCorrectionMessage);
        }
        std::copy(block.begin(), block.begin() + data, correctedData.begin() + written);
        written += data;
    }
    dataBits = 8 * dataCount;
}

}  // namespace glyphor
