#include "decoder/finder_run_scan.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glyphor {

namespace {

#ifndef __SSE2__
// Eight pixels of 0 and 1 as eight bits, the first pixel lowest: each byte's bit moves to
// its own place in the top byte, and no two products meet (little-endian loads).
inline std::uint64_t packEight(const std::uint8_t* pixels) {
    std::uint64_t w;
    std::memcpy(&w, pixels, 8);
    return (w * 0x0102040810204080ULL) >> 56;
}
#endif

// Sixty-four pixels of 0 and 1 as one word, the first pixel lowest.
inline std::uint64_t packSixtyFour(const std::uint8_t* pixels) {
#ifdef __SSE2__
    // Each byte's bit moved to its top, where the byte mask takes it from.
    std::uint64_t word = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * k));
        const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_slli_epi64(v, 7)));
        word |= static_cast<std::uint64_t>(mask) << (16 * k);
    }
    return word;
#else
    std::uint64_t word = 0;
    for (int k = 0; k < 8; ++k) {
        word |= packEight(pixels + 8 * k) << (8 * k);
    }
    return word;
#endif
}

// Bit c of word r becomes bit r of word c.
void transposeBlock(std::uint64_t a[64]) {
    std::uint64_t m = 0x00000000FFFFFFFFULL;
    for (int j = 32; j != 0; j >>= 1, m ^= m << j) {
        for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
            const std::uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
            a[k] ^= t << j;
            a[k | j] ^= t;
        }
    }
}

}  // namespace

PackedLines::PackedLines(int lines, int length)
    : lines_(lines),
      length_(length),
      wordsPerLine_((length + 63) / 64),
      words_(static_cast<std::size_t>(lines) * ((length + 63) / 64), 0) {}

namespace {

// Pixels first .. first + 63 of a row, those past its width as 0.
std::uint64_t packSegment(const std::uint8_t* row, int width, int first) {
    if (first + 64 <= width) {
        return packSixtyFour(row + first);
    }
    std::uint8_t tail[64] = {};
    std::memcpy(tail, row + first, static_cast<std::size_t>(width - first));
    return packSixtyFour(tail);
}

}  // namespace

void PackedLines::packRow(const BinaryPixels& pixels, int y, std::uint64_t* out) {
    const std::uint8_t* row = pixels.row(y);
    for (int x = 0; x < pixels.width(); x += 64) {
        out[x / 64] = packSegment(row, pixels.width(), x);
    }
}

PackedLines PackedLines::columnStrip(const BinaryPixels& pixels, int firstColumn) {
    const int count = std::min(kStripColumns, pixels.width() - firstColumn);
    const int words = (count + 63) / 64;
    PackedLines columns(count, pixels.height());
    std::uint64_t blocks[kStripWords][64];
    for (int by = 0; by < columns.wordsPerLine_; ++by) {
        const int rows = std::min(64, pixels.height() - 64 * by);
        for (int r = 0; r < 64; ++r) {
            const std::uint8_t* row = r < rows ? pixels.row(64 * by + r) : nullptr;
#ifdef __SSE2__
            // Rows far apart defeat the processor's own prefetching.
            if (64 * by + r + 16 < pixels.height()) {
                const std::uint8_t* ahead = pixels.row(64 * by + r + 16) + firstColumn;
                for (int w = 0; w < words; ++w) {
                    _mm_prefetch(reinterpret_cast<const char*>(ahead + 64 * w), _MM_HINT_T0);
                }
            }
#endif
            for (int w = 0; w < words; ++w) {
                blocks[w][r] =
                    row != nullptr ? packSegment(row, pixels.width(), firstColumn + 64 * w) : 0;
            }
        }
        for (int w = 0; w < words; ++w) {
            transposeBlock(blocks[w]);
            const int lines = std::min(64, count - 64 * w);
            for (int c = 0; c < lines; ++c) {
                columns.mutableLine(64 * w + c)[by] = blocks[w][c];
            }
        }
    }
    return columns;
}

}  // namespace glyphor
