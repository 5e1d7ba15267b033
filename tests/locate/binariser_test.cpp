// Binarisation of the second path: every module centre comes out as drawn under gradients,
// shadows and low contrast, in both polarities; the histogram threshold and the speck filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "image/grey_image.h"
#include "locate/binariser.h"
#include "locate/median_filter.h"
#include "support/picture_generator.h"
#include "support/symbol_fixtures.h"

namespace glyphor {
namespace {

constexpr int kModule = 4;
// wrongModules counts on this being the quiet zone that test::symbolPicture draws; with another
// border it would look for the module centres in the wrong place.
constexpr int kQuiet = 4;

// Copies row by row: the generator's pixels lie without gaps, while the grey image is addressed
// through row(y), so its row spacing does not matter here.
GreyImage greyOf(const test::GreyPicture& p) {
    GreyImage image(p.width, p.height);
    for (int y = 0; y < p.height; ++y) {
        std::copy_n(p.pixels.data() + static_cast<std::size_t>(y) * p.width, p.width, image.row(y));
    }
    return image;
}

// The neighbourhood threshold as first written, block by block and pixel by pixel: the
// shared block ranges and the row-wise passes must give the same pixels.
BinaryPixels plainAdaptiveBinary(const GreyImage& image, int nearRadius) {
    const int w = image.width();
    const int h = image.height();
    BinaryPixels bits(w, h);
    // Block side in pixels, an eightieth of the shorter side held to 4..16: 333 x 217 gives 217 /
    // 80 = 2, so 4, and 1001 x 803 gives 10.
    const int b = std::clamp(std::min(w, h) / 80, 4, 16);
    // Rounded up so that a remainder gets its own block: 333 pixels in blocks of 4 make 84, the
    // last one a single pixel wide.
    const int bw = (w + b - 1) / b;
    const int bh = (h + b - 1) / b;
    std::vector<int> lo(static_cast<std::size_t>(bw) * bh, 255), hi(lo.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int i = y / b * bw + x / b;
            lo[i] = std::min<int>(lo[i], image.at(x, y));
            hi[i] = std::max<int>(hi[i], image.at(x, y));
        }
    }
    // -1 marks a block with too little contrast nearby; the second pass fills it.
    std::vector<int> threshold(lo.size(), -1);
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            int l = 255, u = 0;
            for (int y = std::max(0, by - nearRadius); y <= std::min(bh - 1, by + nearRadius);
                 ++y) {
                for (int x = std::max(0, bx - nearRadius); x <= std::min(bw - 1, bx + nearRadius);
                     ++x) {
                    l = std::min(l, lo[y * bw + x]);
                    u = std::max(u, hi[y * bw + x]);
                }
            }
            // The middle is rounded up and lies above l but not above u: levels 120 and 132 give
            // 126, so 120 is dark and 132 light. With less than 8 levels between them the
            // neighbourhood is taken as plain.
            if (u - l >= 8) {
                threshold[by * bw + bx] = (l + u + 1) / 2;
            }
        }
    }
    // A copy, so that the averages below read only thresholds found from contrast. Filling in
    // place would let one filled block feed the next and make the result depend on the order.
    std::vector<int> wide = threshold;
    const int global = histogramThreshold(image);
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            if (threshold[by * bw + bx] >= 0) {
                continue;
            }
            long sum = 0, n = 0;
            for (int y = std::max(0, by - 8); y <= std::min(bh - 1, by + 8); ++y) {
                for (int x = std::max(0, bx - 8); x <= std::min(bw - 1, bx + 8); ++x) {
                    if (threshold[y * bw + x] >= 0) {
                        sum += threshold[y * bw + x];
                        ++n;
                    }
                }
            }
            // Average over up to 17 x 17 blocks. With none to average, the minimum with lo keeps
            // the block light, since no pixel in it is below its own lowest value.
            wide[by * bw + bx] =
                n > 0 ? static_cast<int>(sum / n) : std::min(global, lo[by * bw + bx]);
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bits.set(x, y, image.at(x, y) < wide[y / b * bw + x / b] ? 1 : 0);
        }
    }
    return bits;
}

bool samePixels(const BinaryPixels& a, const BinaryPixels& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        if (!std::equal(a.row(y), a.row(y) + a.width(), b.row(y))) {
            return false;
        }
    }
    return true;
}

// Module centres of the symbol (drawn at kModule pixels, kQuiet modules of quiet zone) that the
// binary picture gets wrong, the quiet zone's ring of modules included.
int wrongModules(const BinaryPixels& bits, const test::MatrixSymbol& symbol, bool inverted) {
    int wrong = 0;
    // Starts at -2: with kQuiet at 4 the two inner rings of the quiet zone lie within the picture,
    // and a centre there that does not read as ground counts as wrong.
    for (int y = -2; y < symbol.side + 2; ++y) {
        for (int x = -2; x < symbol.side + 2; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < symbol.side && y < symbol.side;
            const int dark = inside && symbol.modules[moduleIndex(x, y)] ? 1 : 0;
            // Module 0 covers pixels 16 to 19 and is read at (0 + 4) * 4 + 2 = 18.
            const int px = (x + kQuiet) * kModule + kModule / 2;
            const int py = (y + kQuiet) * kModule + kModule / 2;
            wrong += bits.at(px, py) != (inverted ? 1 - dark : dark);
        }
    }
    return wrong;
}

test::GreyPicture symbolPicture(const test::MatrixSymbol& symbol) {
    return test::fromRaster(test::symbolPicture(symbol, kModule));
}

TEST(Binariser, NeighbourhoodThresholdKeepsEveryModule) {
    const test::MatrixSymbol symbol = test::encodeFullSymbol(5, 1, 3);
    const struct {
        const char* name;
        std::function<void(test::GreyPicture&)> change;
        bool inverted;
    } cases[] = {
        {"plain", [](test::GreyPicture&) {}, false},
        {"12 grey levels apart", [](test::GreyPicture& p) { test::setLevels(p, 120, 132); }, false},
        {"light falling off from 100% to 15%",
         [](test::GreyPicture& p) {
             const double w = p.width;
             test::relight(p, [&](double x, double) { return 1.0 - 0.85 * x / w; });
         },
         false},
        {"a shadow over the lower half",
         [](test::GreyPicture& p) {
             const double h = p.height;
             // Full light down to a third of the height, then a ramp, then 0.3 from two thirds on;
             // halfway down the factor is 0.65.
             test::relight(p, [&](double, double y) {
                 return std::clamp(1.0 - 0.7 * (y - h / 3) / (h / 3), 0.3, 1.0);
             });
         },
         false},
        {"light modules on a dark ground", [](test::GreyPicture& p) { test::invert(p); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::GreyPicture picture = symbolPicture(symbol);
        c.change(picture);
        EXPECT_EQ(wrongModules(adaptiveBinary(greyOf(picture)), symbol, c.inverted), 0);
    }
    // A single threshold cannot follow the falling light; the neighbourhood's can.
    test::GreyPicture falling = symbolPicture(symbol);
    const double w = falling.width;
    test::relight(falling, [&](double x, double) { return 1.0 - 0.85 * x / w; });
    // Also guards the falling-light case above: if one threshold could manage it, the zero wrong
    // modules there would prove little.
    EXPECT_GT(wrongModules(globalBinary(greyOf(falling)), symbol, false), 20);
}

// A symbol under a shadow, noise, a plain picture with one dark corner, and sizes that are
// no whole number of blocks: shared block ranges give what each binarisation alone gives.
TEST(Binariser, SharedBlockRangesGiveThePlainThresholds) {
    std::mt19937 random(11);
    std::vector<test::GreyPicture> pictures;
    test::GreyPicture shadowed =
        test::fromRaster(test::symbolPicture(test::encodeFullSymbol(7, 1, 3), 3));
    test::relight(shadowed, [](double x, double y) { return x + y < 120 ? 0.35 : 1.0; });
    pictures.push_back(shadowed);
    test::GreyPicture noise(333, 217);
    for (auto& v : noise.pixels) {
        v = static_cast<std::uint8_t>(random() % 256);
    }
    pictures.push_back(noise);
    // Blocks are 10 pixels here and the dark corner is 3 by 4 of them. Blocks along its edge get
    // (20 + 200 + 1) / 2 = 110, plain blocks up to eight away take the average of these, and those
    // farther off fall back to the global threshold or their own minimum. One picture thus takes
    // each branch.
    test::GreyPicture plain(1001, 803, 200);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 30; ++x) {
            plain.at(x, y) = 20;
        }
    }
    pictures.push_back(plain);
    for (const test::GreyPicture& p : pictures) {
        const GreyImage grey = greyOf(p);
        // Built once and used for both radii and the global threshold, so a call that changed it
        // would spoil the next comparison.
        const ThresholdBasis basis(grey);
        for (int radius : {1, 2}) {
            EXPECT_TRUE(
                samePixels(adaptiveBinary(basis, radius), plainAdaptiveBinary(grey, radius)))
                << p.width << " x " << p.height << ", radius " << radius;
        }
        BinaryPixels global(p.width, p.height);
        const int t = histogramThreshold(grey);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                global.set(x, y, grey.at(x, y) < t ? 1 : 0);
            }
        }
        EXPECT_TRUE(samePixels(globalBinary(basis), global)) << p.width << " x " << p.height;
    }
}

TEST(Binariser, PlainPictureHasNoDarkPixel) {
    // In a flat picture no block has contrast, so by the rule in plainAdaptiveBinary its threshold
    // is at most its lowest value, and no pixel is below that. 0 and 255 are the ends of the grey
    // range.
    for (int level : {0, 128, 255}) {
        const GreyImage flat =
            greyOf(test::GreyPicture(200, 120, static_cast<std::uint8_t>(level)));
        const BinaryPixels bits = adaptiveBinary(flat);
        int dark = 0;
        for (int y = 0; y < bits.height(); ++y) {
            for (int x = 0; x < bits.width(); ++x) {
                dark += bits.at(x, y);
            }
        }
        EXPECT_EQ(dark, 0) << level;
    }
}

TEST(Binariser, HistogramThresholdSplitsTheTwoPeaks) {
    for (const auto& [dark, light] : {std::pair{30, 220}, {100, 140}, {0, 20}}) {
        test::GreyPicture p(64, 64, static_cast<std::uint8_t>(light));
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 24; ++x) {
                p.at(x, y) = static_cast<std::uint8_t>(dark);
            }
        }
        const int t = histogramThreshold(greyOf(p));
        // Pixels below t are dark, so t must be above the dark level but may equal the light one:
        // for 30 and 220 any t from 31 to 220 separates them.
        EXPECT_GT(t, dark);
        EXPECT_LE(t, light);
        const BinaryPixels bits = globalBinary(greyOf(p));
        EXPECT_EQ(bits.at(0, 0), 1);
        EXPECT_EQ(bits.at(63, 63), 0);
        EXPECT_EQ(invertedBinary(bits).at(0, 0), 0);
    }
}

// Plain stretches of a row are counted sixteen pixels at once: the threshold is the one the
// same levels give scattered, where no two neighbours are alike.
TEST(Binariser, HistogramThresholdCountsPlainStretchesAsScatteredLevels) {
    std::mt19937 random(11);
    for (int picture = 0; picture < 40; ++picture) {
        test::GreyPicture plain(37 + picture * 7, 11 + picture % 5);
        std::vector<std::uint8_t> levels;
        for (std::size_t at = 0; at < plain.pixels.size();) {
            const std::uint8_t level = static_cast<std::uint8_t>(random() % 256);
            // 1 to 70 pixels, so stretches can be shorter or longer than sixteen; since at counts
            // through the whole picture, they can also run over row ends.
            const std::size_t stretch = 1 + random() % 70;
            for (std::size_t k = 0; k < stretch && at < plain.pixels.size(); ++k, ++at) {
                plain.pixels[at] = level;
            }
        }
        test::GreyPicture scattered = plain;
        // Shuffling changes the order and not how often each level occurs, so both histograms are
        // the same.
        std::shuffle(scattered.pixels.begin(), scattered.pixels.end(), random);
        EXPECT_EQ(histogramThreshold(greyOf(plain)), histogramThreshold(greyOf(scattered)))
            << "picture " << picture;
    }
}

TEST(Binariser, TurnedOverInPlaceAsTheInvertedCopyAndBack) {
    std::mt19937 random(3);
    test::GreyPicture p(45, 19);
    for (auto& v : p.pixels) {
        v = static_cast<std::uint8_t>(random());
    }
    const BinaryPixels bits = adaptiveBinary(greyOf(p));
    const BinaryPixels inverse = invertedBinary(bits);
    BinaryPixels turned = bits;
    invertBinary(turned);
    // Pass 0 compares after one inversion, pass 1 after a second, which has to bring the original
    // back.
    for (int pass = 0; pass < 2; ++pass) {
        const BinaryPixels& want = pass == 0 ? inverse : bits;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                ASSERT_EQ(turned.at(x, y), want.at(x, y)) << x << "," << y << " pass " << pass;
            }
        }
        invertBinary(turned);
    }
}

// A large picture's binarisations and median are made in the storage an earlier one left
// behind: whatever that held, larger, smaller or of the same size, the pixels are as made
// afresh.
TEST(Binariser, MadeInLeftStorageAsMadeAfresh) {
    std::mt19937 random(5);
    test::GreyPicture p(53, 29);
    for (auto& v : p.pixels) {
        v = static_cast<std::uint8_t>(random() % 64 + (random() % 3) * 90);
    }
    const GreyImage image = greyOf(p);
    const ThresholdBasis basis(image);
    const std::size_t size = static_cast<std::size_t>(p.width) * p.height;
    for (const std::size_t left : {size, size / 2, 3 * size}) {
        // 0 and 1 look like valid binary pixels and 0xFF does not. A binary pixel left unwritten
        // in reused storage would differ from the fresh result for at least one of them.
        for (const std::uint8_t held : {0, 1, 0xFF}) {
            SCOPED_TRACE(std::to_string(left) + " bytes of " + std::to_string(held));
            auto storage = [&] { return std::vector<std::uint8_t>(left, held); };
            // Compared with the call that names no radius, so 2 is taken to be the default.
            EXPECT_TRUE(samePixels(adaptiveBinary(basis, 2, storage()), adaptiveBinary(basis)));
            EXPECT_TRUE(samePixels(adaptiveBinary(basis, 1, storage()), adaptiveBinary(basis, 1)));
            EXPECT_TRUE(samePixels(globalBinary(basis, storage()), globalBinary(basis)));
            const GreyImage fresh = medianFiltered(image);
            const GreyImage reused = medianFiltered(image, storage());
            ASSERT_EQ(reused.width(), p.width);
            ASSERT_EQ(reused.height(), p.height);
            for (int y = 0; y < p.height; ++y) {
                ASSERT_TRUE(std::equal(fresh.row(y), fresh.row(y) + p.width, reused.row(y)));
            }
        }
    }
    // What is left is the storage of a picture of that size.
    BinaryPixels bits = adaptiveBinary(basis);
    // One byte per pixel with no padding, 53 * 29 = 1537 here; release hands the storage over and
    // leaves the picture empty.
    std::vector<std::uint8_t> released = bits.release();
    EXPECT_EQ(released.size(), size);
    EXPECT_TRUE(bits.empty());
    EXPECT_EQ(bits.width(), 0);
    GreyImage median = medianFiltered(image);
    EXPECT_EQ(median.release().size(), size);
    EXPECT_EQ(median.width(), 0);
}

TEST(Binariser, MedianOfEveryNeighbourhood) {
    std::mt19937 random(7);
    test::GreyPicture p(37, 23);
    for (auto& v : p.pixels) {
        v = static_cast<std::uint8_t>(random());
    }
    const GreyImage image = greyOf(p);
    const GreyImage median = medianFiltered(image);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            std::uint8_t window[9];
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // Coordinates are clamped at the edges, so border pixels count more than once:
                    // at (0, 0) the corner pixel fills four of the nine places.
                    window[n++] = image.at(std::clamp(x + dx, 0, p.width - 1),
                                           std::clamp(y + dy, 0, p.height - 1));
                }
            }
            std::nth_element(window, window + 4, window + 9);
            ASSERT_EQ(median.at(x, y), window[4]) << x << "," << y;
        }
    }
}

TEST(Binariser, MedianRemovesSpecksAndKeepsModules) {
    const test::MatrixSymbol symbol = test::encodeFullSymbol(3, 2, 9);
    test::GreyPicture picture = symbolPicture(symbol);
    test::addSaltAndPepper(picture, 0.08, 11);
    // Shows that the specks do harm without the filter; otherwise the bound below would say
    // nothing about it.
    EXPECT_GT(wrongModules(adaptiveBinary(greyOf(picture)), symbol, false), 10);
    // A module centre is read at offset 2 of four pixels, so its 3 x 3 window covers offsets 1 to
    // 3 and stays inside the module: a single speck is outvoted and the module keeps its level.
    EXPECT_LE(wrongModules(adaptiveBinary(medianFiltered(greyOf(picture))), symbol, false), 2);
}

}  // namespace
}  // namespace glyphor
