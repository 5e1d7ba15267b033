#pragma once

#include <vector>

#include "locate/finder_candidate_search.h"

namespace glyphor {

// Three candidates that could be one symbol's finder patterns, named as the symbol is read,
// with a score: 0 for a perfect square corner of equal patterns, larger for worse.
struct FinderTriple {
    int topLeft = 0;
    int topRight = 0;
    int bottomLeft = 0;
    double score = 0;
    // The symbol's side in modules as the centres' distance gives it.
    double estimatedSide = 0;
};

// Every triple whose geometry can be a symbol (close to a right angle at the top-left, legs
// and module sizes alike, a side of 21 to 177 modules), best first, at most maxTriples.
std::vector<FinderTriple> chooseFinderTriples(const std::vector<FinderCandidate>& candidates,
                                              int maxTriples);

// Whether chooseFinderTriples would find any triple, without forming the others.
bool hasFinderTriple(const std::vector<FinderCandidate>& candidates);

}  // namespace glyphor
