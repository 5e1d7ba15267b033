#include "decoder/finder_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "decoder/glyphor_image.h"
#include "support/symbol_fixtures.h"
#include "symbology/decode_error.h"

namespace glyphor {
namespace {

// The grouping step written down as plainly as it reads: a vector as the working list,
// entries erased from it. The library's faster one must agree with it everywhere.
std::vector<Line> referenceGrouping(const std::vector<Line>& scanLines) {
    std::vector<Line> work = scanLines;
    std::vector<Line> accepted;
    for (std::size_t i = 0; i + 1 < work.size(); ++i) {
        std::vector<Line> group{work[i]};
        bool accept = false;
        for (std::size_t j = i + 1; j < work.size();) {
            const Line last = group.back();
            const Line next = work[j];
            const bool isLast = j == work.size() - 1;
            if (Line::isAdjacent(last, next)) {
                group.push_back(next);
                if (next.length() < 5 * static_cast<int>(group.size()) && isLast) {
                    accept = true;
                }
                ++j;
                if (accept) {
                    break;
                }
            } else if (FinderPattern::endsGroup(last, next) || isLast) {
                accept = last.length() < 6 * static_cast<int>(group.size());
                break;
            } else {
                ++j;
            }
        }
        if (accept) {
            accepted.push_back(group[group.size() / 2]);
            for (const Line& member : group) {
                for (std::size_t k = 0; k < work.size(); ++k) {
                    if (work[k] == member) {
                        work.erase(work.begin() + k);
                        break;
                    }
                }
            }
        }
    }
    return accepted;
}

// The scan as plainly as it reads: every pixel of every row, then of every column.
std::vector<Line> referenceScan(const BinaryPixels& bits, int fractionBits) {
    std::vector<Line> lines;
    for (int pass = 0; pass < 2; ++pass) {
        const int outer = pass == 0 ? bits.height() : bits.width();
        const int inner = pass == 0 ? bits.width() : bits.height();
        for (int a = 0; a < outer; ++a) {
            int runs[5] = {0, 0, 0, 0, 0};
            int newest = 0;
            int colour = 0;
            for (int b = 0; b < inner; ++b) {
                const int p = pass == 0 ? bits.at(b, a) : bits.at(a, b);
                if (p == colour) {
                    ++runs[newest];
                    continue;
                }
                if (p == 0 && FinderPattern::matchesFinderRatio(runs, newest, fractionBits)) {
                    const int s = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
                    lines.push_back(pass == 0 ? Line(b - s, a, b - 1, a)
                                              : Line(a, b - s, a, b - 1));
                }
                newest = (newest + 1) % 5;
                runs[newest] = 1;
                colour = p;
            }
        }
    }
    return lines;
}

// The crossing step as plainly as it reads: every pair i < j; "fail" unless three.
std::vector<Point> referenceCrossings(const std::vector<Line>& central) {
    std::vector<Point> centres;
    for (std::size_t i = 0; i < central.size(); ++i) {
        for (std::size_t j = i + 1; j < central.size(); ++j) {
            const Line& a = central[i];
            const Line& b = central[j];
            if (Line::crosses(a, b)) {
                centres.push_back(a.isRowLine() ? Point{a.midpoint().x, b.midpoint().y}
                                                : Point{b.midpoint().x, a.midpoint().y});
            }
        }
    }
    return centres.size() == 3 ? centres : std::vector<Point>{};
}

std::vector<Point> fastCrossings(const std::vector<Line>& central) {
    FinderPattern f;
    f.centralLines = central;
    try {
        f.intersectCentralLines();
    } catch (const DecodeError&) {
        return {};
    }
    return f.centres;
}

FinderPattern searched(Raster picture) {
    GlyphorImage image(std::move(picture));
    image.makeBinary();
    FinderPattern f;
    f.search(image.fractionBits, image.binaryPixels, image.width, image.height);
    f.binaryPixels = nullptr;
    return f;
}

std::string searchMessage(Raster picture) {
    try {
        searched(std::move(picture));
    } catch (const DecodeError& e) {
        return e.what();
    }
    return "no error";
}

test::MatrixSymbol symbol(int version, char level = 'M') {
    test::MatrixSymbol m = test::qrencodeFullSymbol(QRENCODE, version, level, version);
    EXPECT_EQ(m.side, 17 + 4 * version);
    return m;
}

// Only the scan, on the image's binary pixels.
void scanInto(FinderPattern& f, const GlyphorImage& image) {
    f.fractionBits = image.fractionBits;
    f.binaryPixels = &image.binaryPixels;
    f.width = image.width;
    f.height = image.height;
    f.collectScanLines();
}

TEST(FinderPatternTest, RatioTestWithHalfAModuleTolerance) {
    struct Case {
        int runs[5];  // oldest first
        bool matches;
    } cases[] = {
        {{4, 4, 12, 4, 4}, true},  {{4, 4, 12, 4, 6}, true},  {{2, 4, 12, 4, 4}, true},
        {{4, 4, 9, 4, 4}, true},   {{4, 4, 12, 4, 7}, false}, {{4, 4, 8, 4, 4}, false},
        {{4, 4, 16, 4, 4}, false},  // exactly on the bound in real numbers, off it in fixed point
        {{1, 1, 3, 1, 1}, true},   {{1, 1, 2, 1, 1}, false},  {{1, 1, 4, 1, 1}, false},
        {{0, 4, 12, 4, 4}, false},
    };
    for (const Case& c : cases) {
        for (int newest = 0; newest < 5; ++newest) {
            int ring[5];
            for (int k = 0; k < 5; ++k) {
                ring[(newest + 1 + k) % 5] = c.runs[k];
            }
            for (int fractionBits : {23, 17}) {
                EXPECT_EQ(FinderPattern::matchesFinderRatio(ring, newest, fractionBits), c.matches)
                    << c.runs[0] << " " << c.runs[1] << " " << c.runs[2] << " " << c.runs[3] << " "
                    << c.runs[4] << " newest " << newest;
            }
        }
    }
}

TEST(FinderPatternTest, UprightSymbolGivesSixCentralLinesAndThreeCentres) {
    const test::MatrixSymbol m = symbol(2);
    const int ppm = 4;
    GlyphorImage image(test::symbolPicture(m, ppm));
    image.makeBinary();
    FinderPattern f;
    scanInto(f, image);
    // The top-left pattern's row lines cover its core rows 16 + 8 .. 16 + 19.
    ASSERT_FALSE(f.scanLines.empty());
    EXPECT_EQ(f.scanLines[0], Line(16, 24, 43, 24));
    f.selectCentralLines();
    ASSERT_EQ(f.centralLineCount(), 6);
    // Top-left first: a group of twelve rows, its middle the seventh.
    EXPECT_EQ(f.centralLines[0], Line(16, 30, 43, 30));
    f.intersectCentralLines();
    f.measureRotation();
    f.orderCentres();
    f.measureOuterWidths();
    const int far = 16 + (m.side - 7) * ppm + 14;
    const Point truth[3] = {{30, 30}, {far, 30}, {30, far}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(std::abs(f.centres[i].x - truth[i].x), 1) << i;
        EXPECT_LE(std::abs(f.centres[i].y - truth[i].y), 1) << i;
        EXPECT_EQ(f.outerWidths[i], 28);
    }
    EXPECT_EQ(f.sine, 0);
    EXPECT_EQ(f.cosine, 1 << f.fractionBits);
}

TEST(FinderPatternTest, FastScanAndGroupingAgreeWithThePlainOnes) {
    std::vector<Raster> pictures;
    pictures.push_back(test::symbolPicture(symbol(1), 4));
    pictures.push_back(test::symbolPicture(symbol(5), 1));
    pictures.push_back(test::rotateQuarterTurns(test::symbolPicture(symbol(9), 3), 1));
    // Dark pixels on the top and left borders, and a width that is no multiple of eight.
    const Raster bordered = test::symbolPicture(symbol(2), 3);
    Raster cut(bordered.width() - 16, bordered.height() - 13);
    cut.copyFrom(bordered, 0, 0, cut.width(), cut.height(), 12, 12);
    pictures.push_back(cut);
    // Noise, and a mosaic of small symbols: many lines, many groups, many removals.
    std::mt19937 random(7);
    Raster noise(300, 300);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 300; ++x) {
            noise.setPixel(x, y, random() % 2 ? makePixel(255, 255, 255) : 0);
        }
    }
    pictures.push_back(noise);
    const Raster tile = test::symbolPicture(symbol(1, 'L'), 2);
    Raster mosaic(400, 400, makePixel(255, 255, 255));
    for (int y = 0; y + tile.height() <= 400; y += tile.height() - 13) {
        for (int x = 0; x + tile.width() <= 400; x += tile.width() - 9) {
            mosaic.copyFrom(tile, x, y, tile.width() - 12, tile.height() - 12, 6, 6);
        }
    }
    pictures.push_back(mosaic);
    // Finder-like stripes: every row holds the same hits, in long vertical groups; and a
    // plaid of them, with hits along rows and columns.
    const char* stripe = "DLDDDLDL";
    Raster stripes(203, 150, makePixel(255, 255, 255));
    Raster plaid(203, 150, makePixel(255, 255, 255));
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 203; ++x) {
            if (stripe[x % 8] == 'D') {
                stripes.setPixel(x, y, 0);
            }
            if ((stripe[x % 8] == 'D') != (stripe[(y + x / 16) % 8] == 'D')) {
                plaid.setPixel(x, y, 0);
            }
        }
    }
    pictures.push_back(stripes);
    pictures.push_back(plaid);
    // Slanted edges: neighbouring scan lines that start or end a pixel apart.
    for (double degrees : {4.0, -7.0, 30.0}) {
        pictures.push_back(test::rotateByDegrees(test::symbolPicture(symbol(4), 5), degrees));
    }
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        GlyphorImage image(pictures[p]);
        image.makeBinary();
        FinderPattern f;
        scanInto(f, image);
        EXPECT_FALSE(f.scanLines.empty()) << p;
        EXPECT_EQ(f.scanLines, referenceScan(image.binaryPixels, image.fractionBits)) << p;
        const std::vector<Line> central = FinderPattern::groupCentralLines(f.scanLines);
        EXPECT_EQ(central, referenceGrouping(f.scanLines)) << "picture " << p;
        EXPECT_EQ(fastCrossings(central), referenceCrossings(central)) << "picture " << p;
    }
    // Short random runs, so that matches begin and end everywhere, along rows and along
    // columns, on pixels whose sides fall below, on and past multiples of 64 and past the
    // columns packed at once; and a line of one pixel either way.
    const std::pair<int, int> sides[] = {{64, 64},  {65, 3},    {128, 70},  {1, 50},   {50, 1},
                                         {63, 129}, {200, 191}, {1100, 70}, {70, 1100}};
    std::size_t matches = 0;
    for (const auto& [w, h] : sides) {
        for (const bool alongRows : {true, false}) {
            BinaryPixels bits(w, h);
            const int lines = alongRows ? h : w;
            const int length = alongRows ? w : h;
            for (int a = 0; a < lines; ++a) {
                for (int b = 0, dark = static_cast<int>(random() % 2); b < length; dark ^= 1) {
                    const int run = 1 + static_cast<int>(random() % 6);
                    for (int k = 0; k < run && b < length; ++k, ++b) {
                        bits.set(alongRows ? b : a, alongRows ? a : b, dark);
                    }
                }
            }
            FinderPattern f;
            f.fractionBits = 21;
            f.binaryPixels = &bits;
            f.width = w;
            f.height = h;
            f.collectScanLines();
            matches += f.scanLines.size();
            EXPECT_EQ(f.scanLines, referenceScan(bits, 21)) << w << "x" << h;
            // Short lines everywhere: groups taken out between lines still to come.
            EXPECT_EQ(FinderPattern::groupCentralLines(f.scanLines), referenceGrouping(f.scanLines))
                << w << "x" << h;
        }
    }
    EXPECT_GT(matches, 500u);
    // Hand-made lists at the edges: empty, one line, a single short line accepted at the end,
    // groups running to the end of the list.
    const std::vector<std::vector<Line>> lists = {
        {},
        {Line(0, 0, 4, 0)},
        {Line(0, 0, 4, 0), Line(1, 1, 5, 1)},
        {Line(0, 0, 20, 0), Line(0, 1, 20, 1), Line(40, 1, 60, 1), Line(1, 2, 21, 2)},
        {Line(0, 0, 4, 0), Line(30, 0, 34, 0), Line(0, 5, 4, 5), Line(2, 0, 2, 4)},
    };
    for (const auto& list : lists) {
        EXPECT_EQ(FinderPattern::groupCentralLines(list), referenceGrouping(list)) << list.size();
    }
    // Crossings found in an order other than the pairs' (a centre takes x from the row line,
    // y from the column line): columns listed before rows, a line of
    // each kind crossing two of the other, points and oblique lines that cross nothing.
    const std::vector<std::vector<Line>> centralLists = {
        {Line(50, 0, 50, 100), Line(0, 50, 100, 50), Line(20, 20, 20, 60), Line(0, 30, 40, 30)},
        {Line(0, 50, 100, 50), Line(50, 0, 50, 100), Line(70, 0, 70, 100), Line(60, 80, 90, 80),
         Line(5, 5, 5, 5), Line(0, 0, 100, 100)},
        {Line(0, 50, 100, 50), Line(50, 0, 50, 100), Line(70, 40, 70, 60), Line(30, 40, 30, 60)},
    };
    for (const auto& list : centralLists) {
        EXPECT_EQ(fastCrossings(list).size(), 3u) << list.size();
        EXPECT_EQ(fastCrossings(list), referenceCrossings(list)) << list.size();
    }
}

TEST(FinderPatternTest, QuarterTurnsGiveTheirQuadrants) {
    const test::MatrixSymbol m = symbol(3);
    const int one = 1 << 23;
    struct Case {
        int turns, sine, cosine;
    } cases[] = {{0, 0, one}, {1, one, 0}, {2, 0, -one}, {3, -one, 0}};
    for (const Case& c : cases) {
        const Raster upright = test::symbolPicture(m, 5);
        const FinderPattern f = searched(test::rotateQuarterTurns(upright, c.turns));
        EXPECT_EQ(f.sine, c.sine) << c.turns;
        EXPECT_EQ(f.cosine, c.cosine) << c.turns;
        EXPECT_EQ(f.version, 3);
        // The top-left centre is where the upright one went.
        const int s = upright.width() - 1;
        const Point tl{37, 37};
        const Point turned[4] = {tl, {s - tl.y, tl.x}, {s - tl.x, s - tl.y}, {tl.y, s - tl.x}};
        EXPECT_LE(std::abs(f.centres[0].x - turned[c.turns].x), 1) << c.turns;
        EXPECT_LE(std::abs(f.centres[0].y - turned[c.turns].y), 1) << c.turns;
    }
}

TEST(FinderPatternTest, CentresOrderedAtEveryAngle) {
    // Centres of a symbol turned by `degrees` clockwise on screen, fed in every order.
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const double a = degrees * M_PI / 180.0;
        const double d = 200;
        const Point tl{1000, 1000};
        const Point tr{tl.x + static_cast<int>(std::lround(d * std::cos(a))),
                       tl.y + static_cast<int>(std::lround(d * std::sin(a)))};
        const Point bl{tl.x - static_cast<int>(std::lround(d * std::sin(a))),
                       tl.y + static_cast<int>(std::lround(d * std::cos(a)))};
        const std::vector<std::vector<Point>> orders = {{tl, tr, bl}, {tr, bl, tl}, {bl, tl, tr},
                                                        {tl, bl, tr}, {bl, tr, tl}, {tr, tl, bl}};
        for (const auto& order : orders) {
            FinderPattern f;
            f.fractionBits = 20;
            f.centres = order;
            f.measureRotation();
            f.orderCentres();
            EXPECT_EQ(f.centres, (std::vector<Point>{tl, tr, bl})) << degrees << " degrees";
            EXPECT_NEAR(f.sine / double(1 << 20), std::sin(a), 0.01) << degrees;
            EXPECT_NEAR(f.cosine / double(1 << 20), std::cos(a), 0.01) << degrees;
        }
    }
}

TEST(FinderPatternTest, VersionEstimateFromTheCentreDistance) {
    struct Case {
        int modules, version;
    } cases[] = {{14, 1}, {15, 1}, {16, 2}, {17, 2}, {18, 2}, {26, 4},
                 {38, 7}, {7, 0},  {9, 0},  {6, -1}, {2, -2}};
    for (const Case& c : cases) {
        FinderPattern f;
        f.fractionBits = 22;
        f.outerWidths = {28, 28, 28};
        f.centres = {{50, 50}, {50 + 4 * c.modules, 50}, {50, 50 + 4 * c.modules}};
        EXPECT_EQ(f.estimateVersion(), c.version) << c.modules;
    }
}

// Flips n modules of the version block beside the top-right pattern (rows 0-5, columns
// side - 11 .. side - 9) or, mirrored, beside the bottom-left one.
void damageVersionBlock(test::MatrixSymbol& m, bool topRight, int n) {
    for (int k = 0; k < n; ++k) {
        const int a = m.side - 11 + k % 3;
        const int b = k / 3;
        const int x = topRight ? a : b;
        const int y = topRight ? b : a;
        m.modules[moduleIndex(x, y)] ^= 1;
    }
}

TEST(FinderPatternTest, VersionInformationFromEitherBlock) {
    struct Case {
        int version, damagedTopRight, damagedBottomLeft;
        const char* outcome;
    } cases[] = {
        {7, 0, 0, "7"},
        {7, 3, 0, "7"},
        {7, 4, 0, "7"},
        {23, 6, 3, "23"},
        {7, 4, 4, "版本信息纠错失败"},
        {40, 18, 9, "版本信息纠错失败"},
    };
    for (const Case& c : cases) {
        test::MatrixSymbol m = symbol(c.version, 'L');
        damageVersionBlock(m, true, c.damagedTopRight);
        damageVersionBlock(m, false, c.damagedBottomLeft);
        std::string outcome;
        try {
            outcome = std::to_string(searched(test::symbolPicture(m, 3)).version);
        } catch (const DecodeError& e) {
            outcome = e.what();
        }
        EXPECT_EQ(outcome, c.outcome)
            << c.version << " " << c.damagedTopRight << " " << c.damagedBottomLeft;
    }
}

TEST(FinderPatternTest, PicturesWithoutThreeCentresFail) {
    const test::MatrixSymbol m = symbol(2);
    const Raster upright = test::symbolPicture(m, 4);
    std::vector<std::pair<const char*, Raster>> cases;
    cases.emplace_back("blank", Raster(200, 200, makePixel(255, 255, 255)));
    cases.emplace_back("black", Raster(200, 200, 0));
    // Cut off just inside the quiet zone on the right: no row lines for the top-right
    // pattern; at the bottom: no column lines for the bottom-left one.
    Raster right(upright.width() - 16, upright.height());
    right.copyFrom(upright, 0, 0, right.width(), right.height(), 0, 0);
    cases.emplace_back("ring on the right border", right);
    Raster bottom(upright.width(), upright.height() - 16);
    bottom.copyFrom(upright, 0, 0, bottom.width(), bottom.height(), 0, 0);
    cases.emplace_back("ring on the bottom border", bottom);
    Raster twice(upright.width() * 2, upright.height(), makePixel(255, 255, 255));
    twice.copyFrom(upright, 0, 0, upright.width(), upright.height(), 0, 0);
    twice.copyFrom(upright, upright.width(), 0, upright.width(), upright.height(), 0, 0);
    cases.emplace_back("two symbols", twice);
    for (auto& [name, picture] : cases) {
        EXPECT_EQ(searchMessage(picture), "Invalid number of Finder Pattern detected") << name;
    }
}

// At one pixel per module the ratio test and the scan see every core line (three per pattern
// and direction, 7 pixels long), but the grouping loses a whole group: after an accepted
// group the start moves on past the entry that slid into its place. The top-right row group
// starts on its second line, the bottom-left row group on its second, so the bottom-left
// column group starts on its first line past the top-left's first two; the top-left's last
// column line is left alone, and a group of one is kept only below 6 pixels (it has 6).
TEST(FinderPatternTest, OnePixelModulesLoseTheTopLeftColumnGroup) {
    const Raster picture = test::symbolPicture(test::encodeFullSymbol(1, 1, 1), 1);
    GlyphorImage image(picture);
    image.makeBinary();
    FinderPattern f;
    scanInto(f, image);
    // Core pixels 6..8 (top-left, bottom-left) and 20..22 (top-right), rings 4..10, 18..24.
    for (int core = 0; core < 3; ++core) {
        for (const Line& line :
             {Line(4, 6 + core, 10, 6 + core), Line(18, 6 + core, 24, 6 + core),
              Line(4, 20 + core, 10, 20 + core), Line(6 + core, 4, 6 + core, 10),
              Line(6 + core, 18, 6 + core, 24), Line(20 + core, 4, 20 + core, 10)}) {
            EXPECT_NE(std::find(f.scanLines.begin(), f.scanLines.end(), line), f.scanLines.end())
                << line.x1 << "," << line.y1 << "-" << line.x2 << "," << line.y2;
        }
    }
    const std::vector<Line> central = FinderPattern::groupCentralLines(f.scanLines);
    EXPECT_EQ(central, referenceGrouping(f.scanLines));
    const std::vector<Line> expected = {Line(4, 7, 10, 7), Line(18, 8, 24, 8), Line(4, 22, 10, 22),
                                        Line(7, 18, 7, 24), Line(21, 4, 21, 10)};
    EXPECT_EQ(central, expected);
    EXPECT_EQ(searchMessage(picture), "Invalid number of Finder Pattern detected");
}

TEST(FinderPatternTest, DegenerateCentresFailClearly) {
    // The last would divide by a zero length; the others would go on with a made-up turn.
    const std::vector<std::vector<Point>> cases = {
        {{10, 10}, {10, 10}, {10, 10}},
        {{10, 10}, {90, 10}, {10, 10}},
        {{0, 0}, {0, 0}, {0, 50}},
    };
    for (const auto& centres : cases) {
        FinderPattern f;
        f.fractionBits = 20;
        f.centres = centres;
        try {
            f.measureRotation();
            ADD_FAILURE() << "coinciding centres were accepted";
        } catch (const DecodeError& e) {
            EXPECT_STREQ(e.what(), "Finder Pattern centres coincide");
        }
    }
}

}  // namespace
}  // namespace glyphor
