#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "symbology/binary_pixels.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glyphor {

// A binarised picture as bits, 64 pixels a word (bit k of word w is pixel 64w + k, 1 dark),
// line by line: its rows, or its columns as though they were rows. The finder scan looks at
// colour changes only, and a word of bits shows 64 of them at once.
class PackedLines {
  public:
    // Row y of the pixels, which hold only 0 and 1, into (width + 63) / 64 words.
    static void packRow(const BinaryPixels& pixels, int y, std::uint64_t* out);
    // The kStripColumns columns from firstColumn (fewer at the right edge), each as a line. A
    // strip at a time keeps the columns of a large picture from costing a copy of the whole;
    // a strip several words wide reads each row's pixels a few cache lines at a time, where
    // one word's pixels of each row would fetch a line and a page for 64 bytes.
    static constexpr int kStripWords = 8;
    static constexpr int kStripColumns = 64 * kStripWords;
    static PackedLines columnStrip(const BinaryPixels& pixels, int firstColumn);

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

// The set bits of each byte, lowest first, and their number.
struct ByteBits {
    alignas(16) std::uint8_t positions[256][8];
    std::uint8_t counts[256];
};
constexpr ByteBits byteBits() {
    ByteBits table{};
    for (int b = 0; b < 256; ++b) {
        int count = 0;
        for (int k = 0; k < 8; ++k) {
            if ((b >> k) & 1) {
                table.positions[b][count++] = static_cast<std::uint8_t>(k);
            }
        }
        table.counts[b] = static_cast<std::uint8_t>(count);
    }
    return table;
}
inline constexpr ByteBits kByteBits = byteBits();

// What the scan of one line leaves to the next: its working space, and whether its line was
// dense with colour changes (the next, its neighbour, likely is too).
struct FinderRunScratch {
    std::vector<int> changes;
    bool dense = false;
};

// Every place along one line (of length pixels, light before its first) where a dark run
// ends on a 1:1:3:1:1 sequence of runs: hit(first, last) with the pixels of the five runs.
// A dark run that reaches the end of the line is not ended.
template <typename Hit>
void scanFinderRuns(const std::uint64_t* words, int length, int fractionBits,
                    FinderRunScratch& scratch, Hit hit) {
    // Where the colour changes, after four zero runs and the line's start: the runs before the
    // line are empty, as a new line's ring of runs is.
    scratch.changes.resize(static_cast<std::size_t>(length) + 5 + 64);
    int* at = scratch.changes.data();
    at[0] = at[1] = at[2] = at[3] = at[4] = 0;
    int n = 5;
    const int wordCount = (length + 63) / 64;
    // The changes of word w, the bits where a pixel differs from the one before it.
    const auto changesOf = [&](int w) {
        const std::uint64_t bits = words[w];
        const std::uint64_t before = w > 0 ? words[w - 1] >> 63 : 0;
        std::uint64_t t = bits ^ ((bits << 1) | before);
        if (w == wordCount - 1 && length % 64 != 0) {
            t &= (std::uint64_t{1} << (length % 64)) - 1;
        }
        return t;
    };
#ifdef __SSE2__
    if (scratch.dense) {
        // Byte by byte from a table of each byte's set bits, eight slots written whatever the
        // count: the same work for a word of texture as for one of a few changes, and no
        // branch on their number. Slots past the last are written over by the next byte's.
        const __m128i zero = _mm_setzero_si128();
        for (int w = 0; w < wordCount; ++w) {
            const std::uint64_t t = changesOf(w);
            if (t == 0) {
                continue;
            }
            int* out = at + n;
            __m128i offset = _mm_set1_epi32(64 * w);
            for (int k = 0; k < 8; ++k) {
                const auto b = static_cast<unsigned>(t >> (8 * k)) & 0xFFu;
                const __m128i bytes = _mm_unpacklo_epi8(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kByteBits.positions[b])),
                    zero);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                                 _mm_add_epi32(_mm_unpacklo_epi16(bytes, zero), offset));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                                 _mm_add_epi32(_mm_unpackhi_epi16(bytes, zero), offset));
                out += kByteBits.counts[b];
                offset = _mm_add_epi32(offset, _mm_set1_epi32(8));
            }
            n = static_cast<int>(out - at);
        }
    } else
#endif
    {
        for (int w = 0; w < wordCount; ++w) {
            std::uint64_t t = changesOf(w);
            const int base = 64 * w;
            // Four at a time, past the last when fewer are left: the slots past it are
            // written over by the next word's.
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
    }
    // Past about one change in nine pixels the table costs less than a change at a time.
    scratch.dense = 9 * (n - 5) > length;
    // The first change turns light to dark, so every second from the sixth slot ends a dark
    // run. A match's centre run is at least 2.5 modules and every other at most 1.5, so three
    // centres are at least five of any other: most runs of texture fail this before the
    // ratio's arithmetic.
    const auto test = [&](int j) {
        const int runs[5] = {at[j - 4] - at[j - 5], at[j - 3] - at[j - 4], at[j - 2] - at[j - 3],
                             at[j - 1] - at[j - 2], at[j] - at[j - 1]};
        if (finderRatioOf(runs, fractionBits)) {
            hit(at[j - 5], at[j] - 1);
        }
    };
    int j = 6;
#ifdef __SSE2__
    // Four run ends at once, lane l the one at slot j + 2l. Runs are shorter than 2^15 (a
    // picture's side is), so the 16-bit maximum is theirs.
    const auto load = [](const int* p) {
        return _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    };
    const auto even = [](__m128 a, __m128 b) {
        return _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    };
    const auto odd = [](__m128 a, __m128 b) {
        return _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    };
    for (; j + 6 < n; j += 8) {
        const int* from = at + j - 5;
        const __m128 l0 = load(from);
        const __m128 l1 = load(from + 4);
        const __m128 l2 = load(from + 8);
        const __m128 m0 = load(from + 2);
        const __m128 m1 = load(from + 6);
        const __m128i a0 = even(l0, l1);
        const __m128i a1 = odd(l0, l1);
        const __m128i a2 = even(m0, m1);
        const __m128i a3 = odd(m0, m1);
        const __m128i a4 = even(l1, l2);
        const __m128i a5 = odd(l1, l2);
        const __m128i centre = _mm_sub_epi32(a3, a2);
        const __m128i others =
            _mm_max_epi16(_mm_max_epi16(_mm_sub_epi32(a1, a0), _mm_sub_epi32(a2, a1)),
                          _mm_max_epi16(_mm_sub_epi32(a4, a3), _mm_sub_epi32(a5, a4)));
        const __m128i three = _mm_add_epi32(_mm_add_epi32(centre, centre), centre);
        const __m128i five = _mm_add_epi32(_mm_slli_epi32(others, 2), others);
        int fit = ~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(five, three))) & 0xF;
        while (fit != 0)
            [[unlikely]] {
                test(j + 2 * std::countr_zero(static_cast<unsigned>(fit)));
                fit &= fit - 1;
            }
    }
#endif
    for (; j < n; j += 2) {
        const int others = std::max(std::max(at[j - 4] - at[j - 5], at[j - 3] - at[j - 4]),
                                    std::max(at[j - 1] - at[j - 2], at[j] - at[j - 1]));
        if (3 * (at[j - 2] - at[j - 3]) >= 5 * others) {
            test(j);
        }
    }
}

}  // namespace glyphor
