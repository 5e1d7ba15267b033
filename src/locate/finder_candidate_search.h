#pragma once

#include <array>
#include <cstdlib>
#include <vector>

#include "image/grey_image.h"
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
// and scales down to one pixel per module. Inline: the row scans ask it of every run.
inline bool fitsFinderRatio(const int runs[5]) {
    const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    if (total < 7 || runs[2] < runs[1] || runs[2] < runs[3]) {
        return false;
    }
    // With m = total / 7: each outer run within m / 2 + 1/2 of m, the centre within
    // 1.1 m + 1/2 of 3 m, so that runs at one pixel per module pushed by a pixel still fit.
    // In whole numbers, scaled by 14 and 70.
    auto single = [&](int run) { return std::abs(14 * run - 2 * total) <= total + 7; };
    return single(runs[0]) && single(runs[1]) && single(runs[3]) && single(runs[4]) &&
           std::abs(70 * runs[2] - 30 * total) <= 11 * total + 35;
}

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
// from one scan of the rows. With grey (the levels bits were made from) and a contrast
// floor above 0, a row's runs are followed up only where their dark runs are darker than
// their light ones by at least that floor: noise binarised into specks fits the ratio
// everywhere, and has no such contrast. sheared, where given, gets the patterns of each
// polarity whose crossings fit the ratio but differ in length too much for a square, most
// often found first.
std::array<std::vector<FinderCandidate>, 2> findFinderCandidatesOfBoth(
    const BinaryPixels& bits, int maxCandidates, const GreyImage* grey = nullptr,
    int contrastFloor = 0, std::array<std::vector<FinderCandidate>, 2>* sheared = nullptr);

// Pixels [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

// Round a pattern found before: a box that holds its rows' runs at any module size a
// binarisation of the same picture could give it.
PixelBox boxAround(const FinderCandidate& finder);

// As findFinderCandidatesOfBoth, but only the runs of the rows within the boxes are followed
// up (crossings may leave them): another binarisation's view of patterns found before.
std::array<std::vector<FinderCandidate>, 2> findFinderCandidatesWithin(
    const BinaryPixels& bits, const std::vector<PixelBox>& boxes, int maxCandidates,
    const GreyImage* grey = nullptr, int contrastFloor = 0);

}  // namespace glyphor
