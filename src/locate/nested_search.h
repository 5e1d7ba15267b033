#pragma once

#include <array>
#include <vector>

#include "locate/located_symbol.h"
#include "locate/picture_scans.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// A symbol read: where it lies and the size of its modules in pixels.
struct ReadSymbolArea {
    std::array<PicturePoint, 4> corners{};
    double moduleSize = 0;
};

// The module size of a symbol sampled width by height modules within its corners.
double moduleSizeWithin(const std::array<PicturePoint, 4>& corners, int width, int height);

// What finder candidates the pixels show beside a symbol read: any outside it, and whether
// three or more inside it have modules too small to be its own (a second symbol printed
// inside the first one's modules, which its error correction covers).
struct FindersBeside {
    bool outside = false;
    bool nested = false;
};
FindersBeside findersBeside(const BinaryPixels& bits, const ReadSymbolArea& symbol);

// Looks inside each symbol read for a smaller one printed over its modules: where three
// finder candidates of smaller modules lie inside it, the part of the picture round them is
// searched for every symbol. Corners handed to accept are the picture's. Returns how many
// were taken.
int searchNestedSymbols(PictureScans& scans, const std::vector<ReadSymbolArea>& read,
                        const SymbolAcceptor& accept);

}  // namespace glyphor
