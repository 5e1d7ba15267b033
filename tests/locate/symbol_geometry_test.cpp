// Geometry of the second path: the projective transform, the alignment pattern and the corner
// found near their predictions, and the locators reading tilted, bent and fractional symbols.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "locate/alignment_search.h"
#include "locate/binariser.h"
#include "locate/finder_candidate_search.h"
#include "locate/finder_corner_fit.h"
#include "locate/finder_edge_corner.h"
#include "locate/finder_triple.h"
#include "locate/function_pattern_check.h"
#include "locate/perspective_transform.h"
#include "locate/symbol_locator.h"
#include "locate/timing_fit.h"
#include "locate/upright_locator.h"
#include "support/picture_generator.h"
#include "support/symbol_fixtures.h"
#include "symbology/module_matrix.h"

namespace glyphor {
namespace {

GreyImage greyOf(const test::GreyPicture& p) {
    GreyImage image(p.width, p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Pixels are written through row(y), so the copy does not depend on how the image lays
            // out its rows.
            image.row(y)[x] = p.at(x, y);
        }
    }
    return image;
}

TEST(PerspectiveTransform, MapsTheFourPointsAndKeepsLinesStraight) {
    // Point k of one list belongs to point k of the other, and both go round their quadrilateral
    // in the same direction. The target is no parallelogram, so an affine transform could not
    // pass.
    const std::array<PicturePoint, 4> from = {PicturePoint{0, 0}, PicturePoint{10, 0},
                                              PicturePoint{10, 10}, PicturePoint{0, 10}};
    const std::array<PicturePoint, 4> to = {PicturePoint{5, 7}, PicturePoint{90, 2},
                                            PicturePoint{120, 140}, PicturePoint{-3, 80}};
    PerspectiveTransform t;
    ASSERT_TRUE(t.fit(from, to));
    for (int k = 0; k < 4; ++k) {
        const PicturePoint p = t.map(from[k].x, from[k].y);
        EXPECT_NEAR(p.x, to[k].x, 1e-9);
        EXPECT_NEAR(p.y, to[k].y, 1e-9);
    }
    // The midpoint of a side stays on the side's line.
    const PicturePoint m = t.map(10, 5);
    // This is the cross product of the side from (90, 2) to (120, 140) with the vector from its
    // start to m; it is zero when m lies on that line. It does not ask for the middle of the side,
    // because perspective moves midpoints along it.
    EXPECT_NEAR((m.x - 90) * (140 - 2) - (m.y - 2) * (120 - 90), 0, 1e-6);
    // Four points on one line leave no quadrilateral to map to, so the fit has to report failure.
    EXPECT_FALSE(t.fit(
        from, {PicturePoint{0, 0}, PicturePoint{1, 1}, PicturePoint{2, 2}, PicturePoint{3, 3}}));
    PerspectiveTransform a;
    ASSERT_TRUE(a.fitAffine({PicturePoint{0, 0}, PicturePoint{1, 0}, PicturePoint{0, 1}},
                            {PicturePoint{3, 4}, PicturePoint{5, 4}, PicturePoint{3, 7}}));
    // One step in u adds (2, 0) and one step in v adds (0, 3) to the origin (3, 4), so (1, 1) must
    // land on (5, 7).
    EXPECT_NEAR(a.map(1, 1).x, 5, 1e-9);
    EXPECT_NEAR(a.map(1, 1).y, 7, 1e-9);
}

// The sampler's pixels (in one register where SSE2 is there) are the mapped points rounded
// down, on both sides of zero, on whole coordinates and for points far outside.
TEST(PerspectiveTransform, PixelsOfTermsAreThePointsRoundedDown) {
    // The first corner lies at (-7, -5), so the grid below gives negative coordinates too. There
    // rounding down and a plain cast differ: -0.5 belongs to pixel -1, while a cast gives 0.
    PerspectiveTransform tilted;
    ASSERT_TRUE(tilted.fit(
        {PicturePoint{0, 0}, PicturePoint{10, 0}, PicturePoint{10, 10}, PicturePoint{0, 10}},
        {PicturePoint{-7, -5}, PicturePoint{90, 2}, PicturePoint{120, 140}, PicturePoint{-3, 80}}));
    // Here x is 2u - 4 and y is 2v - 3, so many samples fall exactly on whole numbers: u = 0.5
    // gives x = -3, which must stay -3, while u = 0.25 gives -3.5 and pixel -4.
    PerspectiveTransform whole;
    ASSERT_TRUE(
        whole.fitAffine({PicturePoint{0, 0}, PicturePoint{1, 0}, PicturePoint{0, 1}},
                        {PicturePoint{-4, -3}, PicturePoint{-2, -3}, PicturePoint{-4, -1}}));
    // Here x is -1e12 + 2e12 u and y is 3e12 - 6e12 v, both far beyond what an int can hold except
    // where they pass through zero.
    PerspectiveTransform far;
    ASSERT_TRUE(far.fitAffine(
        {PicturePoint{0, 0}, PicturePoint{1, 0}, PicturePoint{0, 1}},
        {PicturePoint{-1e12, 3e12}, PicturePoint{1e12, 3e12}, PicturePoint{-1e12, -3e12}}));
    int compared = 0;
    // A step of 0.25 is exact in binary, so the loop meets 0.5 and 13 exactly and takes 16 / 0.25
    // + 1 = 65 values. The count after the loops relies on that.
    for (double u = -3; u <= 13; u += 0.25) {
        for (double v = -3; v <= 13; v += 0.25) {
            const auto pu = tilted.uTerms(u);
            const auto pv = tilted.vTerms(v);
            // The point and the pixel are made from the same terms, so a difference can come only
            // from the rounding step and not from the mapping.
            const PicturePoint p = tilted.mapTerms(pu, pv);
            const auto pixel = tilted.pixelOfTerms(pu, pv);
            EXPECT_EQ(pixel.x, static_cast<int>(std::floor(p.x)));
            EXPECT_EQ(pixel.y, static_cast<int>(std::floor(p.y)));
            const auto wu = whole.uTerms(u);
            const auto wv = whole.vTerms(v);
            const PicturePoint q = whole.mapAffineTerms(wu, wv);
            const auto onWhole = whole.pixelOfAffineTerms(wu, wv);
            EXPECT_EQ(onWhole.x, static_cast<int>(std::floor(q.x)));
            EXPECT_EQ(onWhole.y, static_cast<int>(std::floor(q.y)));
            // Beyond the int range only being outside any picture counts.
            const auto out = far.pixelOfAffineTerms(far.uTerms(u), far.vTerms(v));
            // At u = v = 0.5 the point is (0, 0), a real pixel, so it is left out. One step of
            // 0.25 away in u already puts x 5e11 from zero, and one coordinate outside is enough.
            if (u != 0.5 || v != 0.5) {
                EXPECT_TRUE(out.x < 0 || out.x > 1 << 24 || out.y < 0 || out.y > 1 << 24);
            }
            ++compared;
        }
    }
    EXPECT_EQ(compared, 65 * 65);
}

// A tilted version-10 symbol, 5 px per module, and the transform its paper corners give.
struct Tilted {
    test::MatrixSymbol symbol = test::encodeFullSymbol(10, 1, 8);
    test::View view;
    test::GreyPicture picture;
    PerspectiveTransform modulesToPixels;

    // viewPicture and viewCorners must get the same view, or the transform would not describe the
    // picture. The members need no particular order beyond symbol and view being ready before both
    // calls.
    Tilted() {
        view.moduleSize = 5;
        view.degrees = 20;
        view.cornerShifts = {test::PicturePoint{0.05, 0}, test::PicturePoint{0, 0.08},
                             test::PicturePoint{-0.06, -0.04}, test::PicturePoint{0, 0}};
        picture = test::viewPicture(symbol, view);
        int w = 0;
        int h = 0;
        const test::PaperCorners paper = test::viewCorners(symbol, view, w, h);
        // The paper reaches four modules past the symbol on each side. With a side of 57 its
        // corners are at -4 and 61 in module coordinates, while the symbol itself runs from 0 to
        // 57.
        const double q = 4;
        const double n = symbol.side;
        modulesToPixels.fit(
            {PicturePoint{-q, -q}, PicturePoint{n + q, -q}, PicturePoint{n + q, n + q},
             PicturePoint{-q, n + q}},
            {PicturePoint{paper[0].x, paper[0].y}, PicturePoint{paper[1].x, paper[1].y},
             PicturePoint{paper[2].x, paper[2].y}, PicturePoint{paper[3].x, paper[3].y}});
    }
};

TEST(SymbolGeometry, AlignmentPatternAndCornerNearTheirPrediction) {
    const Tilted t;
    const BinaryPixels bits = adaptiveBinary(greyOf(t.picture));
    const double n = t.symbol.side;
    // In version 10 the last alignment pattern is centred on module 50, whose middle is 57 - 6.5 =
    // 50.5 in both directions.
    const PicturePoint truth = t.modulesToPixels.map(n - 6.5, n - 6.5);
    // Aimed three modules off, the search still lands on the pattern.
    const ModuleSteps steps = {{t.modulesToPixels.map(n - 5.5, n - 6.5).x - truth.x,
                                t.modulesToPixels.map(n - 5.5, n - 6.5).y - truth.y},
                               {t.modulesToPixels.map(n - 6.5, n - 5.5).x - truth.x,
                                t.modulesToPixels.map(n - 6.5, n - 5.5).y - truth.y}};
    const auto found =
        findAlignmentPattern(bits, PicturePoint{truth.x + 12, truth.y - 9}, steps, 30);
    ASSERT_TRUE(found.has_value());
    EXPECT_NEAR(found->x, truth.x, 2);
    EXPECT_NEAR(found->y, truth.y, 2);
    // Nothing but light around: none.
    EXPECT_FALSE(findAlignmentPattern(bits, PicturePoint{3, 3}, steps, 3).has_value());

    // From the parallelogram of the finder centres, the finders' edges give the far corner.
    PerspectiveTransform guess;
    const auto centre = [&](double u, double v) { return t.modulesToPixels.map(u, v); };
    // A finder is seven modules wide, so its centre lies 3.5 modules in from the symbol's edges.
    // Three centres fix only an affine transform, which puts the fourth corner where a
    // parallelogram would have it and misses the tilt. The finders' edges have to supply the rest.
    guess.fitAffine(
        {PicturePoint{3.5, 3.5}, PicturePoint{n - 3.5, 3.5}, PicturePoint{3.5, n - 3.5}},
        {centre(3.5, 3.5), centre(n - 3.5, 3.5), centre(3.5, n - 3.5)});
    const auto corner = cornerFromFinderEdges(bits, guess, t.symbol.side);
    ASSERT_TRUE(corner.has_value());
    const PicturePoint far = centre(n, n);
    // Four pixels is less than one module here.
    EXPECT_NEAR(corner->x, far.x, 4);
    EXPECT_NEAR(corner->y, far.y, 4);
}

TEST(SymbolGeometry, FunctionPatternsTellAHopelessGrid) {
    const Tilted t;
    const BinaryPixels bits = adaptiveBinary(greyOf(t.picture));
    // The fit counts the modules it looked at and those that came out wrong. Asking for more than
    // 200 looked at keeps a fit that checked almost nothing from passing with few wrong.
    const FunctionPatternFit truth = functionPatternFit(bits, t.modulesToPixels, 10, 57);
    EXPECT_GT(truth.looked, 200);
    EXPECT_LE(truth.wrong, 2);
    EXPECT_FALSE(hopelessGrid(truth));
    // Sampled, the symbol's own grid fits its patterns: its finders are a QR Code symbol's.
    ModuleMatrix modules{};
    // Reads each module at its centre into the shared matrix. A smaller side leaves the modules
    // beyond it as the previous call wrote them, so the fit that follows must be given the same
    // side.
    auto sample = [&](const PerspectiveTransform& map, int side) {
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const PicturePoint p = map.map(x + 0.5, y + 0.5);
                // Rounding down before the cast keeps a point just left of or above the picture
                // outside it: -0.3 becomes -1, where a cast alone would read pixel 0.
                modules[moduleIndex(x, y)] = bits.atOrLight(static_cast<int>(std::floor(p.x)),
                                                            static_cast<int>(std::floor(p.y)));
            }
        }
    };
    sample(t.modulesToPixels, 57);
    EXPECT_TRUE(fitsItsPatterns(functionPatternFit(modules, 10, 57)));
    // The grids of the neighbouring versions through the same finder centres.
    const auto centre = [&](double u, double v) { return t.modulesToPixels.map(u, v); };
    struct Case {
        int version;
        bool hopeless;
    };
    for (const Case c : {Case{8, true}, Case{9, true}, Case{11, true}, Case{12, true},
                         // Too few timing modules and no alignment pattern to judge by.
                         Case{1, false}}) {
        // Each grid is pinned to the true finder centres at 3.5 and 53.5, so just its module pitch
        // is wrong. Version 9 has side 53 and far = 49.5: its 46 steps are stretched over 50 real
        // modules, and its timing modules drift out of step between the finders.
        const double far = versionSide(c.version) - 3.5;
        PerspectiveTransform grid;
        grid.fitAffine({PicturePoint{3.5, 3.5}, PicturePoint{far, 3.5}, PicturePoint{3.5, far}},
                       {centre(3.5, 3.5), centre(53.5, 3.5), centre(3.5, 53.5)});
        const int side = versionSide(c.version);
        EXPECT_EQ(hopelessGrid(functionPatternFit(bits, grid, c.version, side)), c.hopeless)
            << "version " << c.version;
        // Neither the hopeless grids nor the smallest version's pass for a symbol's.
        sample(grid, side);
        // The two judgements are not opposites: the version 1 grid is not hopeless, yet it must
        // not pass as a symbol's own grid.
        EXPECT_FALSE(fitsItsPatterns(functionPatternFit(modules, c.version, side)))
            << "version " << c.version;
    }
}

// A small symbol seen close and from its bottom-right: three finder centres put its far corner
// modules away; the finders' corners put it within a module.
TEST(SymbolGeometry, FinderCornersFollowAStrongPerspective) {
    // Version 1 has no alignment pattern, so the far corner must come from the finders and the
    // timing patterns alone.
    const test::MatrixSymbol symbol = test::encodeFullSymbol(1, 1, 3);
    test::View view;
    view.moduleSize = 6;
    view.degrees = 10;
    view.cornerShifts = {test::PicturePoint{0.08, 0.08}, test::PicturePoint{-0.06, 0.06},
                         test::PicturePoint{0.18, 0.18}, test::PicturePoint{0.06, -0.06}};
    const test::GreyPicture picture = test::viewPicture(symbol, view);
    int w = 0;
    int h = 0;
    const test::PaperCorners paper = test::viewCorners(symbol, view, w, h);
    const double q = 4;
    const double n = symbol.side;
    PerspectiveTransform truth;
    ASSERT_TRUE(
        truth.fit({PicturePoint{-q, -q}, PicturePoint{n + q, -q}, PicturePoint{n + q, n + q},
                   PicturePoint{-q, n + q}},
                  {PicturePoint{paper[0].x, paper[0].y}, PicturePoint{paper[1].x, paper[1].y},
                   PicturePoint{paper[2].x, paper[2].y}, PicturePoint{paper[3].x, paper[3].y}}));
    const BinaryPixels bits = adaptiveBinary(greyOf(picture));
    const double far = n - 3.5;
    // Top-left, top-right, bottom-left: the finders, the affine fit and the calls below all use
    // this order.
    const PicturePoint middles[3] = {{3.5, 3.5}, {far, 3.5}, {3.5, far}};
    std::array<FinderCandidate, 3> finders;
    for (int k = 0; k < 3; ++k) {
        const PicturePoint c = truth.map(middles[k].x, middles[k].y);
        const PicturePoint next = truth.map(middles[k].x + 1, middles[k].y);
        // The candidates are made from the true transform and not searched for, so a failure
        // points at the corner fit. Module size is measured at each finder, since a strong
        // perspective makes it differ between them.
        finders[k] = {c, std::hypot(next.x - c.x, next.y - c.y), 1};
    }
    PerspectiveTransform affine;
    affine.fitAffine({middles[0], middles[1], middles[2]},
                     {finders[0].centre, finders[1].centre, finders[2].centre});
    const PicturePoint corner = truth.map(n, n);
    // The length of one module along the right side, ending at the far corner. It is the unit for
    // the limits below, because module size changes across the picture.
    const double moduleAtCorner =
        std::hypot(truth.map(n, n - 1).x - corner.x, truth.map(n, n - 1).y - corner.y);
    const PicturePoint guessed = affine.map(n, n);
    // This checks the scene and not the code under test: unless the affine guess misses by more
    // than two modules, the corner fit would have nothing to prove.
    EXPECT_GT(std::hypot(guessed.x - corner.x, guessed.y - corner.y), 2 * moduleAtCorner);

    const auto points = finderCornerPoints(bits, finders, affine, symbol.side);
    ASSERT_TRUE(points.has_value());
    const auto fitted = fitToFinderCorners(*points);
    ASSERT_TRUE(fitted.has_value());
    const PicturePoint p = fitted->map(n, n);
    EXPECT_LT(std::hypot(p.x - corner.x, p.y - corner.y), moduleAtCorner);
    // Refitted to the timing patterns beside the centres, it stays there.
    const auto timed = fitToTimingPatterns(
        bits, *fitted, symbol.side, {finders[0].centre, finders[1].centre, finders[2].centre});
    ASSERT_TRUE(timed.has_value());
    const PicturePoint t = timed->map(n, n);
    EXPECT_LT(std::hypot(t.x - corner.x, t.y - corner.y), moduleAtCorner);

    // Light all round: no corners.
    BinaryPixels light(bits.width(), bits.height());
    // The candidates and transforms passed here are the ones that worked above, so an empty result
    // can come only from the missing dark pixels.
    EXPECT_FALSE(finderCornerPoints(light, finders, affine, symbol.side).has_value());
    EXPECT_FALSE(fitToTimingPatterns(light, *fitted, symbol.side,
                                     {finders[0].centre, finders[1].centre, finders[2].centre})
                     .has_value());
}

// The fewest modules any located symbol of the best triple gets wrong; -1 when none has the
// symbol's side.
int fewestWrongModules(const BinaryPixels& bits, const GreyImage& grey,
                       const test::MatrixSymbol& s) {
    const std::vector<FinderCandidate> candidates = findFinderCandidates(bits, 40);
    const std::vector<FinderTriple> triples = chooseFinderTriples(candidates, 5);
    if (triples.empty()) {
        // No triple at all also gives -1, so a caller cannot tell it from triples whose symbols
        // had another side.
        return -1;
    }
    const FinderTriple& t = triples[0];
    int fewest = -1;
    // The acceptor steers the search: false turns a reading down and true takes it. A reading of
    // another side is turned down without being counted, and the captured fewest keeps the best
    // score from both locators.
    const SymbolAcceptor accept = [&](SampledSymbol& sampled) {
        if (sampled.side != s.side) {
            return false;
        }
        int wrong = 0;
        for (int x = 0; x < s.side; ++x) {
            for (int y = 0; y < s.side; ++y) {
                wrong += sampled.modules[moduleIndex(x, y)] != s.modules[moduleIndex(x, y)];
            }
        }
        // A negative value means nothing has been counted yet; taking the minimum straight away
        // would leave it at -1 for good.
        fewest = fewest < 0 ? wrong : std::min(fewest, wrong);
        return wrong == 0;
    };
    // The order is that of the ||: SymbolLocator runs only if UprightLocator ends without an
    // accepted reading. The value of the expression is dropped because the acceptor has already
    // recorded the result.
    UprightLocator(bits, grey)
            .locate(candidates[t.topLeft], candidates[t.topRight], candidates[t.bottomLeft],
                    accept) ||
        SymbolLocator(bits).locate(candidates[t.topLeft], candidates[t.topRight],
                                   candidates[t.bottomLeft], t.estimatedSide, accept);
    return fewest;
}

TEST(SymbolGeometry, LocatorsSampleTheModules) {
    const Tilted tilted;
    struct Case {
        const char* name;
        test::MatrixSymbol symbol;
        test::GreyPicture picture;
        int mostWrong;
    };
    std::vector<Case> cases;
    cases.push_back({"tilted version 10", tilted.symbol, tilted.picture, 0});
    for (double scale : {1.0, 1.5, 2.5}) {
        test::View view;
        view.moduleSize = scale;
        // Whole and fractional module sizes are both tried. At 1.5 pixels every second module edge
        // falls in the middle of a pixel, and version 25, 117 modules wide, leaves a small error
        // in pitch a long way to build up.
        const test::MatrixSymbol symbol = test::encodeFullSymbol(scale == 1.5 ? 25 : 3, 2, 4);
        cases.push_back({"upright", symbol, test::viewPicture(symbol, view), 0});
    }
    const test::MatrixSymbol large = test::encodeFullSymbol(30, 0, 2);
    // Bent round a bottle: the regions' own transforms keep the far modules in place, all but
    // about 1% of them, which error correction mends (one transform misses half of them).
    cases.push_back(
        {"version 30 round a bottle", large, test::cylinderPicture(large, 5, 70, 0.1), 190});
    for (const Case& c : cases) {
        const GreyImage grey = greyOf(c.picture);
        // The binary pixels and the grey image must come from the same picture, as UprightLocator
        // is given both.
        const int wrong = fewestWrongModules(adaptiveBinary(grey), grey, c.symbol);
        // Checked apart from the upper limit, since -1 for nothing found would pass that limit.
        EXPECT_GE(wrong, 0) << c.name;
        EXPECT_LE(wrong, c.mostWrong) << c.name << ", " << c.picture.width << " px";
    }
}

}  // namespace
}  // namespace glyphor
