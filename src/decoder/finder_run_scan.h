#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "symbology/binary_pixels.h"

namespace glyphor {

// A binarised picture as bits, 64 pixels a word (bit k of word w is pixel 64w + k, 1 dark),
// line by line: its rows, or its columns as though they were rows. The finder scan looks at
// colour changes only, and a word of bits shows 64 of them at once.
class PackedLines {
  public:
    // The rows of the pixels, which hold only 0 and 1.
    static PackedLines rowsOf(const BinaryPixels& pixels);
    // The columns of the picture whose rows these are.
    PackedLines transposed() const;

    int lineCount() const { return lines_; }
    int lineLength() const { return length_; }
    const std::uint64_t* line(int k) const {
        return words_.data() + static_cast<std::size_t>(k) * wordsPerLine_;
    }

  private:
    PackedLines(int lines, int length);
    std::uint64_t* mutableLine(int k) {
        return words_.data() + static_cast<std::size_t>(k) * wordsPerLine_;
    }

    int lines_ = 0;
    int length_ = 0;
    int wordsPerLine_ = 0;
    // Bits past the line's length are 0.
    std::vector<std::uint64_t> words_;
};

// The 1:1:3:1:1 test of five runs, oldest first, in fractionBits fixed point: each within half
// a module of its share of their sum.
inline bool finderRatioOf(const int runs[5], int fractionBits) {
    static constexpr int kRatio[5] = {1, 1, 3, 1, 1};
    const std::int64_t sum = std::int64_t{runs[0]} + runs[1] + runs[2] + runs[3] + runs[4];
    // 64 bits: a row of a large picture shifted left by its fraction bits can pass 2^31.
    const std::int64_t module = (sum << fractionBits) / 7;
    const std::int64_t tolerance = module / 2;
    for (int k = 0; k < 5; ++k) {
        const std::int64_t run = std::int64_t{runs[k]} << fractionBits;
        const std::int64_t expected = kRatio[k] * module;
        if (run < expected - tolerance || run > expected + tolerance) {
            return false;
        }
    }
    return true;
}

// The set bits of a word, without an instruction that not every processor has.
inline int bitCount(std::uint64_t t) {
    t = t - ((t >> 1) & 0x5555555555555555ULL);
    t = (t & 0x3333333333333333ULL) + ((t >> 2) & 0x3333333333333333ULL);
    t = (t + (t >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((t * 0x0101010101010101ULL) >> 56);
}

// Every place along one line (of length pixels, light before its first) where a dark run
// ends on a 1:1:3:1:1 sequence of runs: hit(first, last) with the pixels of the five runs.
// A dark run that reaches the end of the line is not ended. changes is working space.
template <typename Hit>
void scanFinderRuns(const std::uint64_t* words, int length, int fractionBits,
                    std::vector<int>& changes, Hit hit) {
    // Where the colour changes, after four zero runs and the line's start: the runs before the
    // line are empty, as a new line's ring of runs is.
    changes.resize(static_cast<std::size_t>(length) + 5 + 64);
    int* at = changes.data();
    at[0] = at[1] = at[2] = at[3] = at[4] = 0;
    int n = 5;
    const int wordCount = (length + 63) / 64;
    std::uint64_t before = 0;
    for (int w = 0; w < wordCount; ++w) {
        const std::uint64_t bits = words[w];
        std::uint64_t t = bits ^ ((bits << 1) | (before >> 63));
        before = bits;
        if (w == wordCount - 1 && length % 64 != 0) {
            t &= (std::uint64_t{1} << (length % 64)) - 1;
        }
        const int base = 64 * w;
        // Four at a time, past the last when fewer are left: the slots past it are written
        // over by the next word's.
        const int count = bitCount(t);
        int* out = at + n;
        while (t != 0) {
            out[0] = base + std::countr_zero(t | (std::uint64_t{1} << 63));
            t &= t - 1;
            out[1] = base + std::countr_zero(t | (std::uint64_t{1} << 63));
            t &= t - 1;
            out[2] = base + std::countr_zero(t | (std::uint64_t{1} << 63));
            t &= t - 1;
            out[3] = base + std::countr_zero(t | (std::uint64_t{1} << 63));
            t &= t - 1;
            out += 4;
        }
        n += count;
    }
    // The first change turns light to dark, so every second from the sixth slot ends a dark run.
    for (int j = 6; j < n; j += 2) {
        const int runs[5] = {at[j - 4] - at[j - 5], at[j - 3] - at[j - 4], at[j - 2] - at[j - 3],
                             at[j - 1] - at[j - 2], at[j] - at[j - 1]};
        // A match's centre run is at least 2.5 modules and every other at most 1.5, so three
        // centres are at least five of any other: most runs of texture fail this before the
        // ratio's arithmetic.
        const int others = std::max(std::max(runs[0], runs[1]), std::max(runs[3], runs[4]));
        if (3 * runs[2] >= 5 * others && finderRatioOf(runs, fractionBits)) {
            hit(at[j - 5], at[j] - 1);
        }
    }
}

}  // namespace glyphor
