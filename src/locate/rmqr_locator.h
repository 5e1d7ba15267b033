#pragma once

#include <optional>

#include "locate/finder_candidate_search.h"
#include "locate/located_symbol.h"
#include "locate/perspective_transform.h"
#include "symbology/binary_pixels.h"
#include "symbology/module_matrix.h"

namespace glyphor {

// Reads rectangular symbols from their finder pattern: each corner of the finder in turn is
// taken for the symbol's top left, its neighbours in either order (a mirrored symbol has them
// the other way round), the timing row along the top edge says whether it is, the
// left edge's timing and corner pattern give the height, and for each width of that height the
// map is refitted step by step to the timing rows along the top and bottom edges (and the
// edge columns), out to the sub-finder; the width whose function patterns fit best is sampled.
class RmqrLocator {
  public:
    explicit RmqrLocator(const BinaryPixels& bits) : bits_(bits) {}

    // Offers every plausible sampling of a symbol whose finder the candidate is to accept;
    // true when accept took one.
    bool locate(const FinderCandidate& finder, const SymbolAcceptor& accept) const;

  private:
    int colourAt(const PerspectiveTransform& map, double u, double v) const;
    // Function modules of the size (format information left out) that disagree with the
    // picture through the map, and how many there are.
    int functionMismatches(const PerspectiveTransform& map, int size, const ModuleMatrix& expected,
                           int& count) const;
    // The share of the function modules (format information left out) that disagree with the
    // picture through the map before module column `reach`, the finder and the top row left
    // out.
    double nearMismatchShare(const PerspectiveTransform& map, int size,
                             const ModuleMatrix& expected, int reach) const;
    // The map refitted to the finder's corners and the middles of the edges' isolated timing
    // modules up to module column `reach` (of the top row alone with topOnly); none when too
    // few are found. edgeShift: how far (modules) the binarised dark areas' edges lie inside
    // the true ones.
    std::optional<PerspectiveTransform> fitToEdges(const PerspectiveTransform& map,
                                                   const std::array<PicturePoint, 4>& finder,
                                                   int size, const ModuleMatrix& expected,
                                                   int reach, bool topOnly, double edgeShift) const;

    const BinaryPixels& bits_;
};

}  // namespace glyphor
