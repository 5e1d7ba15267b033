#include "locate/binariser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glyphor {
namespace {

// Below this spread of levels a neighbourhood is taken as one colour.
constexpr int kMinContrast = 8;
// The wide neighbourhood, in blocks either side, stands in where the near one has no contrast
// (inside large modules, on plain ground).
constexpr int kWideRadius = 8;

int blockSizeFor(int width, int height) {
    return std::clamp(std::min(width, height) / 80, 4, 16);
}

// The pixel loops work in runs of a fixed length, which compilers turn into vector code even
// where they vectorise only loops of a known trip count.
constexpr int kRun = 16;

// 1 where the level is below its column's threshold.
void classifyRow(const std::uint8_t* __restrict levels, const std::uint8_t* __restrict thresholds,
                 std::uint8_t* __restrict out, int count) {
    int x = 0;
    for (; x + kRun <= count; x += kRun) {
        for (int k = 0; k < kRun; ++k) {
            out[x + k] = levels[x + k] < thresholds[x + k] ? 1 : 0;
        }
    }
    for (; x < count; ++x) {
        out[x] = levels[x] < thresholds[x] ? 1 : 0;
    }
}

// Lowers low and raises high to the levels of the row, column by column.
void widenColumns(const std::uint8_t* __restrict row, std::uint8_t* __restrict low,
                  std::uint8_t* __restrict high, int count) {
    int x = 0;
    for (; x + kRun <= count; x += kRun) {
        std::uint8_t l[kRun], h[kRun];
        for (int k = 0; k < kRun; ++k) {
            l[k] = row[x + k] < low[x + k] ? row[x + k] : low[x + k];
            h[k] = row[x + k] > high[x + k] ? row[x + k] : high[x + k];
        }
        std::copy_n(l, kRun, low + x);
        std::copy_n(h, kRun, high + x);
    }
    for (; x < count; ++x) {
        low[x] = std::min(low[x], row[x]);
        high[x] = std::max(high[x], row[x]);
    }
}

// Lowers low to l and raises high to u, element by element.
void widenRanges(const std::uint8_t* __restrict l, const std::uint8_t* __restrict u,
                 std::uint8_t* __restrict low, std::uint8_t* __restrict high, int count) {
    int x = 0;
    for (; x + kRun <= count; x += kRun) {
        for (int k = 0; k < kRun; ++k) {
            low[x + k] = l[x + k] < low[x + k] ? l[x + k] : low[x + k];
            high[x + k] = u[x + k] > high[x + k] ? u[x + k] : high[x + k];
        }
    }
    for (; x < count; ++x) {
        low[x] = std::min(low[x], l[x]);
        high[x] = std::max(high[x], u[x]);
    }
}

}  // namespace

ThresholdBasis::ThresholdBasis(const GreyImage& image) : image_(&image) {
    const int w = image.width();
    const int h = image.height();
    if (w == 0 || h == 0) {
        return;
    }
    blockSize_ = blockSizeFor(w, h);
    const int b = blockSize_;
    blocksWide_ = (w + b - 1) / b;
    blocksHigh_ = (h + b - 1) / b;
    lowest_.assign(static_cast<std::size_t>(blocksWide_) * blocksHigh_, 255);
    highest_.assign(lowest_.size(), 0);
    // Each block row's columns first, pixel by pixel down the rows in order, then each block
    // across its columns.
    std::vector<std::uint8_t> columnLow(w), columnHigh(w);
    for (int by = 0; by < blocksHigh_; ++by) {
        const int y0 = by * b;
        const int y1 = std::min(h, y0 + b);
        std::copy_n(image.row(y0), w, columnLow.data());
        std::copy_n(image.row(y0), w, columnHigh.data());
        for (int y = y0 + 1; y < y1; ++y) {
            widenColumns(image.row(y), columnLow.data(), columnHigh.data(), w);
        }
        for (int bx = 0; bx < blocksWide_; ++bx) {
            const int x1 = std::min(w, (bx + 1) * b);
            std::uint8_t l = 255;
            std::uint8_t u = 0;
            for (int x = bx * b; x < x1; ++x) {
                l = std::min(l, columnLow[x]);
                u = std::max(u, columnHigh[x]);
            }
            lowest_[by * blocksWide_ + bx] = l;
            highest_[by * blocksWide_ + bx] = u;
        }
    }
}

int ThresholdBasis::histogramThreshold() const {
    if (histogramThreshold_ >= 0) {
        return histogramThreshold_;
    }
    const GreyImage& image = *image_;
    // Four counts of each level, for neighbouring pixels of like level would otherwise wait
    // on each other's increment.
    std::array<std::array<std::uint32_t, 256>, 4> counts{};
    std::array<std::uint64_t, 256> histogram{};
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = image.row(y);
        const int w = image.width();
        int x = 0;
        auto countFour = [&](int at) {
            ++counts[0][row[at]];
            ++counts[1][row[at + 1]];
            ++counts[2][row[at + 2]];
            ++counts[3][row[at + 3]];
        };
#ifdef __SSE2__
        // Sixteen pixels of one level, as in the plain parts of a picture, count at once:
        // otherwise every increment of one level waits on the one before.
        for (; x + 16 <= w; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i first = _mm_set1_epi8(static_cast<char>(row[x]));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, first)) == 0xFFFF) {
                counts[0][row[x]] += 16;
                continue;
            }
            for (int k = 0; k < 16; k += 4) {
                countFour(x + k);
            }
        }
#endif
        for (; x + 4 <= w; x += 4) {
            countFour(x);
        }
        for (; x < w; ++x) {
            ++counts[0][row[x]];
        }
        // Emptied before a count of 32 bits can overflow.
        if (y % 1024 == 1023 || y + 1 == image.height()) {
            for (auto& c : counts) {
                for (int k = 0; k < 256; ++k) {
                    histogram[k] += c[k];
                }
                c.fill(0);
            }
        }
    }
    double total = 0;
    double sum = 0;
    for (int k = 0; k < 256; ++k) {
        total += static_cast<double>(histogram[k]);
        sum += static_cast<double>(k) * static_cast<double>(histogram[k]);
    }
    double below = 0;
    double belowSum = 0;
    double best = -1;
    int threshold = 128;
    for (int k = 0; k < 255; ++k) {
        below += static_cast<double>(histogram[k]);
        belowSum += static_cast<double>(k) * static_cast<double>(histogram[k]);
        const double above = total - below;
        if (below == 0 || above == 0) {
            continue;
        }
        const double d = belowSum / below - (sum - belowSum) / above;
        const double between = below * above * d * d;
        if (between > best) {
            best = between;
            threshold = k + 1;
        }
    }
    histogramThreshold_ = threshold;
    return threshold;
}

int histogramThreshold(const GreyImage& image) {
    return ThresholdBasis(image).histogramThreshold();
}

BinaryPixels globalBinary(const ThresholdBasis& basis, std::vector<std::uint8_t>&& storage) {
    const GreyImage& image = basis.image();
    const int t = basis.histogramThreshold();
    BinaryPixels bits(image.width(), image.height(), std::move(storage));
    // A threshold of 255 or less: every level below it is dark.
    const std::vector<std::uint8_t> thresholds(image.width(), static_cast<std::uint8_t>(t));
    for (int y = 0; y < image.height(); ++y) {
        classifyRow(image.row(y), thresholds.data(), bits.row(y), image.width());
    }
    return bits;
}

BinaryPixels globalBinary(const GreyImage& image) {
    return globalBinary(ThresholdBasis(image));
}

BinaryPixels adaptiveBinary(const ThresholdBasis& basis, int nearRadius,
                            std::vector<std::uint8_t>&& storage) {
    const GreyImage& image = basis.image();
    const int w = image.width();
    const int h = image.height();
    BinaryPixels bits(w, h, std::move(storage));
    if (w == 0 || h == 0) {
        return bits;
    }
    const int b = basis.blockSize();
    const int bw = basis.blocksWide();
    const int bh = basis.blocksHigh();
    // Near thresholds: the middle of the neighbourhood's range, where it has contrast. The
    // neighbourhood's range by rows of blocks first, then down its columns; each row of
    // blocks is padded with levels that change no range (255 low, 0 high), so that the
    // neighbourhood is a whole row shifted by each offset in turn, in fixed runs.
    const int r = std::max(0, nearRadius);
    const std::size_t paddedWide = static_cast<std::size_t>(bw) + 2 * r;
    std::vector<std::uint8_t> padLow(paddedWide, 255), padHigh(paddedWide, 0);
    // rowLow and rowHigh hold r rows of padding above and below.
    const std::size_t blocks = static_cast<std::size_t>(bw) * bh;
    std::vector<std::uint8_t> rowLow(static_cast<std::size_t>(bw) * (bh + 2 * r), 255);
    std::vector<std::uint8_t> rowHigh(rowLow.size(), 0);
    for (int by = 0; by < bh; ++by) {
        std::copy_n(basis.lowestRow(by), bw, padLow.data() + r);
        std::copy_n(basis.highestRow(by), bw, padHigh.data() + r);
        std::uint8_t* low = rowLow.data() + static_cast<std::size_t>(by + r) * bw;
        std::uint8_t* high = rowHigh.data() + static_cast<std::size_t>(by + r) * bw;
        std::copy_n(padLow.data(), bw, low);
        std::copy_n(padHigh.data(), bw, high);
        for (int k = 1; k <= 2 * r; ++k) {
            widenRanges(padLow.data() + k, padHigh.data() + k, low, high, bw);
        }
    }
    std::vector<int> threshold(blocks, -1);
    std::vector<std::uint8_t> low(bw), high(bw);
    for (int by = 0; by < bh; ++by) {
        std::copy_n(rowLow.data() + static_cast<std::size_t>(by) * bw, bw, low.data());
        std::copy_n(rowHigh.data() + static_cast<std::size_t>(by) * bw, bw, high.data());
        for (int k = 1; k <= 2 * r; ++k) {
            const std::size_t at = static_cast<std::size_t>(by + k) * bw;
            widenRanges(rowLow.data() + at, rowHigh.data() + at, low.data(), high.data(), bw);
        }
        int* t = threshold.data() + static_cast<std::size_t>(by) * bw;
        for (int bx = 0; bx < bw; ++bx) {
            const int l = low[bx];
            const int u = high[bx];
            t[bx] = u - l >= kMinContrast ? (l + u + 1) / 2 : -1;
        }
    }
    // Summed tables of the decided thresholds, for the wide neighbourhood.
    std::vector<std::uint32_t> decidedSum((bw + 1) * static_cast<std::size_t>(bh + 1), 0);
    std::vector<std::uint32_t> decidedCount(decidedSum.size(), 0);
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            const int t = threshold[by * bw + bx];
            const std::size_t i = static_cast<std::size_t>(by + 1) * (bw + 1) + bx + 1;
            decidedSum[i] = decidedSum[i - 1] + decidedSum[i - bw - 1] - decidedSum[i - bw - 2] +
                            (t >= 0 ? t : 0);
            decidedCount[i] = decidedCount[i - 1] + decidedCount[i - bw - 1] -
                              decidedCount[i - bw - 2] + (t >= 0 ? 1 : 0);
        }
    }
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            if (threshold[by * bw + bx] >= 0) {
                continue;
            }
            const int x0 = std::max(0, bx - kWideRadius);
            const int y0 = std::max(0, by - kWideRadius);
            const int x1 = std::min(bw, bx + kWideRadius + 1);
            const int y1 = std::min(bh, by + kWideRadius + 1);
            auto box = [&](const std::vector<std::uint32_t>& t) {
                return t[y1 * (bw + 1) + x1] - t[y0 * (bw + 1) + x1] - t[y1 * (bw + 1) + x0] +
                       t[y0 * (bw + 1) + x0];
            };
            const std::uint32_t n = box(decidedCount);
            if (n > 0) {
                threshold[by * bw + bx] = static_cast<int>(box(decidedSum) / n);
            } else {
                // A plain picture has no dark part to find.
                threshold[by * bw + bx] =
                    std::min(basis.histogramThreshold(), static_cast<int>(basis.lowest(bx, by)));
            }
        }
    }
    // Every threshold is at most 255; spread over the block's columns, a row classifies in
    // one pass.
    std::vector<std::uint8_t> columnThreshold(w);
    std::vector<std::uint8_t> blockThreshold(bw);
    for (int by = 0; by < bh; ++by) {
        const int* t = threshold.data() + static_cast<std::size_t>(by) * bw;
        for (int bx = 0; bx < bw; ++bx) {
            blockThreshold[bx] = static_cast<std::uint8_t>(t[bx]);
        }
        for (int bx = 0, x = 0; bx < bw; ++bx) {
            for (const int x1 = std::min(w, x + b); x < x1; ++x) {
                columnThreshold[x] = blockThreshold[bx];
            }
        }
        for (int y = by * b; y < std::min(h, (by + 1) * b); ++y) {
            classifyRow(image.row(y), columnThreshold.data(), bits.row(y), w);
        }
    }
    return bits;
}

BinaryPixels adaptiveBinary(const GreyImage& image, int nearRadius) {
    return adaptiveBinary(ThresholdBasis(image), nearRadius);
}

BinaryPixels invertedBinary(const BinaryPixels& bits) {
    BinaryPixels out(bits.width(), bits.height());
    const int w = bits.width();
    for (int y = 0; y < bits.height(); ++y) {
        const std::uint8_t* __restrict in = bits.row(y);
        std::uint8_t* __restrict o = out.row(y);
        int x = 0;
        for (; x + kRun <= w; x += kRun) {
            for (int k = 0; k < kRun; ++k) {
                o[x + k] = in[x + k] ^ 1;
            }
        }
        for (; x < w; ++x) {
            o[x] = in[x] ^ 1;
        }
    }
    return out;
}

void invertBinary(BinaryPixels& bits) {
    const int w = bits.width();
    for (int y = 0; y < bits.height(); ++y) {
        std::uint8_t* __restrict row = bits.row(y);
        int x = 0;
        for (; x + kRun <= w; x += kRun) {
            for (int k = 0; k < kRun; ++k) {
                row[x + k] ^= 1;
            }
        }
        for (; x < w; ++x) {
            row[x] ^= 1;
        }
    }
}

}  // namespace glyphor
