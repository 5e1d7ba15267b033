#pragma once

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
    bool locate(const FinderCandidate& topLeft, const FinderCandidate& topRight,
                const FinderCandidate& bottomLeft, double estimatedSide,
                const SymbolAcceptor& accept) const;

  private:
    const BinaryPixels& bits_;
};

}  // namespace glyphor
