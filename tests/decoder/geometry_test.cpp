/*
 * Pins down whole-pixel line and axis arithmetic at the inputs where truncating, flooring or a
 * strict bound changes the answer. Each test builds its own lines and axis, so they share no state
 * and can run in any order. Lengths and midpoints are cut toward zero, while axis steps are
 * floored, so negative inputs tell the two apart.
 */
#include "decoder/geometry.h"

#include <gtest/gtest.h>

namespace glyphor {
namespace {

TEST(GeometryTest, PixelLengthTruncatesTheRoot) {
    struct Case {
        int dx, dy, length;
    } cases[] = {{0, 0, 0},
                 {3, 4, 5},
                 {-3, 4, 5},
                 {1, 1, 1},
                 {10, 10, 14},
                 {7, 7, 9},
                 // Past the 32-bit square: still the true truncated root.
                 {50000, 0, 50000},
                 {-40000, 30000, 50000}};
    // The case (7, 7) separates cutting from rounding: the root of 98 is about 9.9, and 9 is
    // expected.
    for (const Case& c : cases) {
        EXPECT_EQ(pixelLength(c.dx, c.dy), c.length) << c.dx << "," << c.dy;
    }
}

TEST(GeometryTest, MidpointTruncatesTowardZero) {
    EXPECT_EQ(Line(3, 5, 6, 5).midpoint(), (Point{4, 5}));
    // Half of -3 is -1.5, which becomes -1 here; flooring would give -2.
    EXPECT_EQ(Line(-3, 0, 0, 0).midpoint(), (Point{-1, 0}));
}

TEST(GeometryTest, AdjacentWithinOnePixelAtBothEnds) {
    const Line a(10, 20, 30, 20);
    // All four coordinates differ by exactly one, the largest gap still accepted; each line below
    // has a coordinate two off.
    EXPECT_TRUE(Line::isAdjacent(a, Line(11, 21, 29, 21)));
    EXPECT_FALSE(Line::isAdjacent(a, Line(12, 21, 30, 21)));
    EXPECT_FALSE(Line::isAdjacent(a, Line(10, 22, 30, 22)));
    EXPECT_FALSE(Line::isAdjacent(a, Line(10, 20, 32, 20)));
}

TEST(GeometryTest, CrossesOnlyStrictlyInside) {
    const Line row(10, 50, 90, 50);
    struct Case {
        Line column;
        bool crosses;
    } cases[] = {
        {Line(40, 20, 40, 80), true},  {Line(10, 20, 10, 80), false},
        {Line(90, 20, 90, 80), false}, {Line(40, 50, 40, 80), false},
        {Line(40, 20, 40, 50), false}, {Line(40, 80, 40, 20), false},  // stored backwards
    };
    // Both argument orders must agree, so callers need not pass the row line first.
    for (const Case& c : cases) {
        EXPECT_EQ(Line::crosses(row, c.column), c.crosses) << c.column.x1 << "," << c.column.y1;
        EXPECT_EQ(Line::crosses(c.column, row), c.crosses) << c.column.x1 << "," << c.column.y1;
    }
    EXPECT_FALSE(Line::crosses(row, Line(10, 60, 90, 60)));
    EXPECT_FALSE(Line::crosses(row, Line(20, 20, 60, 80)));
}

TEST(GeometryTest, LongestOfTakesTheFirstOfEquals) {
    const Line five(0, 0, 3, 4), nine(0, 0, 9, 0), nineToo(0, 0, 0, 9);
    EXPECT_EQ(Line::longestOf(five, nine, nineToo), nine);
    EXPECT_EQ(Line::longestOf(nineToo, five, nine), nineToo);
    // With nothing but zero lengths the first line does not win: the result equals a default Line.
    EXPECT_EQ(Line::longestOf(Line(1, 1, 1, 1), Line(2, 2, 2, 2), Line()), Line());
}

TEST(GeometryTest, AxisStepsRoundTowardNegativeInfinity) {
    const int one = 1 << 21;
    struct Case {
        int sine, cosine, pitch, mx, my;
        Point expected;
    } cases[] = {
        {0, one, 21 * one / 2, 7, 0, {173, 100}},
        {0, one, 21 * one / 2, -7, 0, {26, 100}},  // -73.5 goes down to -74
        {one, 0, 10 * one, 1, 0, {100, 110}},      // top-right straight below: x steps go down
        {one, 0, 10 * one, 0, 1, {90, 100}},       // and y steps go left
        {0, -one, 10 * one, 3, 2, {70, 80}},       // half a turn
        {0, one, 10 * one, 0, 0, {100, 100}},
    };
    for (const Case& c : cases) {
        Axis axis;
        axis.fractionBits = 21;
        axis.sine = c.sine;
        axis.cosine = c.cosine;
        axis.pitch = c.pitch;
        // At a quarter turn, mx moves y by the sine and my moves x by minus the sine, hence {90,
        // 100} for my = 1.
        EXPECT_EQ(axis.locateFrom({100, 100}, c.mx, c.my), c.expected) << c.mx << "," << c.my;
    }
}

TEST(GeometryTest, AxisProductsDoNotOverflowOnLargeSteps) {
    // 177 modules of 120 pixels at 17 fraction bits: the 32-bit products would overflow.
    Axis axis;
    axis.fractionBits = 17;
    axis.sine = 0;
    axis.cosine = 1 << 17;
    // 176 * (120 << 17) is 2,768,240,640, already above the 32-bit limit of 2,147,483,647 before
    // the cosine is applied.
    axis.pitch = 120 << 17;
    EXPECT_EQ(axis.locateFrom({0, 0}, 176, 176), (Point{21120, 21120}));
}

}  // namespace
}  // namespace glyphor
