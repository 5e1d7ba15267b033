#pragma once

#include <array>
#include <vector>

#include "symbology/binary_pixels.h"
#include "decoder/geometry.h"

namespace glyphor {

// The three finder patterns: their centres (top-left, top-right, bottom-left after search),
// the rotation, the module widths and the version of the symbol.
class FinderPattern {
  public:
    // Direction codes for extremeCentre.
    enum Extreme { MaxX = 1, MaxY = 2, MinX = 4, MinY = 8 };

    // Runs every step in order; throws DecodeError when a step cannot go on.
    void search(int fractionBits, const BinaryPixels& binaryPixels, int width, int height);

    // The steps, in the order search runs them.
    void collectScanLines();
    void selectCentralLines();
    void intersectCentralLines();
    void measureRotation();
    void orderCentres();
    void measureOuterWidths();
    int estimateVersion() const;
    int readVersionInformation() const;

    // runLengths is a ring whose newest run is at position newest; the five runs, oldest
    // first, are dark, light, dark, light, dark.
    static bool matchesFinderRatio(const int runLengths[5], int newest, int fractionBits);
    static bool endsGroup(const Line& last, const Line& next);
    // The grouping step on its own: the middle line of every accepted group, in order.
    static std::vector<Line> groupCentralLines(const std::vector<Line>& scanLines);
    Point extremeCentre(int primary, int secondary) const;

    int scanLineCount() const { return static_cast<int>(scanLines.size()); }
    int centralLineCount() const { return static_cast<int>(centralLines.size()); }
    int centreCount() const { return static_cast<int>(centres.size()); }

    std::vector<Line> scanLines;
    std::vector<Line> centralLines;
    std::vector<Point> centres;
    int version = 0;
    int sine = 0;
    int cosine = 0;
    std::array<int, 3> outerWidths{};
    std::array<int, 3> moduleWidths{};
    const BinaryPixels* binaryPixels = nullptr;
    int fractionBits = 0;
    int width = 0;
    int height = 0;
};

}  // namespace glyphor
