#pragma once

#include <array>

#include "locate/finder_candidate_search.h"
#include "locate/located_symbol.h"
#include "locate/picture_scans.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// Reads a symbol from three finders in their roles (top-left, top-right, bottom-left) by
// their outlines alone, for a symbol sheared or seen so obliquely that its finders are narrow
// parallelograms of different sizes and its corner far from square: the symbol's corners are
// the finders' outer ones, the bottom-right where the top-right finder's right edge meets the
// bottom-left finder's bottom edge, and the side follows from where the finders' inner
// corners fall between them. True when accept took a sampling.
bool locateShearedSymbol(const BinaryPixels& bits, const std::array<FinderCandidate, 3>& finders,
                         const SymbolAcceptor& accept);

// The last QR Code search of a picture: triples of the first binarisation's finder patterns
// that hold at least one sheared pattern (those the candidates' scan kept aside), each in
// every role, located as above. Returns how many symbols were taken (0 or 1).
int searchShearedSymbols(PictureScans& scans, const SymbolAcceptor& accept);

}  // namespace glyphor
