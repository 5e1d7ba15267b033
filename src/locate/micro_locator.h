#pragma once

#include <array>
#include <optional>

#include "locate/finder_candidate_search.h"
#include "locate/located_symbol.h"
#include "locate/perspective_transform.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// The four outer corners of a finder pattern in the picture, in order round it (clockwise as
// the picture is seen): the outer edge of its dark ring found along rays from the centre, a
// line fitted to each side, adjacent lines met.
std::optional<std::array<PicturePoint, 4>> finderCorners(const BinaryPixels& bits,
                                                         const FinderCandidate& finder);

// Reads Micro QR symbols from their one finder pattern: each corner of the finder in turn is
// taken for the symbol's, the timing patterns along the two edges leaving that corner say
// whether it is and how many modules the symbol has (M1 to M4), their far ends fix the
// perspective, and the modules are sampled through it.
class MicroLocator {
  public:
    explicit MicroLocator(const BinaryPixels& bits) : bits_(bits) {}

    // Offers every plausible sampling of a symbol whose finder the candidate is to accept,
    // as sampled and mirrored; true when accept took one.
    bool locate(const FinderCandidate& finder, const SymbolAcceptor& accept) const;

  private:
    // Modules of the timing patterns and the quiet zone beyond them, up to module `last` along
    // each, that disagree with a symbol of `side` through the map.
    int timingMismatches(const PerspectiveTransform& map, int side, int last) const;
    // The map refitted by least squares to the finder's corners and the middles of the timing
    // patterns' dark modules found through it; none when too few are found.
    std::optional<PerspectiveTransform> fitToTiming(const PerspectiveTransform& map,
                                                    const std::array<PicturePoint, 4>& finder,
                                                    int side) const;

    const BinaryPixels& bits_;
};

}  // namespace glyphor
