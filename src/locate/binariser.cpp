#include "locate/binariser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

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

}  // namespace

int histogramThreshold(const GreyImage& image) {
    std::array<std::uint64_t, 256> histogram{};
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = image.row(y);
        for (int x = 0; x < image.width(); ++x) {
            ++histogram[row[x]];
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
    return threshold;
}

BinaryPixels globalBinary(const GreyImage& image) {
    const int t = histogramThreshold(image);
    BinaryPixels bits(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* in = image.row(y);
        std::uint8_t* out = bits.row(y);
        for (int x = 0; x < image.width(); ++x) {
            out[x] = in[x] < t ? 1 : 0;
        }
    }
    return bits;
}

BinaryPixels adaptiveBinary(const GreyImage& image, int nearRadius) {
    const int w = image.width();
    const int h = image.height();
    BinaryPixels bits(w, h);
    if (w == 0 || h == 0) {
        return bits;
    }
    const int b = blockSizeFor(w, h);
    const int bw = (w + b - 1) / b;
    const int bh = (h + b - 1) / b;
    std::vector<std::uint8_t> lo(static_cast<std::size_t>(bw) * bh, 255);
    std::vector<std::uint8_t> hi(lo.size(), 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = image.row(y);
        const std::size_t base = static_cast<std::size_t>(y / b) * bw;
        for (int bx = 0; bx < bw; ++bx) {
            const int x1 = std::min(w, (bx + 1) * b);
            std::uint8_t l = lo[base + bx];
            std::uint8_t u = hi[base + bx];
            for (int x = bx * b; x < x1; ++x) {
                l = std::min(l, row[x]);
                u = std::max(u, row[x]);
            }
            lo[base + bx] = l;
            hi[base + bx] = u;
        }
    }
    // Near thresholds: the middle of the neighbourhood's range, where it has contrast.
    std::vector<int> threshold(lo.size(), -1);
    std::vector<std::uint32_t> decidedSum((bw + 1) * static_cast<std::size_t>(bh + 1), 0);
    std::vector<std::uint32_t> decidedCount(decidedSum.size(), 0);
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            int l = 255;
            int u = 0;
            for (int y = std::max(0, by - nearRadius); y <= std::min(bh - 1, by + nearRadius);
                 ++y) {
                for (int x = std::max(0, bx - nearRadius); x <= std::min(bw - 1, bx + nearRadius);
                     ++x) {
                    l = std::min<int>(l, lo[y * bw + x]);
                    u = std::max<int>(u, hi[y * bw + x]);
                }
            }
            if (u - l >= kMinContrast) {
                threshold[by * bw + bx] = (l + u + 1) / 2;
            }
        }
    }
    // Summed tables of the decided thresholds, for the wide neighbourhood.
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
    int global = -1;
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
                if (global < 0) {
                    global = histogramThreshold(image);
                }
                // A plain picture has no dark part to find.
                threshold[by * bw + bx] = std::min(global, static_cast<int>(lo[by * bw + bx]));
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = image.row(y);
        std::uint8_t* out = bits.row(y);
        const int* t = threshold.data() + static_cast<std::size_t>(y / b) * bw;
        for (int bx = 0; bx < bw; ++bx) {
            const int x1 = std::min(w, (bx + 1) * b);
            const int tb = t[bx];
            for (int x = bx * b; x < x1; ++x) {
                out[x] = in[x] < tb ? 1 : 0;
            }
        }
    }
    return bits;
}

BinaryPixels invertedBinary(const BinaryPixels& bits) {
    BinaryPixels out(bits.width(), bits.height());
    for (int y = 0; y < bits.height(); ++y) {
        const std::uint8_t* in = bits.row(y);
        std::uint8_t* o = out.row(y);
        for (int x = 0; x < bits.width(); ++x) {
            o[x] = in[x] ^ 1;
        }
    }
    return out;
}

}  // namespace glyphor
