#pragma once

#include <vector>

#include <functional>

#include "locate/finder_candidate_search.h"
#include "locate/located_symbol.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// Reads a symbol at any turn and tilt from its three finder patterns: a projective transform
// from the finder centres and the bottom-right alignment pattern, the version from the
// finders' distance and the version information, and for larger versions a transform per
// region of the alignment lattice.
class SymbolLocator {
  public:
    explicit SymbolLocator(const BinaryPixels& bits) : bits_(bits) {}

    // Offers the candidates of one finder triple to accept, best first; true when one was
    // taken.
    // offered: where given, gets the versions whose grids were offered and not taken (or
    // judged too far from their function patterns to be worth offering), first offered
    // first. only: where given and not empty, the versions to sample, in order,
    // instead of those the finders' distance suggests. again: the same finders were located
    // in an earlier binarisation, frames from their edges and corners included; a new
    // binarisation changes the modules more than those frames, so only the centres' are
    // sampled anew.
    bool locate(const FinderCandidate& topLeft, const FinderCandidate& topRight,
                const FinderCandidate& bottomLeft, double estimatedSide,
                const SymbolAcceptor& accept, std::vector<int>* offered = nullptr,
                const std::vector<int>* only = nullptr, bool again = false) const;

  private:
    const BinaryPixels& bits_;
};

}  // namespace glyphor
