#include "locate/finder_triple.h"

#include <algorithm>
#include <cmath>

namespace glyphor {
namespace {

// Perspective of up to about 15% of the side bends the corner and the legs this far.
constexpr double kMaxCosine = 0.4;
constexpr double kMaxLegRatio = 1.7;
constexpr double kMaxSizeRatio = 2.3;
// Noise makes finder-like crossings that few rows confirm; among the three, the middle count
// tells a real corner from noise that happens to lie square, while one finder cut by a speck
// or an edge may be seen on a single row.
constexpr double kCountWeight = 1.0;

// The best corner of candidates i, j and k as a symbol's top-left, with length(a, b) the
// distance between two candidates; a score of 1e9 when no corner can be one.
template <class Length>
FinderTriple bestTriple(const std::vector<FinderCandidate>& candidates, int i, int j, int k,
                        const Length& length, int mostCount) {
    FinderTriple best;
    best.score = 1e9;
    const int members[3] = {i, j, k};
    const double sizes[3] = {candidates[i].moduleSize, candidates[j].moduleSize,
                             candidates[k].moduleSize};
    const double sizeRatio =
        *std::max_element(sizes, sizes + 3) / *std::min_element(sizes, sizes + 3);
    if (sizeRatio > kMaxSizeRatio) {
        return best;
    }
    const double moduleSize = (sizes[0] + sizes[1] + sizes[2]) / 3;
    int counts[3] = {candidates[i].count, candidates[j].count, candidates[k].count};
    std::sort(counts, counts + 3);
    const double unconfirmed =
        mostCount > 0 ? kCountWeight * (1 - static_cast<double>(counts[1]) / mostCount) : 0;
    for (int corner = 0; corner < 3; ++corner) {
        const FinderCandidate& c = candidates[members[corner]];
        int p = members[(corner + 1) % 3];
        int q = members[(corner + 2) % 3];
        const double ax = candidates[p].centre.x - c.centre.x;
        const double ay = candidates[p].centre.y - c.centre.y;
        const double bx = candidates[q].centre.x - c.centre.x;
        const double by = candidates[q].centre.y - c.centre.y;
        const double la = length(members[corner], p);
        const double lb = length(members[corner], q);
        if (la <= 0 || lb <= 0) {
            continue;
        }
        const double cosine = (ax * bx + ay * by) / (la * lb);
        const double legRatio = std::max(la, lb) / std::min(la, lb);
        if (std::abs(cosine) > kMaxCosine || legRatio > kMaxLegRatio) {
            continue;
        }
        const double side = (la + lb) / 2 / moduleSize + 7;
        if (side < 15 || side > 190) {
            continue;
        }
        // How far the side is from one a version has.
        const double off = std::abs(std::remainder(side - 17, 4.0)) / 2;
        const double score =
            2 * std::abs(cosine) + (legRatio - 1) + (sizeRatio - 1) + 0.2 * off + unconfirmed;
        if (score < best.score) {
            // Read clockwise on screen (y down): top-left, top-right, bottom-left.
            if (ax * by - ay * bx < 0) {
                std::swap(p, q);
            }
            best = {members[corner], p, q, score, side};
        }
    }
    return best;
}

// The distances of every pair, each once rather than for each of the triples it is in.
class PairLengths {
  public:
    explicit PairLengths(const std::vector<FinderCandidate>& candidates)
        : n_(candidates.size()), lengths_(n_ * n_, 0) {
        for (std::size_t a = 0; a < n_; ++a) {
            for (std::size_t b = a + 1; b < n_; ++b) {
                const double dx = candidates[b].centre.x - candidates[a].centre.x;
                const double dy = candidates[b].centre.y - candidates[a].centre.y;
                lengths_[a * n_ + b] = lengths_[b * n_ + a] = std::sqrt(dx * dx + dy * dy);
            }
        }
    }
    double operator()(int a, int b) const {
        return lengths_[static_cast<std::size_t>(a) * n_ + static_cast<std::size_t>(b)];
    }

  private:
    std::size_t n_;
    std::vector<double> lengths_;
};

}  // namespace

std::vector<FinderTriple> chooseFinderTriples(const std::vector<FinderCandidate>& candidates,
                                              int maxTriples) {
    std::vector<FinderTriple> triples;
    const int n = static_cast<int>(candidates.size());
    const PairLengths length(candidates);
    int mostCount = 0;
    for (const FinderCandidate& c : candidates) {
        mostCount = std::max(mostCount, c.count);
    }
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            for (int k = j + 1; k < n; ++k) {
                const FinderTriple best = bestTriple(candidates, i, j, k, length, mostCount);
                if (best.score < 1e9) {
                    triples.push_back(best);
                }
            }
        }
    }
    std::sort(triples.begin(), triples.end(),
              [](const FinderTriple& a, const FinderTriple& b) { return a.score < b.score; });
    if (static_cast<int>(triples.size()) > maxTriples) {
        triples.resize(maxTriples);
    }
    return triples;
}

bool hasFinderTriple(const std::vector<FinderCandidate>& candidates) {
    const int n = static_cast<int>(candidates.size());
    const PairLengths length(candidates);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            for (int k = j + 1; k < n; ++k) {
                if (bestTriple(candidates, i, j, k, length, 0).score < 1e9) {
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace glyphor
