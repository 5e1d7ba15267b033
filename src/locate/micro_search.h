#pragma once

#include <array>
#include <vector>

#include "image/grey_image.h"
#include "locate/located_symbol.h"
#include "locate/picture_scans.h"

namespace glyphor {

// The search for Micro QR symbols: binarisations in turn (by neighbourhood, by the whole
// picture's histogram; each for dark and for light modules), for each the finder candidates,
// and each candidate tried as the one finder of a Micro QR symbol. Every located symbol goes
// to accept; the search ends at the first one taken, or, with every, goes on to find the
// others (each once). read: symbols already read, whose candidates are not tried again.
// Returns how many were taken.
int searchMicroSymbols(const GreyImage& grey, const SymbolAcceptor& accept, bool every = false,
                       const std::vector<std::array<PicturePoint, 4>>& read = {});
// The same with what it scans shared with the picture's other searches.
int searchMicroSymbols(PictureScans& scans, const SymbolAcceptor& accept, bool every = false,
                       const std::vector<std::array<PicturePoint, 4>>& read = {});

}  // namespace glyphor
