// Finder candidates and their triples: found at any turn from one pixel per module up, the
// centre and module size where the pattern is; triples named as the symbol is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "locate/binariser.h"
#include "locate/finder_candidate_search.h"
#include "locate/finder_outline.h"
#include "locate/finder_triple.h"
#include "locate/noise_level.h"
#include "support/picture_generator.h"
#include "support/seeded_random.h"
#include "support/symbol_fixtures.h"

namespace glyphor {
namespace {

BinaryPixels binaryOf(const test::GreyPicture& p) {
    BinaryPixels bits(p.width, p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            bits.set(x, y, p.at(x, y) < 128 ? 1 : 0);
        }
    }
    return bits;
}

TEST(FinderCandidates, RatioOfTheFiveRuns) {
    const struct {
        int runs[5];
        bool fits;
    } cases[] = {
        {{1, 1, 3, 1, 1}, true},      {{2, 1, 4, 2, 1}, true},       {{1, 2, 5, 1, 2}, true},
        {{10, 10, 30, 10, 10}, true}, {{8, 12, 26, 12, 9}, true},    {{1, 1, 1, 1, 1}, false},
        {{3, 1, 3, 1, 3}, false},     {{10, 10, 10, 10, 30}, false}, {{10, 10, 60, 10, 10}, false},
        {{0, 1, 3, 1, 1}, false},     {{1, 3, 2, 1, 1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fitsFinderRatio(c.runs), c.fits)
            << c.runs[0] << ":" << c.runs[1] << ":" << c.runs[2] << ":" << c.runs[3] << ":"
            << c.runs[4];
    }
}

TEST(FinderCandidates, ThreePatternsAtAnyTurnAndScale) {
    const test::MatrixSymbol symbol = test::encodeFullSymbol(4, 1, 2);
    for (double moduleSize : {1.0, 1.5, 3.0, 7.0}) {
        for (double degrees : {0.0, 15.0, 30.0, 45.0, 60.0, 75.0, 90.0}) {
            // Turns at one pixel per module leave no patterns to find.
            if (moduleSize < 3 && std::fmod(degrees, 90.0) != 0) {
                continue;
            }
            SCOPED_TRACE(std::to_string(moduleSize) + " px, " + std::to_string(degrees) + " deg");
            test::View view;
            view.moduleSize = moduleSize;
            view.degrees = degrees;
            view.sampling = test::Sampling::Nearest;
            int width = 0;
            int height = 0;
            const test::PaperCorners paper = test::viewCorners(symbol, view, width, height);
            const BinaryPixels bits = binaryOf(test::viewPicture(symbol, view));
            const std::vector<FinderCandidate> found = findFinderCandidates(bits, 40);
            ASSERT_GE(found.size(), 3u);
            // Each finder's centre lies 3.5 modules in from its corner of the symbol.
            const int quiet = 4;
            const double n = symbol.side + 2 * quiet;
            auto along = [&](double u, double v) {
                const double a = (u + quiet) / n;
                const double b = (v + quiet) / n;
                return test::PicturePoint{
                    paper[0].x + a * (paper[1].x - paper[0].x) + b * (paper[3].x - paper[0].x),
                    paper[0].y + a * (paper[1].y - paper[0].y) + b * (paper[3].y - paper[0].y)};
            };
            const double s = symbol.side;
            for (const test::PicturePoint& expected :
                 {along(3.5, 3.5), along(s - 3.5, 3.5), along(3.5, s - 3.5)}) {
                const auto near = std::find_if(found.begin(), found.end(), [&](const auto& c) {
                    return std::hypot(c.centre.x - expected.x, c.centre.y - expected.y) <
                           0.75 * moduleSize + 0.5;
                });
                ASSERT_NE(near, found.end()) << expected.x << "," << expected.y;
                EXPECT_NEAR(near->moduleSize, moduleSize, 0.2 * moduleSize + 0.25);
            }
        }
    }
}

TEST(FinderCandidates, NoiseGivesFewAndCapped) {
    test::GreyPicture noise(400, 300, 255);
    test::addGaussianNoise(noise, 120, 3);
    EXPECT_LE(findFinderCandidates(binaryOf(noise), 10).size(), 10u);
    const test::GreyPicture blank(300, 200, 255);
    EXPECT_TRUE(findFinderCandidates(binaryOf(blank), 10).empty());
}

// The row scan finds colour changes many pixels at a time: a pattern is found wherever it
// starts and ends in a row, at the row's end too, after columns that change at every pixel.
TEST(FinderCandidates, FoundAtEveryPlaceInARow) {
    for (int m : {1, 2, 3}) {
        for (int x0 = 0; x0 < 40; ++x0) {
            for (int margin : {0, 1, 5, 17}) {
                SCOPED_TRACE(std::to_string(m) + " px at " + std::to_string(x0) + ", margin " +
                             std::to_string(margin));
                const int y0 = 3;
                test::GreyPicture p(x0 + 7 * m + margin, 7 * m + 6, 255);
                // Columns alternately dark and light up to the pattern's light border.
                for (int x = 0; x + 1 < x0; x += 2) {
                    for (int y = 0; y < p.height; ++y) {
                        p.at(x, y) = 0;
                    }
                }
                test::drawFinderLike(p, x0, y0, m);
                const std::vector<FinderCandidate> found = findFinderCandidates(binaryOf(p), 40);
                ASSERT_EQ(found.size(), 1u);
                EXPECT_NEAR(found[0].centre.x, x0 + 3.5 * m, 0.5);
                EXPECT_NEAR(found[0].centre.y, y0 + 3.5 * m, 0.5);
            }
        }
    }
}

// Windows of five runs are weighed many at once in narrow lanes while none spans more than a
// few hundred pixels, and in wide ones otherwise: a pattern just either side of that width is
// found after columns that change at every pixel, wherever its window falls among the lanes.
TEST(FinderCandidates, FoundEitherSideOfTheNarrowLanesWidth) {
    for (int m : {66, 67}) {
        for (int x0 = 0; x0 < 20; ++x0) {
            SCOPED_TRACE(std::to_string(m) + " px at " + std::to_string(x0));
            test::GreyPicture p(x0 + 7 * m + 3, 7 * m + 6, 255);
            for (int x = 0; x + 1 < x0; x += 2) {
                for (int y = 0; y < p.height; ++y) {
                    p.at(x, y) = 0;
                }
            }
            test::drawFinderLike(p, x0, 3, m);
            const std::vector<FinderCandidate> found = findFinderCandidates(binaryOf(p), 40);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_NEAR(found[0].centre.x, x0 + 3.5 * m, 0.5);
            EXPECT_NEAR(found[0].moduleSize, m, 0.5);
        }
    }
}

GreyImage levelsOf(const test::GreyPicture& p) {
    return GreyImage::over(p.pixels.data(), p.width, p.height, p.width);
}

TEST(FinderCandidates, ContrastFloorFollowsTheNoise) {
    const test::GreyPicture clean(300, 200, 200);
    EXPECT_EQ(finderContrastFloor(levelsOf(clean)), 0);
    test::GreyPicture noisy = clean;
    test::addGaussianNoise(noisy, 6, 4);
    // Three times the noise's deviation, give or take the rounding of whole levels.
    EXPECT_GE(finderContrastFloor(levelsOf(noisy)), 12);
    EXPECT_LE(finderContrastFloor(levelsOf(noisy)), 30);
}

// Plain stretches are counted sixteen pixels at once: the floor is the one the lowest quarter
// of the neighbours' differences gives, counted one by one.
TEST(FinderCandidates, ContrastFloorOfPlainStretches) {
    test::SeededRandom random(21);
    for (int picture = 0; picture < 60; ++picture) {
        // Plain stretches between noisy ones, their share falling from picture to picture
        // through a quarter: the quarter's boundary falls among the plain pixels' differences
        // or just past them.
        test::GreyPicture p(200 + 7 * picture, 9);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width;) {
                const int plain = 16 + random.below(30);
                const std::uint8_t level = static_cast<std::uint8_t>(random.below(256));
                for (int k = 0; k < plain && x < p.width; ++k, ++x) {
                    p.at(x, y) = level;
                }
                const int noisy = 60 + random.below(40 + 3 * picture);
                for (int k = 0; k < noisy && x < p.width; ++k, ++x) {
                    p.at(x, y) = static_cast<std::uint8_t>(100 + random.below(12));
                }
            }
        }
        std::vector<int> differences;
        for (int y = 0; y < p.height; y += 4) {
            for (int x = 1; x < p.width; ++x) {
                differences.push_back(std::abs(p.at(x, y) - p.at(x - 1, y)));
            }
        }
        std::sort(differences.begin(), differences.end());
        // The smallest difference with at least a quarter of them at or below it.
        const int quartile = differences[(differences.size() - 1) / 4];
        EXPECT_EQ(finderContrastFloor(levelsOf(p)), std::lround(3 * (quartile / 0.45)))
            << "picture " << picture;
    }
}

// A lit wall with sensor noise, binarised by neighbourhood, is specks: every row holds
// finder-like runs. Weighed by their grey levels only the symbol's patterns are left.
TEST(FinderCandidates, SpecksOfNoiseAreNotFollowedUp) {
    const test::MatrixSymbol symbol = test::encodeFullSymbol(3, 1, 2);
    test::View view;
    view.moduleSize = 2;
    view.degrees = 20;
    test::GreyPicture face = test::viewPicture(symbol, view);
    test::setLevels(face, 60, 200);
    test::GreyPicture wall(640, 480, 200);
    const int x0 = 300;
    const int y0 = 150;
    test::paste(wall, face, x0, y0);
    test::addGaussianNoise(wall, 6, 9);
    const GreyImage grey = levelsOf(wall);
    const BinaryPixels bits = adaptiveBinary(grey);
    const int floor = finderContrastFloor(grey);
    ASSERT_GT(floor, 0);
    auto onTheSymbol = [&](const FinderCandidate& c) {
        return c.centre.x >= x0 && c.centre.x < x0 + face.width && c.centre.y >= y0 &&
               c.centre.y < y0 + face.height;
    };
    const auto unweighed = findFinderCandidatesOfBoth(bits, 1 << 16);
    EXPECT_GT(std::count_if(unweighed[0].begin(), unweighed[0].end(),
                            [&](const FinderCandidate& c) { return !onTheSymbol(c); }),
              100);
    const auto weighed = findFinderCandidatesOfBoth(bits, 1 << 16, &grey, floor);
    EXPECT_GE(std::count_if(weighed[0].begin(), weighed[0].end(), onTheSymbol), 3);
    EXPECT_EQ(std::count_if(weighed[0].begin(), weighed[0].end(),
                            [&](const FinderCandidate& c) { return !onTheSymbol(c); }),
              0);
    EXPECT_TRUE(weighed[1].empty());
}

// The contrast of a pattern's runs is weighed alike at every length, short runs summed a few
// pixels at once and long ones from the row's sums, at the row's end too: a pattern whose
// colours differ by the floor is followed up, one a level short of it is not.
TEST(FinderCandidates, ContrastWeighedAtEveryLengthAndPlace) {
    constexpr int kFloor = 40;
    for (int m : {1, 2, 3, 4, 5, 7, 9, 10, 12}) {
        for (int x0 : {1, 6}) {
            for (int margin : {0, 3, 40}) {
                for (int difference : {kFloor - 1, kFloor}) {
                    for (bool light : {false, true}) {
                        SCOPED_TRACE(std::to_string(m) + " px at " + std::to_string(x0) +
                                     ", margin " + std::to_string(margin) + ", difference " +
                                     std::to_string(difference) + (light ? ", light" : ""));
                        test::GreyPicture p(x0 + 7 * m + margin, 7 * m + 6, 255);
                        test::drawFinderLike(p, x0, 3, m);
                        test::setLevels(p, 100, 100 + difference);
                        if (light) {
                            test::invert(p);
                        }
                        const GreyImage grey = levelsOf(p);
                        const auto found =
                            findFinderCandidatesOfBoth(binaryOf(p), 40, &grey, kFloor);
                        EXPECT_EQ(found[light ? 1 : 0].size(), difference >= kFloor ? 1u : 0u);
                        EXPECT_TRUE(found[light ? 0 : 1].empty());
                    }
                }
            }
        }
    }
}

void expectSameCandidates(const std::vector<FinderCandidate>& a,
                          const std::vector<FinderCandidate>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].centre.x, b[k].centre.x);
        EXPECT_EQ(a[k].centre.y, b[k].centre.y);
        EXPECT_EQ(a[k].moduleSize, b[k].moduleSize);
        EXPECT_EQ(a[k].count, b[k].count);
    }
}

TEST(FinderCandidates, OneScanOfBothPolaritiesFindsWhatEachFinds) {
    const test::MatrixSymbol symbol = test::encodeFullSymbol(4, 1, 2);
    test::View view;
    view.moduleSize = 4;
    view.degrees = 20;
    test::GreyPicture picture = test::viewPicture(symbol, view);
    test::addGaussianNoise(picture, 90, 5);
    test::GreyPicture noise(900, 700, 255);
    test::addGaussianNoise(noise, 120, 3);
    for (const test::GreyPicture* p : {&picture, &noise}) {
        const BinaryPixels bits = binaryOf(*p);
        for (int most : {40, 1 << 16}) {
            const auto both = findFinderCandidatesOfBoth(bits, most);
            expectSameCandidates(both[0], findFinderCandidates(bits, most, 1));
            expectSameCandidates(both[1], findFinderCandidates(bits, most, 0));
        }
    }
}

// Another binarisation's view of patterns found before: within boxes round them the scan finds
// them as the whole scan does (centre, size and the rows that found them), at the picture's
// edges and of either polarity too, and nothing outside the boxes.
TEST(FinderCandidates, WithinBoxesAsTheWholeScanFindsThem) {
    test::GreyPicture picture(420, 300, 230);
    const struct {
        int x, y, m;
        bool light;
    } patterns[] = {{0, 20, 3, false},   {420 - 21, 110, 3, false}, {150, 150, 4, false},
                    {250, 30, 2, false}, {60, 200, 5, true},        {300, 220, 3, false}};
    for (const auto& f : patterns) {
        test::GreyPicture square(9 * f.m, 9 * f.m, 255);
        test::drawFinderLike(square, f.m, f.m, f.m);
        if (f.light) {
            test::invert(square);
        }
        test::paste(picture, square, f.x - f.m, f.y - f.m);
    }
    const GreyImage grey = levelsOf(picture);
    const BinaryPixels bits = adaptiveBinary(grey);
    const auto whole = findFinderCandidatesOfBoth(bits, 40);
    ASSERT_EQ(whole[0].size() + whole[1].size(), std::size(patterns));
    // Round every pattern but the last, and over that one's right part from two pixels into
    // its first dark run: cut runs are no pattern.
    const auto& last = patterns[std::size(patterns) - 1];
    std::vector<PixelBox> boxes{{last.x + 2, last.y - 5, last.x + 40, last.y + 26}};
    std::array<std::vector<FinderCandidate>, 2> expected;
    for (int polarity = 0; polarity < 2; ++polarity) {
        for (const FinderCandidate& c : whole[polarity]) {
            if (std::abs(c.centre.x - (last.x + 3.5 * last.m)) > last.m ||
                std::abs(c.centre.y - (last.y + 3.5 * last.m)) > last.m) {
                boxes.push_back(boxAround(c));
                expected[polarity].push_back(c);
            }
        }
    }
    ASSERT_EQ(expected[0].size() + expected[1].size(), std::size(patterns) - 1);
    const auto within = findFinderCandidatesWithin(bits, boxes, 40);
    expectSameCandidates(within[0], expected[0]);
    expectSameCandidates(within[1], expected[1]);
    EXPECT_TRUE(findFinderCandidatesWithin(bits, {}, 40)[0].empty());
}

FinderCandidate at(double x, double y, double m = 4) {
    return {{x, y}, m, 5};
}

// Paper seen so obliquely that the symbol is a parallelogram: its finders are kept aside as
// sheared where their crossings differ beyond a square's, and each one's outline has its
// four corners where they are, though they do not lie a quarter turn apart.
TEST(FinderCandidates, ShearedFindersAndTheirOutlines) {
    const test::MatrixSymbol symbol = test::encodeFullSymbol(2, 1, 3);
    for (const double shear : {0.3, 0.45}) {
        for (const double degrees : {0.0, 25.0}) {
            SCOPED_TRACE(std::to_string(shear) + " shear, " + std::to_string(degrees) + " deg");
            test::View view;
            view.moduleSize = 6;
            view.degrees = degrees;
            view.sampling = test::Sampling::Nearest;
            view.cornerShifts[1] = {0, -shear};
            view.cornerShifts[2] = {-shear, -shear};
            view.cornerShifts[3] = {-shear, 0};
            int width = 0;
            int height = 0;
            const test::PaperCorners paper = test::viewCorners(symbol, view, width, height);
            const BinaryPixels bits = binaryOf(test::viewPicture(symbol, view));
            std::array<std::vector<FinderCandidate>, 2> sheared;
            const auto found = findFinderCandidatesOfBoth(bits, 40, nullptr, 0, &sheared);
            const double s = symbol.side;
            auto at = [&](double u, double v) {
                return test::paperPoint(paper, symbol.side, 4, u, v);
            };
            int aside = 0;
            for (const auto& [u, v] :
                 {std::pair{0.0, 0.0}, std::pair{s - 7, 0.0}, std::pair{0.0, s - 7}}) {
                const test::PicturePoint centre = at(u + 3.5, v + 3.5);
                auto near = [&](const std::vector<FinderCandidate>& list) {
                    return std::any_of(list.begin(), list.end(), [&](const FinderCandidate& c) {
                        return std::hypot(c.centre.x - centre.x, c.centre.y - centre.y) < 3;
                    });
                };
                EXPECT_TRUE(near(found[0]) || near(sheared[0])) << centre.x << "," << centre.y;
                aside += near(sheared[0]);
                const auto outline = finderOutline(bits, {centre.x, centre.y}, 24 * 6, 200 * 36);
                ASSERT_TRUE(outline.has_value()) << centre.x << "," << centre.y;
                for (const auto& [du, dv] : {std::pair{0.0, 0.0}, std::pair{7.0, 0.0},
                                             std::pair{7.0, 7.0}, std::pair{0.0, 7.0}}) {
                    const test::PicturePoint corner = at(u + du, v + dv);
                    EXPECT_TRUE(std::any_of(outline->begin(), outline->end(),
                                            [&](const auto& p) {
                                                return std::hypot(p.x - corner.x, p.y - corner.y) <
                                                       2;
                                            }))
                        << "corner " << du << "," << dv << " of the finder at " << centre.x << ","
                        << centre.y;
                }
            }
            // Upright, the longest crossing runs along the diagonal the scan walks.
            if (shear > 0.4 && degrees == 0) {
                EXPECT_GT(aside, 0);
            }
        }
    }
    // A light picture has no ring to outline.
    EXPECT_FALSE(finderOutline(BinaryPixels(80, 80), {40, 40}, 30, 1000).has_value());
}

TEST(FinderTriples, NamedAsTheSymbolIsReadAtAnyTurn) {
    for (double degrees = 0; degrees < 360; degrees += 30) {
        const double a = degrees * M_PI / 180;
        auto turned = [&](double x, double y) {
            return at(200 + x * std::cos(a) - y * std::sin(a),
                      200 + x * std::sin(a) + y * std::cos(a));
        };
        // Top-left, top-right, bottom-left of a version-3 symbol (29 modules, 4 px), listed in
        // another order, with a stray candidate.
        const std::vector<FinderCandidate> candidates = {turned(88, 0), turned(0, 88),
                                                         turned(40, 130), turned(0, 0)};
        const std::vector<FinderTriple> triples = chooseFinderTriples(candidates, 5);
        ASSERT_FALSE(triples.empty()) << degrees;
        EXPECT_EQ(triples[0].topLeft, 3) << degrees;
        EXPECT_EQ(triples[0].topRight, 0) << degrees;
        EXPECT_EQ(triples[0].bottomLeft, 1) << degrees;
        EXPECT_NEAR(triples[0].estimatedSide, 29, 0.5);
    }
}

TEST(FinderTriples, FindersSeenOnFewRowsComeAfterConfirmedOnes) {
    auto seen = [](double x, double y, int rows) { return FinderCandidate{{x, y}, 4, rows}; };
    // A symbol's corner bent by perspective, each finder found on five rows, and far from it
    // a square corner of specks.
    const struct {
        const char* name;
        int specks[3];
        int first;
    } cases[] = {
        // Noise confirmed on a row or two: the symbol first, though its corner is less square.
        {"specks on one or two rows", {1, 2, 1}, 0},
        // One finder a speck cut down to one row: its two others still make it a symbol's.
        {"one finder on one row", {5, 1, 5}, 3},
    };
    for (const auto& c : cases) {
        const std::vector<FinderCandidate> candidates = {
            seen(0, 0, 5),
            seen(100, 0, 5),
            seen(20, 100, 5),
            seen(1000, 1000, c.specks[0]),
            seen(1104, 1000, c.specks[1]),
            seen(1000, 1104, c.specks[2]),
        };
        const std::vector<FinderTriple> triples = chooseFinderTriples(candidates, 5);
        ASSERT_EQ(triples.size(), 2u) << c.name;
        EXPECT_EQ(triples[0].topLeft, c.first) << c.name;
    }
}

TEST(FinderTriples, ShapesNoSymbolHas) {
    const struct {
        const char* name;
        std::vector<FinderCandidate> candidates;
    } cases[] = {
        {"in a line", {at(0, 0), at(100, 0), at(200, 0)}},
        {"a narrow angle", {at(0, 0), at(100, 0), at(100, 30)}},
        {"legs twice as long", {at(0, 0), at(100, 0), at(0, 200)}},
        {"sizes far apart", {at(0, 0, 2), at(100, 0, 6), at(0, 100, 4)}},
        {"closer than a version 1", {at(0, 0), at(20, 0), at(0, 20)}},
        {"farther than a version 40", {at(0, 0), at(900, 0), at(0, 900)}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(chooseFinderTriples(c.candidates, 5).empty()) << c.name;
    }
    EXPECT_EQ(chooseFinderTriples({at(0, 0), at(100, 0), at(0, 100), at(100, 100)}, 2).size(), 2u);
}

}  // namespace
}  // namespace glyphor
