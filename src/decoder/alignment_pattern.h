#pragma once

#include <vector>

#include "symbology/binary_pixels.h"
#include "decoder/finder_pattern.h"
#include "decoder/geometry.h"

namespace glyphor {

// The alignment pattern centres: logical ones in module coordinates and located ones in
// pixels, both logicalCount x logicalCount grids indexed [c][r] (column first).
class AlignmentPattern {
  public:
    void buildLogicalCentres();
    // Throws DecodeError when a search leaves the picture.
    void findCentres();
    Point refineCentre(Point predicted) const;

    Point& logicalCentre(int c, int r) { return logicalCentres[c * logicalCount + r]; }
    const Point& logicalCentre(int c, int r) const { return logicalCentres[c * logicalCount + r]; }
    Point& centre(int c, int r) { return centres[c * centreCount + r]; }
    const Point& centre(int c, int r) const { return centres[c * centreCount + r]; }

    int fractionBits = 0;
    const BinaryPixels* binaryPixels = nullptr;
    int width = 0;
    int height = 0;
    const FinderPattern* finderPattern = nullptr;
    std::vector<Point> logicalCentres;
    int logicalCount = 0;
    std::vector<Point> centres;
    int centreCount = 0;
};

}  // namespace glyphor
