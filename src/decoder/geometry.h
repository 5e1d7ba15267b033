#pragma once

#include <cstdint>

namespace glyphor {

// A pixel position: x the column, y the row, y growing downward.
struct Point {
    int x = 0;
    int y = 0;

    bool operator==(const Point&) const = default;
};

// Integer length of (dx, dy): the square root truncated, so that equal inputs give equal
// lengths in every stage.
int pixelLength(int dx, int dy);

// A straight segment. Scan segments always run from the smaller to the larger coordinate.
struct Line {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    Line() = default;
    Line(int ax1, int ay1, int ax2, int ay2) : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {}
    Line(Point start, Point end) : x1(start.x), y1(start.y), x2(end.x), y2(end.y) {}

    bool operator==(const Line&) const = default;

    Point startPoint() const { return {x1, y1}; }
    Point endPoint() const { return {x2, y2}; }
    // Both halves truncate toward zero: (-3, 0)-(0, 0) has its midpoint at (-1, 0).
    Point midpoint() const { return {(x1 + x2) / 2, (y1 + y2) / 2}; }
    int length() const { return pixelLength(x2 - x1, y2 - y1); }
    bool isRowLine() const { return y1 == y2; }
    bool isColumnLine() const { return x1 == x2; }

    // Start and end each within one pixel in both coordinates.
    static bool isAdjacent(const Line& a, const Line& b);
    // A row line and a column line crossing strictly inside both.
    static bool crosses(const Line& a, const Line& b);
    // The longest of the three; the first of equals, a default Line when all are empty.
    static Line longestOf(const Line& a, const Line& b, const Line& c);
};

// Maps whole-module steps along the symbol's own directions to pixels. sine, cosine and
// pitch carry fractionBits fraction bits; every shift rounds toward negative infinity.
struct Axis {
    int fractionBits = 0;
    int sine = 0;
    int cosine = 0;
    int pitch = 0;
    Point anchor;

    Point locate(int moduleX, int moduleY) const;
    Point locateFrom(Point from, int moduleX, int moduleY) {
        anchor = from;
        return locate(moduleX, moduleY);
    }
};

}  // namespace glyphor
