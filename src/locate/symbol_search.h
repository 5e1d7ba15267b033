#pragma once

#include <array>
#include <functional>
#include <vector>

#include "image/grey_image.h"
#include "locate/picture_scans.h"
#include "locate/symbol_locator.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// The finder candidates of each polarity the search keeps when it looks for one symbol; a
// caller asking the shared scans for as many gets the search's own.
inline constexpr int kQrSearchCandidates = 40;
// The same when it looks for every symbol.
inline constexpr int kQrSearchCandidatesEvery = 1 << 16;

// The second reading path. Binarisations in turn (by neighbourhood, by the whole picture's
// histogram, by neighbourhood after removing specks, by a closer neighbourhood for the edges
// of shadows; each as it is and inverted), for each
// the finder candidates, their triples best first, and for each triple the upright reading
// and the tilted one. Every located symbol goes to accept; the search ends at the first one
// taken, or, with every, goes on to find the others (each once). Work is capped: a picture
// without a symbol ends after a bounded number of attempts. Returns how many were taken.
// read: symbols already read (corners as in SampledSymbol), not looked for again.
int searchSymbols(const GreyImage& grey, const SymbolAcceptor& accept, bool every = false,
                  const std::vector<std::array<PicturePoint, 4>>& read = {});
// The same with what it scans shared with the picture's other searches. afterFirst: where
// given, for one symbol, tried when the first binarisation read nothing, before any other is
// made; true when it read the symbol. histogramFirst: for one symbol, the histogram's
// binarisation before the neighbourhood's, for a symbol whose finders were located in pixels
// of neighbourhood thresholds and whose modules were not read there. tripleFinders: where
// given, for one symbol, gets a square about each finder of the triples tried and not taken.
int searchSymbols(PictureScans& scans, const SymbolAcceptor& accept, bool every = false,
                  const std::vector<std::array<PicturePoint, 4>>& read = {},
                  const std::function<bool()>& afterFirst = {}, bool histogramFirst = false,
                  std::vector<std::array<PicturePoint, 4>>* tripleFinders = nullptr);

}  // namespace glyphor
