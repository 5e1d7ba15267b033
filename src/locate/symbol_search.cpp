#include "locate/symbol_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "image/grey_image.h"
#include "locate/binariser.h"
#include "locate/finder_candidate_search.h"
#include "locate/finder_triple.h"
#include "locate/median_filter.h"
#include "locate/picture_scans.h"
#include "locate/upright_locator.h"

namespace glyphor {
namespace {

constexpr int kMaxCandidates = 40;
// Triples tried, per binarisation and in all: more than a few best ones seldom read a
// symbol the others did not.
constexpr int kMaxTriplesPerBinarisation = 6;
// For one symbol, the first binarisation's triples of each polarity tried before the sheared
// search, the rest after it: over the corpus, the Micro QR and rMQR corpus and the photographs,
// 235 of the 241 symbols the first binarisation read were read at its first or second triple,
// while a sheared symbol's finders make triples that its locators try in vain.
constexpr int kTriplesBeforeSheared = 2;
constexpr int kMaxTriples = 24;
// Reading every symbol: every candidate is kept, and the work grows with what is found: a
// budget of triples to begin with, and more for each symbol read.
constexpr int kMaxCandidatesEvery = kQrSearchCandidatesEvery;
constexpr int kMaxTriplesPerBinarisationEvery = 64;
constexpr int kMaxTriplesEvery = 256;
constexpr int kTriplesPerSymbolFound = 8;
// A symbol's finders are among the nearest candidates of like module size of each other.
constexpr int kNeighbours = 8;
constexpr double kMaxNeighbourSizeRatio = 1.9;
// Two finders of one symbol differ in size by at most this, as in a triple.
constexpr double kMaxPairSizeRatio = 2.3;

// Every other pixel of every other row: enough to tell binarisations apart, packed 64 to a
// word so that comparing two costs a popcount per word.
struct Fingerprint {
    std::vector<std::uint64_t> words;
    std::size_t samples = 0;
};

// The even bits of a byte, as four bits.
constexpr std::array<std::uint8_t, 256> kEvenBits = [] {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        for (int b = 0; b < 4; ++b) {
            table[v] |= ((v >> (2 * b)) & 1) << b;
        }
    }
    return table;
}();

Fingerprint fingerprint(const BinaryPixels& bits) {
    Fingerprint print;
    const std::size_t perRow = static_cast<std::size_t>((bits.width() + 1) / 2);
    print.samples = perRow * static_cast<std::size_t>((bits.height() + 1) / 2);
    print.words.assign((print.samples + 63) / 64 + 1, 0);
    std::size_t k = 0;
    // Eight samples at a time: the low bit of each of eight pixels gathered into a byte by a
    // multiply, then its even bits.
    auto eightPixels = [](const std::uint8_t* at) -> std::uint64_t {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        const std::uint64_t packed = ((word & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56;
        return kEvenBits[packed];
    };
    for (int y = 0; y < bits.height(); y += 2) {
        const std::uint8_t* row = bits.row(y);
        int x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; x + 16 <= bits.width(); x += 16, k += 8) {
                const std::uint64_t samples = eightPixels(row + x) | eightPixels(row + x + 8) << 4;
                print.words[k / 64] |= samples << (k % 64);
                if (k % 64 > 56) {
                    print.words[k / 64 + 1] |= samples >> (64 - k % 64);
                }
            }
        }
        for (; x < bits.width(); x += 2, ++k) {
            print.words[k / 64] |= static_cast<std::uint64_t>(row[x] & 1) << (k % 64);
        }
    }
    print.words.pop_back();
    return print;
}

bool nearlyEqual(const Fingerprint& a, const Fingerprint& b) {
    std::size_t differing = 0;
    for (std::size_t k = 0; k < a.words.size(); ++k) {
        differing += static_cast<std::size_t>(std::popcount(a.words[k] ^ b.words[k]));
    }
    return differing * 500 < a.samples;
}

bool mostlyDarkBorder(const BinaryPixels& bits) {
    std::size_t dark = 0;
    const int w = bits.width();
    const int h = bits.height();
    for (int x = 0; x < w; ++x) {
        dark += bits.at(x, 0) + bits.at(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        dark += bits.at(0, y) + bits.at(w - 1, y);
    }
    return dark > static_cast<std::size_t>(w + h);
}

// A triple tried in one binarisation, and the versions of the grids located from it that
// were offered and not read.
struct TriedTriple {
    int binarisation = 0;
    std::array<PicturePoint, 3> centres;
    double moduleSize = 0;
    std::vector<int> offered;

    // The same finders in the same roles: each centre within a module and a half.
    bool sameFinders(const FinderCandidate& tl, const FinderCandidate& tr,
                     const FinderCandidate& bl) const {
        const FinderCandidate* now[3] = {&tl, &tr, &bl};
        for (int k = 0; k < 3; ++k) {
            if (std::hypot(now[k]->centre.x - centres[k].x, now[k]->centre.y - centres[k].y) >
                1.5 * moduleSize) {
                return false;
            }
        }
        return true;
    }
};

// The triples of every candidate with its nearest neighbours of like module size, best first;
// their number grows with the candidates', not with its cube.
// The candidates in square cells, so that each finds its nearest neighbours in the cells
// round it rather than among all.
class CandidateCells {
  public:
    explicit CandidateCells(const std::vector<FinderCandidate>& candidates) {
        double x0 = 0;
        double y0 = 0;
        double x1 = 1;
        double y1 = 1;
        for (const FinderCandidate& c : candidates) {
            x1 = std::max(x1, c.centre.x + 1);
            y1 = std::max(y1, c.centre.y + 1);
        }
        // About two candidates a cell where they are spread evenly.
        const double n = static_cast<double>(std::max<std::size_t>(candidates.size(), 1));
        size_ = std::max(8.0, std::sqrt((x1 - x0) * (y1 - y0) * 2 / n));
        columns_ = static_cast<int>(x1 / size_) + 1;
        rows_ = static_cast<int>(y1 / size_) + 1;
        first_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
        for (const FinderCandidate& c : candidates) {
            ++first_[cellOf(c.centre) + 1];
        }
        for (std::size_t k = 1; k < first_.size(); ++k) {
            first_[k] += first_[k - 1];
        }
        members_.resize(candidates.size());
        std::vector<int> next(first_.begin(), first_.end() - 1);
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            members_[next[cellOf(candidates[k].centre)]++] = static_cast<int>(k);
        }
    }

    // Calls visit(j) for the candidates of every cell at ring r (Chebyshev distance in cells)
    // round the cell of p; false when the ring lies wholly outside the grid.
    template <class Visit>
    bool ring(PicturePoint p, int r, const Visit& visit) const {
        const int cx = static_cast<int>(p.x / size_);
        const int cy = static_cast<int>(p.y / size_);
        bool any = false;
        for (int y = cy - r; y <= cy + r; ++y) {
            if (y < 0 || y >= rows_) {
                continue;
            }
            const int step = y == cy - r || y == cy + r ? 1 : 2 * r;
            for (int x = cx - r; x <= cx + r; x += std::max(step, 1)) {
                if (x < 0 || x >= columns_) {
                    continue;
                }
                any = true;
                const std::size_t cell = static_cast<std::size_t>(y) * columns_ + x;
                for (int m = first_[cell]; m < first_[cell + 1]; ++m) {
                    visit(members_[m]);
                }
            }
        }
        return any;
    }

    double size() const { return size_; }

  private:
    std::size_t cellOf(PicturePoint p) const {
        return static_cast<std::size_t>(static_cast<int>(p.y / size_)) * columns_ +
               static_cast<int>(p.x / size_);
    }

    double size_ = 8;
    int columns_ = 1;
    int rows_ = 1;
    std::vector<int> first_;
    std::vector<int> members_;
};

// The triples of every candidate with its nearest neighbours of like module size, best first;
// their number grows with the candidates', not with its cube.
std::vector<FinderTriple> nearbyTriples(const std::vector<FinderCandidate>& candidates) {
    const int n = static_cast<int>(candidates.size());
    const CandidateCells cells(candidates);
    std::vector<FinderTriple> triples;
    std::vector<std::array<int, 3>> seen;
    std::vector<std::pair<double, int>> near;
    std::vector<FinderCandidate> group;
    std::vector<int> members;
    for (int i = 0; i < n; ++i) {
        const FinderCandidate& c = candidates[i];
        near.clear();
        auto consider = [&](int j) {
            const FinderCandidate& o = candidates[j];
            if (j == i || std::max(o.moduleSize, c.moduleSize) >
                              kMaxNeighbourSizeRatio * std::min(o.moduleSize, c.moduleSize)) {
                return;
            }
            const double dx = o.centre.x - c.centre.x;
            const double dy = o.centre.y - c.centre.y;
            near.emplace_back(dx * dx + dy * dy, j);
        };
        // Ring by ring, until the nearest found lie closer than any cell further out can.
        for (int r = 0; cells.ring(c.centre, r, consider); ++r) {
            if (static_cast<int>(near.size()) >= kNeighbours) {
                std::nth_element(near.begin(), near.begin() + (kNeighbours - 1), near.end());
                const double reach = r * cells.size();
                if (near[kNeighbours - 1].first <= reach * reach) {
                    break;
                }
            }
        }
        const int k = std::min<int>(kNeighbours, static_cast<int>(near.size()));
        std::partial_sort(near.begin(), near.begin() + k, near.end());
        group.assign(1, c);
        members.assign(1, i);
        for (int m = 0; m < k; ++m) {
            group.push_back(candidates[near[m].second]);
            members.push_back(near[m].second);
        }
        for (FinderTriple t : chooseFinderTriples(group, 1 << 10)) {
            // Only those through this candidate: the others are some neighbour's own.
            if (t.topLeft != 0 && t.topRight != 0 && t.bottomLeft != 0) {
                continue;
            }
            t.topLeft = members[t.topLeft];
            t.topRight = members[t.topRight];
            t.bottomLeft = members[t.bottomLeft];
            std::array<int, 3> key{t.topLeft, t.topRight, t.bottomLeft};
            std::sort(key.begin(), key.end());
            seen.push_back(key);
            triples.push_back(t);
        }
    }
    // A triple found from each of its three members once.
    std::vector<int> order(triples.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        order[k] = static_cast<int>(k);
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return seen[a] != seen[b] ? seen[a] < seen[b] : triples[a].score < triples[b].score;
    });
    std::vector<FinderTriple> unique;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k == 0 || seen[order[k]] != seen[order[k - 1]]) {
            unique.push_back(triples[order[k]]);
        }
    }
    std::stable_sort(
        unique.begin(), unique.end(),
        [](const FinderTriple& a, const FinderTriple& b) { return a.score < b.score; });
    return unique;
}

// Where the closer neighbourhood looks for a finder a shadow's edge hid, when no binarisation
// gave a triple: round the patterns found before, and where the third finder of two of them
// would lie, the pair a side or the diagonal of the symbol's square, with room for a view from
// aside. None when those places cover half the picture or more: the whole is scanned then.
std::optional<std::vector<PixelBox>> placesOfThirdFinders(
    const std::array<std::vector<FinderCandidate>, 2>& foundBefore, int width, int height) {
    const double half = static_cast<double>(width) * height / 2;
    double area = 0;
    std::vector<PixelBox> boxes;
    auto add = [&](PixelBox box) {
        box.x0 = std::max(box.x0, 0);
        box.y0 = std::max(box.y0, 0);
        box.x1 = std::min(box.x1, width);
        box.y1 = std::min(box.y1, height);
        if (box.x0 < box.x1 && box.y0 < box.y1) {
            area += static_cast<double>(box.x1 - box.x0) * (box.y1 - box.y0);
            boxes.push_back(box);
        }
        return area < half;
    };
    for (const std::vector<FinderCandidate>& found : foundBefore) {
        // One of each pattern that several binarisations found.
        std::vector<FinderCandidate> patterns;
        for (const FinderCandidate& c : found) {
            const bool again = std::any_of(patterns.begin(), patterns.end(), [&](const auto& o) {
                return std::hypot(o.centre.x - c.centre.x, o.centre.y - c.centre.y) <
                       2 * std::max(o.moduleSize, c.moduleSize);
            });
            if (!again) {
                patterns.push_back(c);
                if (!add(boxAround(c))) {
                    return std::nullopt;
                }
            }
        }
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            for (std::size_t j = i + 1; j < patterns.size(); ++j) {
                const FinderCandidate& a = patterns[i];
                const FinderCandidate& b = patterns[j];
                const double small = std::min(a.moduleSize, b.moduleSize);
                const double large = std::max(a.moduleSize, b.moduleSize);
                const double m = (a.moduleSize + b.moduleSize) / 2;
                const double dx = b.centre.x - a.centre.x;
                const double dy = b.centre.y - a.centre.y;
                const double d = std::hypot(dx, dy);
                // Two finders of one symbol: of like size, and a side or a diagonal apart.
                const double side = d / m + 7;
                const double diagonalSide = d / (std::sqrt(2.0) * m) + 7;
                if (large > kMaxPairSizeRatio * small ||
                    ((side < 15 || side > 190) && (diagonalSide < 15 || diagonalSide > 190))) {
                    continue;
                }
                const int reach = static_cast<int>(0.25 * d + 6 * m) + 4;
                const PicturePoint middle{(a.centre.x + b.centre.x) / 2,
                                          (a.centre.y + b.centre.y) / 2};
                // A quarter turn of the pair's direction.
                const double px = -dy;
                const double py = dx;
                const PicturePoint places[] = {
                    {a.centre.x + px, a.centre.y + py},     {a.centre.x - px, a.centre.y - py},
                    {b.centre.x + px, b.centre.y + py},     {b.centre.x - px, b.centre.y - py},
                    {middle.x + px / 2, middle.y + py / 2}, {middle.x - px / 2, middle.y - py / 2}};
                for (const PicturePoint& c : places) {
                    const int x = static_cast<int>(c.x);
                    const int y = static_cast<int>(c.y);
                    if (!add({x - reach, y - reach, x + reach + 1, y + reach + 1})) {
                        return std::nullopt;
                    }
                }
            }
        }
    }
    return boxes;
}

// A finder's own pattern, seven modules across, and a module beyond it.
std::array<PicturePoint, 4> squareAbout(const FinderCandidate& c) {
    const double r = 4.5 * c.moduleSize;
    const PicturePoint p = c.centre;
    return {PicturePoint{p.x - r, p.y - r}, PicturePoint{p.x + r, p.y - r},
            PicturePoint{p.x + r, p.y + r}, PicturePoint{p.x - r, p.y + r}};
}

}  // namespace

int searchSymbols(const GreyImage& grey, const SymbolAcceptor& accept, bool every,
                  const std::vector<std::array<PicturePoint, 4>>& read) {
    PictureScans scans(grey);
    return searchSymbols(scans, accept, every, read);
}

int searchSymbols(PictureScans& scans, const SymbolAcceptor& accept, bool every,
                  const std::vector<std::array<PicturePoint, 4>>& read,
                  const std::function<bool()>& afterFirst, bool histogramFirst,
                  std::vector<std::array<PicturePoint, 4>>* tripleFinders) {
    const GreyImage& grey = scans.grey();
    if (grey.width() == 0 || grey.height() == 0) {
        return 0;
    }
    std::vector<std::array<PicturePoint, 4>> taken = read;
    int triplesTried = 0;
    // The triples tried so far, by the binarisation they were found in.
    std::vector<TriedTriple> triedBefore;
    int binarisation = 0;
    // The best triples of each polarity a binarisation tries: those from firstTriple on, up to
    // lastTriple; from a later one, the same binarisation goes on where it stopped.
    int firstTriple = 0;
    int lastTriple = kMaxTriplesPerBinarisation;
    // Grids located and handed to accept, read or not.
    int offered = 0;
    auto budget = [&] {
        return every ? kMaxTriplesEvery + kTriplesPerSymbolFound * static_cast<int>(taken.size())
                     : kMaxTriples;
    };
    auto known = [&](PicturePoint p) {
        for (const auto& q : taken) {
            if (insideQuadrilateral(q, p)) {
                return true;
            }
        }
        return false;
    };
    // makeBits gives the pixels the candidates were found in, made only when a triple needs
    // them.
    auto searchIn = [&](std::vector<FinderCandidate> candidates, const auto& makeBits) -> bool {
        if (every) {
            // What lies inside a symbol already read is part of it.
            std::erase_if(candidates, [&](const FinderCandidate& c) { return known(c.centre); });
        }
        std::vector<FinderTriple> triples;
        if (!every) {
            triples = chooseFinderTriples(candidates, lastTriple);
            triples.erase(triples.begin(),
                          triples.begin() + std::min<std::size_t>(firstTriple, triples.size()));
        } else {
            // The most often found are the same as for one symbol.
            const std::size_t most = std::min<std::size_t>(candidates.size(), kMaxCandidates);
            triples = chooseFinderTriples(
                std::vector<FinderCandidate>(candidates.begin(), candidates.begin() + most),
                kMaxTriplesPerBinarisationEvery);
        }
        // The best of the most often found first, as for one symbol; then, reading every
        // symbol, every candidate's triples with its neighbours, formed only while a candidate
        // is left that no symbol read explains.
        const bool nearbyToo = every && static_cast<int>(candidates.size()) > 3;
        if (triples.empty() && !nearbyToo) {
            return false;
        }
        // The pixels and locators are made for the first triple tried.
        std::optional<UprightLocator> upright;
        std::optional<SymbolLocator> tilted;
        const SymbolAcceptor take = [&](SampledSymbol& symbol) {
            ++offered;
            if (!accept(symbol)) {
                return false;
            }
            taken.push_back(symbol.corners);
            return true;
        };
        std::vector<bool> used(candidates.size(), false);
        std::set<std::array<int, 3>> triedHere;
        bool tookAlone = false;
        // True once a symbol is taken alone or the triples are spent.
        auto tryTriples = [&](const std::vector<FinderTriple>& list) {
            for (const FinderTriple& t : list) {
                if (triplesTried >= budget()) {
                    return true;
                }
                if (used[t.topLeft] || used[t.topRight] || used[t.bottomLeft]) {
                    continue;
                }
                const FinderCandidate& tl = candidates[t.topLeft];
                const FinderCandidate& tr = candidates[t.topRight];
                const FinderCandidate& bl = candidates[t.bottomLeft];
                if (known(tl.centre)) {
                    continue;
                }
                if (every) {
                    std::array<int, 3> key{t.topLeft, t.topRight, t.bottomLeft};
                    std::sort(key.begin(), key.end());
                    if (!triedHere.insert(key).second) {
                        continue;
                    }
                }
                ++triplesTried;
                // The same finders in an earlier binarisation: the versions whose grids were
                // located there are the ones worth sampling again.
                const std::vector<int>* before = nullptr;
                if (!every) {
                    for (const TriedTriple& old : triedBefore) {
                        if (old.binarisation != binarisation && old.sameFinders(tl, tr, bl)) {
                            before = &old.offered;
                            break;
                        }
                    }
                }
                if (!upright) {
                    const BinaryPixels& bits = makeBits();
                    upright.emplace(bits, grey);
                    tilted.emplace(bits);
                }
                TriedTriple attempt{binarisation,
                                    {tl.centre, tr.centre, bl.centre},
                                    (tl.moduleSize + tr.moduleSize + bl.moduleSize) / 3,
                                    {}};
                const bool located =
                    upright->locate(tl, tr, bl, take) ||
                    tilted->locate(tl, tr, bl, t.estimatedSide, take, &attempt.offered, before,
                                   before && !before->empty());
                // Grids the locator judged hopeless without offering them count as offered.
                offered += attempt.offered.empty() ? 0 : 1;
                if (!every) {
                    triedBefore.push_back(std::move(attempt));
                    if (!located && tripleFinders) {
                        for (const FinderCandidate* c : {&tl, &tr, &bl}) {
                            tripleFinders->push_back(squareAbout(*c));
                        }
                    }
                }
                if (located) {
                    if (!every) {
                        tookAlone = true;
                        return true;
                    }
                    used[t.topLeft] = used[t.topRight] = used[t.bottomLeft] = true;
                }
            }
            return false;
        };
        if (tryTriples(triples) || !nearbyToo) {
            return tookAlone;
        }
        const bool left = [&] {
            for (std::size_t k = 0; k < candidates.size(); ++k) {
                if (!used[k] && !known(candidates[k].centre)) {
                    return true;
                }
            }
            return false;
        }();
        if (left) {
            tryTriples(nearbyTriples(candidates));
        }
        return false;
    };
    // With the triples spent no binarisation or scan can read anything more.
    auto spent = [&] { return triplesTried >= budget(); };
    const int maxCandidates = every ? kMaxCandidatesEvery : kMaxCandidates;
    // A binarisation that differs from one tried before in hardly any pixel finds nothing new.
    std::vector<Fingerprint> tried;
    bool settled = false;
    // Noise binarised into specks holds finder-like runs everywhere; runs without the
    // contrast noise hardly makes are not followed up.
    const int contrastFloor = scans.contrastFloor();
    // For one symbol, the patterns of each polarity that the binarisations found.
    std::array<std::vector<FinderCandidate>, 2> foundBefore;
    // levels: the grey levels the pixels were made from; shared: which of the binarisations
    // other searches make too, if it is one; within: the boxes the scan keeps to, if any.
    auto tryBoth = [&](BinaryPixels& bits, const GreyImage& levels,
                       std::optional<SharedBinarisation> shared,
                       const std::vector<PixelBox>* within = nullptr) -> bool {
        const bool goingOn = firstTriple > 0;
        std::optional<Fingerprint> print;
        if (!goingOn) {
            ++binarisation;
            print = fingerprint(bits);
            for (const auto& before : tried) {
                if (nearlyEqual(before, *print)) {
                    return false;
                }
            }
        }
        // A symbol's quiet zone is its ground: on a mostly dark border, light modules on a
        // dark ground come first.
        const bool darkGround = mostlyDarkBorder(bits);
        // The light patterns are located in the pixels turned over, and the pixels are
        // turned back before the dark ones are, and before anyone else sees them.
        struct TurnBack {
            BinaryPixels& bits;
            bool over = false;
            const BinaryPixels& as(bool wanted) {
                if (over != wanted) {
                    invertBinary(bits);
                    over = wanted;
                }
                return bits;
            }
            ~TurnBack() { as(false); }
        } pixels{bits};
        auto asIs = [&]() -> const BinaryPixels& { return pixels.as(false); };
        auto inverted = [&]() -> const BinaryPixels& { return pixels.as(true); };
        int unexplained = 0;
        auto searchCounting = [&](const std::vector<FinderCandidate>& candidates,
                                  const auto& makeBits) {
            const bool found = searchIn(candidates, makeBits);
            for (const FinderCandidate& c : candidates) {
                unexplained += !known(c.centre);
            }
            return found;
        };
        // Both polarities from one scan of the rows.
        const auto [darkCandidates, lightCandidates] = [&] {
            if (shared) {
                return scans.candidates(*shared, bits, maxCandidates);
            }
            if (within) {
                return findFinderCandidatesWithin(bits, *within, maxCandidates, &levels,
                                                  contrastFloor);
            }
            return findFinderCandidatesOfBoth(bits, maxCandidates, &levels, contrastFloor);
        }();
        if (!every && !goingOn) {
            foundBefore[0].insert(foundBefore[0].end(), darkCandidates.begin(),
                                  darkCandidates.end());
            foundBefore[1].insert(foundBefore[1].end(), lightCandidates.begin(),
                                  lightCandidates.end());
        }
        if (!darkGround && searchCounting(darkCandidates, asIs)) {
            return true;
        }
        if (spent()) {
            return false;
        }
        if (searchCounting(lightCandidates, inverted)) {
            return true;
        }
        if (spent()) {
            return false;
        }
        if (darkGround && searchCounting(darkCandidates, asIs)) {
            return true;
        }
        // Every symbol read and no candidate left over: another binarisation would find the
        // same patterns again.
        settled = every && !taken.empty() && unexplained == 0;
        if (print) {
            tried.push_back(std::move(*print));
        }
        return false;
    };
    // The binarisations of the picture share its block ranges and histogram.
    const ThresholdBasis& basis = scans.basis();
    // The pictures made for one binarisation leave their storage to the next. The median image
    // and its pixels take the shared pixels' storage: a later search wanting those has them
    // made again for less than two more pictures' fresh pages.
    auto filtered = [&] {
        scans.setAside(SharedBinarisation::Neighbourhood);
        scans.setAside(SharedBinarisation::Histogram);
        GreyImage median = medianFiltered(grey, scans.storage());
        BinaryPixels bits = adaptiveBinary(ThresholdBasis(median), 2, scans.storage());
        const bool found = tryBoth(bits, median, std::nullopt);
        scans.keepStorage(bits.release());
        scans.keepStorage(median.release());
        return found;
    };
    histogramFirst = histogramFirst && !every;
    auto byHistogram = [&] {
        return tryBoth(scans.binary(SharedBinarisation::Histogram), grey,
                       SharedBinarisation::Histogram);
    };
    if (histogramFirst && byHistogram()) {
        return 1;
    }
    auto byNeighbourhood = [&] {
        return tryBoth(scans.binary(SharedBinarisation::Neighbourhood), grey,
                       SharedBinarisation::Neighbourhood);
    };
    const bool shearedBetween = !every && afterFirst;
    if (shearedBetween) {
        lastTriple = kTriplesBeforeSheared;
    }
    const std::size_t triedBeforeFirst = tried.size();
    bool done = !spent() && (byNeighbourhood() || settled);
    lastTriple = kMaxTriplesPerBinarisation;
    if (!done && shearedBetween) {
        if (afterFirst()) {
            return 1;
        }
        // The first binarisation's other triples, unless it was passed over as like one before.
        if (tried.size() > triedBeforeFirst && !spent()) {
            firstTriple = kTriplesBeforeSheared;
            done = byNeighbourhood();
            firstTriple = 0;
        }
    }
    // One symbol: the histogram's threshold reads the modules of a symbol the neighbourhood
    // found and located but misjudged, and the closer neighbourhood finds the finders a
    // shadow's edge hid from every binarisation before; where those found nothing of the
    // kind, they find nothing more.
    if (!done && !histogramFirst && !spent() && (every || offered > 0)) {
        done = byHistogram() || settled;
    }
    if (!done && !spent()) {
        done = filtered() || settled;
    }
    if (!done && !spent() && (every || triplesTried == 0)) {
        const std::optional<std::vector<PixelBox>> within =
            every ? std::nullopt : placesOfThirdFinders(foundBefore, grey.width(), grey.height());
        if (!within || !within->empty()) {
            BinaryPixels bits = adaptiveBinary(basis, 1, scans.storage());
            done = tryBoth(bits, grey, std::nullopt, within ? &*within : nullptr);
            scans.keepStorage(bits.release());
        }
    }
    if (done) {
        return every ? static_cast<int>(taken.size()) : 1;
    }
    return static_cast<int>(taken.size());
}

}  // namespace glyphor
