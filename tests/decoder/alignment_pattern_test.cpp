#include "decoder/alignment_pattern.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "symbology/decode_error.h"
#include "decoder/glyphor_image.h"
#include "support/symbol_fixtures.h"

namespace glyphor {
namespace {

constexpr int kOne = 1 << 23;

// The unrotated version-1 example: 10-pixel modules, finder centres at modules 3 and 17.
FinderPattern exampleFinder(int version) {
    FinderPattern f;
    f.version = version;
    f.fractionBits = 23;
    f.sine = 0;
    f.cosine = kOne;
    f.moduleWidths = {10 * kOne, 10 * kOne, 10 * kOne};
    f.centres = {{55, 55}, {195, 55}, {55, 195}};
    return f;
}

AlignmentPattern alignmentOn(const BinaryPixels& bits, const FinderPattern& f) {
    AlignmentPattern a;
    a.fractionBits = 23;
    a.binaryPixels = &bits;
    a.width = bits.width();
    a.height = bits.height();
    a.finderPattern = &f;
    return a;
}

// The example pattern: dark centre module 100..109, light ring 90..119, dark ring 80..129.
BinaryPixels idealPattern() {
    BinaryPixels bits(300, 300);
    for (int y = 80; y < 130; ++y) {
        for (int x = 80; x < 130; ++x) {
            const bool lightRing = x >= 90 && x < 120 && y >= 90 && y < 120 &&
                                   !(x >= 100 && x < 110 && y >= 100 && y < 110);
            bits.set(x, y, lightRing ? 0 : 1);
        }
    }
    return bits;
}

// The measurement written down as plainly as it reads: every candidate of every square,
// the point moving at once, the square finished before success is tested.
std::optional<Point> referenceRefine(const BinaryPixels& bits, Point predicted) {
    const int w = bits.width();
    const int h = bits.height();
    const auto outside = [&](int x, int y) { return x < 0 || y < 0 || x > w - 1 || y > h - 1; };
    int x = predicted.x;
    int y = predicted.y;
    if (outside(x, y)) {
        return std::nullopt;
    }
    if (bits.at(x, y) == 0) {
        bool found = false;
        for (int d = 1; !found; ++d) {
            for (int dy = d; dy >= -d + 1; --dy) {
                for (int dx = d; dx >= -d + 1; --dx) {
                    if (outside(x + dx, y + dy)) {
                        return std::nullopt;
                    }
                    if (bits.at(x + dx, y + dy) == 1) {
                        x += dx;
                        y += dy;
                        found = true;
                    }
                }
            }
        }
    }
    int lx = x;
    while (lx >= 1 && !(bits.at(lx, y) == 0 && bits.at(lx - 1, y) == 1)) {
        --lx;
    }
    int rx = x;
    while (rx < w - 1 && !(bits.at(rx, y) == 0 && bits.at(rx + 1, y) == 1)) {
        ++rx;
    }
    int ty = y;
    while (ty >= 1 && !(bits.at(x, ty) == 0 && bits.at(x, ty - 1) == 1)) {
        --ty;
    }
    int by = y;
    while (by < h - 1 && !(bits.at(x, by) == 0 && bits.at(x, by + 1) == 1)) {
        ++by;
    }
    return Point{(lx + rx + 1) / 2, (ty + by + 1) / 2};
}

TEST(AlignmentPatternTest, LogicalCentresFromTheDecoderTable) {
    struct Case {
        int version;
        std::vector<int> positions;
    } cases[] = {{1, {6, 14}},
                 {2, {6, 18}},
                 {6, {6, 34}},
                 {7, {6, 22, 38}},
                 {40, {6, 30, 58, 86, 114, 142, 170}}};
    const BinaryPixels bits(10, 10);
    for (const Case& c : cases) {
        const FinderPattern f = exampleFinder(c.version);
        AlignmentPattern a = alignmentOn(bits, f);
        a.buildLogicalCentres();
        const int n = static_cast<int>(c.positions.size());
        ASSERT_EQ(a.logicalCount, n) << c.version;
        for (int col = 0; col < n; ++col) {
            for (int row = 0; row < n; ++row) {
                EXPECT_EQ(a.logicalCentre(col, row), (Point{c.positions[col], c.positions[row]}));
            }
        }
    }
    // The last position of every version is the inner corner of the far finder patterns.
    for (int v = 2; v <= 40; ++v) {
        const FinderPattern f = exampleFinder(v);
        AlignmentPattern a = alignmentOn(bits, f);
        a.buildLogicalCentres();
        EXPECT_EQ(a.logicalCount, v / 7 + 2) << v;
        EXPECT_EQ(a.logicalCentre(a.logicalCount - 1, 0).x, 17 + 4 * v - 7) << v;
    }
}

TEST(AlignmentPatternTest, VersionOnePredictsTheFourthCornerWithoutLooking) {
    // All dark: a search would move the points; version 1 must not look at all.
    BinaryPixels bits(250, 250);
    for (int y = 0; y < 250; ++y) {
        for (int x = 0; x < 250; ++x) {
            bits.set(x, y, 1);
        }
    }
    const FinderPattern f = exampleFinder(1);
    AlignmentPattern a = alignmentOn(bits, f);
    a.buildLogicalCentres();
    a.findCentres();
    ASSERT_EQ(a.centreCount, 2);
    EXPECT_EQ(a.centre(0, 0), (Point{85, 85}));
    EXPECT_EQ(a.centre(1, 0), (Point{165, 85}));
    EXPECT_EQ(a.centre(0, 1), (Point{85, 165}));
    EXPECT_EQ(a.centre(1, 1), (Point{165, 166}));  // y + 1, x not
}

TEST(AlignmentPatternTest, RefineFindsTheMiddleOfTheLightRing) {
    const BinaryPixels bits = idealPattern();
    const FinderPattern f = exampleFinder(2);
    const AlignmentPattern a = alignmentOn(bits, f);
    struct Case {
        Point predicted, refined;
    } cases[] = {
        {{104, 104}, {105, 105}},  // on the dark centre: the scans start there
        {{99, 99}, {105, 105}},    // light: the first square walks to (101, 101)
        {{100, 100}, {105, 105}},
        {{109, 109}, {105, 105}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.refineCentre(c.predicted), c.refined) << c.predicted.x << "," << c.predicted.y;
    }
}

TEST(AlignmentPatternTest, SquareSearchMovesAtOnceAndIsNotCentred) {
    // A light point whose lower right neighbour is dark: that neighbour is the first
    // candidate. From (20, 20) with dark pixels at (21, 21) and (19, 19): the first square
    // reaches one pixel right and down but none left and up, so (19, 19) is never seen.
    BinaryPixels bits(60, 60);
    bits.set(21, 21, 1);
    bits.set(19, 19, 1);
    const FinderPattern f = exampleFinder(2);
    const AlignmentPattern a = alignmentOn(bits, f);
    // From (21, 21) the scans run to the borders on row 21 and column 21, apart from the
    // light-then-dark stop at (22, 21) / (21, 22): left finds none (0), right stops at 59,
    // up runs to 0, down to 59.
    EXPECT_EQ(a.refineCentre({20, 20}), (Point{30, 30}));
}

TEST(AlignmentPatternTest, FastSquareSearchAgreesWithThePlainOne) {
    // Sparse dark pixels, so that the squares grow, move several times within one square
    // and often reach the border; every predicted point of a small picture, in and out.
    std::mt19937 random(11);
    const FinderPattern f = exampleFinder(2);
    for (int density : {3, 20, 60, 400}) {
        for (int picture = 0; picture < 4; ++picture) {
            const int w = 9 + static_cast<int>(random() % 20);
            const int h = 9 + static_cast<int>(random() % 20);
            BinaryPixels bits(w, h);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    bits.set(x, y, random() % density == 0 ? 1 : 0);
                }
            }
            const AlignmentPattern a = alignmentOn(bits, f);
            for (int y = -1; y <= h; ++y) {
                for (int x = -1; x <= w; ++x) {
                    std::optional<Point> fast;
                    try {
                        fast = a.refineCentre({x, y});
                    } catch (const DecodeError&) {
                    }
                    ASSERT_EQ(fast, referenceRefine(bits, {x, y}))
                        << "density " << density << " picture " << picture << " at " << x << ","
                        << y;
                }
            }
        }
    }
}

// Why our symbols at one and two pixels per module do not read back from version 7 (two
// pixels) or at all (one pixel): the inner prediction, not the measurement. The finder
// corners sit on the first pixel of a two-pixel module (a scan line's midpoint truncates), a
// measured centre (lx + rx + 1) / 2 on the second, and a prediction from two neighbours adds
// one pixel downward. From the corners (versions 2 to 6) that reaches the second pixel and
// stays dark; from measured neighbours (version 7 on) it reaches the light ring below, where
// the square of reach 2 first tries two pixels down and right: the outer dark ring. At one
// pixel per module the added pixel is a whole module, from the corners already.
TEST(AlignmentPatternTest, SmallModulesPredictTheInnerCentreFromItsNeighbours) {
    struct Case {
        int version, ppm;
        Point top, left, predicted;  // centres [1][0] and [0][1], prediction of [1][1]
        bool onLightRing;
    } cases[] = {
        {2, 2, {44, 20}, {20, 44}, {44, 45}, false},
        {6, 2, {76, 20}, {20, 76}, {76, 77}, false},
        {7, 2, {53, 21}, {21, 53}, {53, 54}, true},
        {3, 1, {26, 10}, {10, 26}, {26, 27}, true},
    };
    for (const Case& c : cases) {
        const std::string what =
            "version " + std::to_string(c.version) + " at " + std::to_string(c.ppm) + " px";
        GlyphorImage image(test::symbolPicture(
            test::encodeFullSymbol(c.version, c.version % 4, c.version), c.ppm));
        image.makeBinary();
        FinderPattern f;
        f.search(image.fractionBits, image.binaryPixels, image.width, image.height);
        ASSERT_EQ(f.version, c.version) << what;
        EXPECT_EQ(f.moduleWidths[0], c.ppm << image.fractionBits) << what;  // exact pitch
        AlignmentPattern a = alignmentOn(image.binaryPixels, f);
        a.fractionBits = image.fractionBits;
        a.buildLogicalCentres();
        a.findCentres();
        EXPECT_EQ(a.centre(1, 0), c.top) << what;
        EXPECT_EQ(a.centre(0, 1), c.left) << what;
        Axis axis{image.fractionBits, f.sine, f.cosine, f.moduleWidths[0], {}};
        const Point logical = a.logicalCentre(1, 1);
        const Point fromLeft = axis.locateFrom(a.centre(0, 1), logical.x - 6, 0);
        const Point fromTop = axis.locateFrom(a.centre(1, 0), 0, logical.y - 6);
        const Point predicted{(fromLeft.x + fromTop.x) / 2, (fromLeft.y + fromTop.y) / 2 + 1};
        EXPECT_EQ(predicted, c.predicted) << what;
        EXPECT_EQ(image.binaryPixels.at(predicted.x, predicted.y), c.onLightRing ? 0 : 1) << what;
        EXPECT_EQ(std::optional<Point>(a.centre(1, 1)),
                  referenceRefine(image.binaryPixels, predicted))
            << what;
        // The centre module of the pattern at module (p, p) covers pixels (p + 4) * ppm on.
        const auto inCentreModule = [&](int pixel) {
            return pixel >= (logical.x + 4) * c.ppm && pixel < (logical.x + 5) * c.ppm;
        };
        EXPECT_EQ(inCentreModule(a.centre(1, 1).x) && inCentreModule(a.centre(1, 1).y),
                  !c.onLightRing)
            << what << ": " << a.centre(1, 1).x << "," << a.centre(1, 1).y;
    }
}

TEST(AlignmentPatternTest, SearchLeavingThePictureFails) {
    const BinaryPixels blank(40, 40);
    BinaryPixels darkNearBorder(40, 40);
    darkNearBorder.set(0, 13, 1);  // found in the third square, which then reaches x = -2
    const FinderPattern f = exampleFinder(2);
    struct Case {
        const BinaryPixels* bits;
        Point predicted;
    } cases[] = {
        {&blank, {-1, 5}},  {&blank, {5, 40}},          {&blank, {40, 5}},
        {&blank, {20, 20}}, {&darkNearBorder, {1, 10}},
    };
    for (const Case& c : cases) {
        const AlignmentPattern a = alignmentOn(*c.bits, f);
        try {
            a.refineCentre(c.predicted);
            ADD_FAILURE() << c.predicted.x << "," << c.predicted.y;
        } catch (const DecodeError& e) {
            EXPECT_STREQ(e.what(), "Alignment Pattern finder exceeded out of image");
        }
    }
}

}  // namespace
}  // namespace glyphor
