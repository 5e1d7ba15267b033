#pragma once

#include "image/grey_image.h"
#include "locate/finder_candidate_search.h"
#include "locate/symbol_locator.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// Reads a clean symbol standing upright at any whole or fractional scale: the finders' outer
// edges bound the symbol exactly, the finders' width gives the module size, and the modules
// are sampled on the grid that the bounds and the version's side define.
class UprightLocator {
  public:
    // grey: the picture bits came from, for edges between pixels.
    UprightLocator(const BinaryPixels& bits, const GreyImage& grey) : bits_(bits), grey_(grey) {}

    // False at once when the finders do not stand square to the picture's axes.
    bool locate(const FinderCandidate& topLeft, const FinderCandidate& topRight,
                const FinderCandidate& bottomLeft, const SymbolAcceptor& accept) const;

  private:
    // From a finder's centre pixel, past its centre, light ring and dark ring: the
    // coordinate of the pattern's outer edge along (dx, dy), to a fraction of a pixel where
    // the edge pixels are grey; -1 when the runs do not end.
    double outerEdge(PicturePoint centre, int dx, int dy, double moduleSize) const;

    const BinaryPixels& bits_;
    const GreyImage& grey_;
};

}  // namespace glyphor
