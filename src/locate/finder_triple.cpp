#include "locate/finder_triple.h"

#include <algorithm>
#include <cmath>

namespace glyphor {
namespace {

// Perspective of up to about 15% of the side bends the corner and the legs this far.
constexpr double kMaxCosine = 0.4;
constexpr double kMaxLegRatio = 1.7;
constexpr double kMaxSizeRatio = 2.3;

}  // namespace

std::vector<FinderTriple> chooseFinderTriples(const std::vector<FinderCandidate>& candidates,
                                              int maxTriples) {
    std::vector<FinderTriple> triples;
    const int n = static_cast<int>(candidates.size());
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            for (int k = j + 1; k < n; ++k) {
                const int members[3] = {i, j, k};
                const double sizes[3] = {candidates[i].moduleSize, candidates[j].moduleSize,
                                         candidates[k].moduleSize};
                const double sizeRatio =
                    *std::max_element(sizes, sizes + 3) / *std::min_element(sizes, sizes + 3);
                if (sizeRatio > kMaxSizeRatio) {
                    continue;
                }
                const double moduleSize = (sizes[0] + sizes[1] + sizes[2]) / 3;
                FinderTriple best;
                best.score = 1e9;
                for (int corner = 0; corner < 3; ++corner) {
                    const FinderCandidate& c = candidates[members[corner]];
                    int p = members[(corner + 1) % 3];
                    int q = members[(corner + 2) % 3];
                    const double ax = candidates[p].centre.x - c.centre.x;
                    const double ay = candidates[p].centre.y - c.centre.y;
                    const double bx = candidates[q].centre.x - c.centre.x;
                    const double by = candidates[q].centre.y - c.centre.y;
                    const double la = std::sqrt(ax * ax + ay * ay);
                    const double lb = std::sqrt(bx * bx + by * by);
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
                        2 * std::abs(cosine) + (legRatio - 1) + (sizeRatio - 1) + 0.2 * off;
                    if (score < best.score) {
                        // Read clockwise on screen (y down): top-left, top-right, bottom-left.
                        if (ax * by - ay * bx < 0) {
                            std::swap(p, q);
                        }
                        best = {members[corner], p, q, score, side};
                    }
                }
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

}  // namespace glyphor
