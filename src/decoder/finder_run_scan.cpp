#include "decoder/finder_run_scan.h"

#include <algorithm>
#include <cstring>

namespace glyphor {

namespace {

// Eight pixels of 0 and 1 as eight bits, the first pixel lowest: each byte's bit moves to
// its own place in the top byte, and no two products meet (little-endian loads).
inline std::uint64_t packEight(const std::uint8_t* pixels) {
    std::uint64_t w;
    std::memcpy(&w, pixels, 8);
    return (w * 0x0102040810204080ULL) >> 56;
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

PackedLines PackedLines::rowsOf(const BinaryPixels& pixels) {
    PackedLines packed(pixels.height(), pixels.width());
    const int width = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
        const std::uint8_t* row = pixels.row(y);
        std::uint64_t* out = packed.mutableLine(y);
        int x = 0;
        for (; x + 64 <= width; x += 64) {
            std::uint64_t word = 0;
            for (int k = 0; k < 8; ++k) {
                word |= packEight(row + x + 8 * k) << (8 * k);
            }
            out[x / 64] = word;
        }
        if (x < width) {
            std::uint8_t tail[64] = {};
            std::memcpy(tail, row + x, static_cast<std::size_t>(width - x));
            std::uint64_t word = 0;
            for (int k = 0; k < 8; ++k) {
                word |= packEight(tail + 8 * k) << (8 * k);
            }
            out[x / 64] = word;
        }
    }
    return packed;
}

PackedLines PackedLines::transposed() const {
    PackedLines columns(length_, lines_);
    std::uint64_t block[64];
    for (int bx = 0; bx < wordsPerLine_; ++bx) {
        for (int by = 0; by < columns.wordsPerLine_; ++by) {
            const int rows = std::min(64, lines_ - 64 * by);
            for (int r = 0; r < 64; ++r) {
                block[r] = r < rows ? line(64 * by + r)[bx] : 0;
            }
            transposeBlock(block);
            const int count = std::min(64, length_ - 64 * bx);
            for (int c = 0; c < count; ++c) {
                columns.mutableLine(64 * bx + c)[by] = block[c];
            }
        }
    }
    return columns;
}

}  // namespace glyphor
