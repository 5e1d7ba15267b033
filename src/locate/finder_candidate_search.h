#pragma once

#include <array>
#include <vector>

#include "locate/located_symbol.h"
#include "symbology/binary_pixels.h"

namespace glyphor {

// A place that looks like a finder pattern's centre from four directions, and the module size
// there. count is how many scan lines found it.
struct FinderCandidate {
    PicturePoint centre;
    double moduleSize = 0;
    int count = 0;
};

// One line through a candidate: the five runs dark, light, dark, light, dark, measured in
// steps along the direction, and where the middle of the centre run lies (in steps from the
// start pixel).
struct CrossingRuns {
    bool fits = false;
    double total = 0;
    double centreOffset = 0;
};

// Dark-light-dark-light-dark runs in proportion 1:1:3:1:1, with room for blur, noise, turns
// and scales down to one pixel per module.
bool fitsFinderRatio(const int runs[5]);

// Walks from pixel (x, y) both ways along (dx, dy) and measures the finder's runs; the walk
// gives up beyond maxSteps steps either way.
// dark is the value of a dark pixel in bits (0 reads the inverse).
CrossingRuns crossFinder(const BinaryPixels& bits, int x, int y, int dx, int dy, int maxSteps,
                         int dark = 1);

// Scans the rows for 1:1:3:1:1 runs, confirms each in the column and both diagonals through
// its centre, refines the centre and merges the confirmations of one pattern. At most
// maxCandidates are kept, those found most often first.
// dark is the value of a dark pixel in bits: 0 finds light patterns on a dark ground without
// an inverted copy.
std::vector<FinderCandidate> findFinderCandidates(const BinaryPixels& bits, int maxCandidates,
                                                  int dark = 1);

// The dark patterns' candidates and the light ones', each as findFinderCandidates finds them,
// from one scan of the rows.
std::array<std::vector<FinderCandidate>, 2> findFinderCandidatesOfBoth(const BinaryPixels& bits,
                                                                       int maxCandidates);

}  // namespace glyphor
