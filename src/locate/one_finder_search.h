#pragma once

#include <array>
#include <functional>
#include <vector>

#include "locate/finder_candidate_search.h"
#include "locate/located_symbol.h"
#include "locate/picture_scans.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// Tries a finder candidate as the one finder of a symbol in the pixels, offering every
// plausible sampling to accept; true when accept took one.
using OneFinderLocator =
    std::function<bool(const BinaryPixels&, const FinderCandidate&, const SymbolAcceptor&)>;

// The search for symbols of one finder pattern (Micro QR, rMQR): binarisations in turn (by
// neighbourhood, by the whole picture's histogram; each for dark and for light modules), for
// each the finder candidates, and each candidate given to locate. Every located symbol goes
// to accept; the search ends at the first one taken, or, with every, goes on to find the
// others (each once). read: symbols already read, whose candidates are not tried again.
// Returns how many were taken.
int searchOneFinderSymbols(PictureScans& scans, const OneFinderLocator& locate,
                           const SymbolAcceptor& accept, bool every,
                           const std::vector<std::array<PicturePoint, 4>>& read);

}  // namespace glyphor
