// Reading pictures whose symbols do not all read, through the shared library: no exception,
// an empty list that says why, and with includeFailures the symbols found that do not read,
// each where it lies and with the stage at which it failed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <glyphor/glyphor.h>

namespace {

using glyphor::ReadStage;

constexpr int kScale = 4;  // pixels a module
constexpr int kQuiet = 4;  // modules of light border

// A version 2 symbol at level L, whose data the reader cannot correct when damaged: columns 9
// to 15 of rows 9 to 24 turned over (14 codewords and more, of the 5 level L restores), the
// finder, timing and format modules left alone.
std::vector<std::uint8_t> symbolModules(const std::string& text, bool damaged, int& side) {
    glyphor::MakeOptions o;
    o.setText(text).setLevel(glyphor::Level::L).setVersion(2).setAutoExtend(false);
    const glyphor::Symbol s = glyphor::makeSymbol(o);
    side = s.side();
    std::vector<std::uint8_t> modules = s.modules();
    if (damaged) {
        for (int y = 9; y < side; ++y) {
            for (int x = 9; x <= 15; ++x) {
                modules[static_cast<std::size_t>(y) * side + x] ^= 1;
            }
        }
    }
    return modules;
}

// Grey pixels of symbols side by side, each with its quiet zone; left[k] is where symbol k
// starts, in pixels.
struct Picture {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::vector<int> left;
    int symbolSide = 0;  // in pixels, without the quiet zone
};

Picture pictureOf(const std::vector<std::pair<std::string, bool>>& symbols) {
    Picture p;
    std::vector<std::vector<std::uint8_t>> all;
    int side = 0;
    for (const auto& [text, damaged] : symbols) {
        all.push_back(symbolModules(text, damaged, side));
    }
    const int cell = (side + 2 * kQuiet) * kScale;
    p.width = cell * static_cast<int>(all.size());
    p.height = cell;
    p.symbolSide = side * kScale;
    p.pixels.assign(static_cast<std::size_t>(p.width) * p.height, 255);
    for (std::size_t k = 0; k < all.size(); ++k) {
        const int x0 = static_cast<int>(k) * cell + kQuiet * kScale;
        p.left.push_back(x0);
        for (int y = 0; y < side * kScale; ++y) {
            for (int x = 0; x < side * kScale; ++x) {
                if (all[k][static_cast<std::size_t>(y / kScale) * side + x / kScale] != 0) {
                    p.pixels[static_cast<std::size_t>(y + kQuiet * kScale) * p.width + x0 + x] = 0;
                }
            }
        }
    }
    return p;
}

glyphor::Readings read(const Picture& p, bool all, bool failures) {
    glyphor::ReadOptions o;
    o.setAll(all).setIncludeFailures(failures);
    return glyphor::readSymbols(p.pixels.data(), p.width, p.height, 1, o);
}

// The corners lie where the symbol starting at left is drawn, within two modules.
void expectAt(const glyphor::ReadResult& r, const Picture& p, int left) {
    const double top = kQuiet * kScale, size = p.symbolSide, near = 2 * kScale;
    const glyphor::Corner expected[4] = {{double(left), top},
                                         {left + size, top},
                                         {left + size, top + size},
                                         {double(left), top + size}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(r.corners()[k].x, expected[k].x, near) << "corner " << k;
        EXPECT_NEAR(r.corners()[k].y, expected[k].y, near) << "corner " << k;
    }
}

TEST(ReadFailuresApiTest, ADamagedSymbolComesBackOnlyWhenAskedFor) {
    const Picture p = pictureOf({{"damaged beyond repair", true}});
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every symbol" : "one symbol");
        const glyphor::Readings plain = read(p, all, false);
        EXPECT_TRUE(plain.empty());
        EXPECT_EQ(plain.failureStage(), ReadStage::Correction);
        EXPECT_EQ(plain.failureMessage(), "数据纠错失败");

        const glyphor::Readings withFailures = read(p, all, true);
        ASSERT_EQ(withFailures.size(), 1u);
        const glyphor::ReadResult& r = withFailures[0];
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.failureStage(), ReadStage::Correction);
        EXPECT_EQ(r.failureMessage(), "数据纠错失败");
        EXPECT_TRUE(r.text().empty());
        EXPECT_EQ(r.version(), 2);
        EXPECT_EQ(r.modules().size(), 25u * 25u);
        expectAt(r, p, p.left[0]);
        // Still no symbol that reads: the list says why, as without the option.
        EXPECT_EQ(withFailures.failureStage(), ReadStage::Correction);
    }
}

TEST(ReadFailuresApiTest, NoSymbolIsAnEmptyListWithTheFinderMessage) {
    Picture blank;
    blank.width = blank.height = 120;
    blank.pixels.assign(120 * 120, 255);
    for (const bool failures : {false, true}) {
        const glyphor::Readings r = read(blank, true, failures);
        EXPECT_TRUE(r.empty());
        EXPECT_EQ(r.failureStage(), ReadStage::Locate);
        EXPECT_EQ(r.failureMessage(), "Invalid number of Finder Pattern detected");
    }
}

TEST(ReadFailuresApiTest, OfTwoSymbolsTheDamagedOneComesBesideTheOtherInReadingOrder) {
    const Picture p = pictureOf({{"the one that reads", false}, {"the damaged one", true}});
    const glyphor::Readings plain = read(p, true, false);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(plain[0].ok());
    EXPECT_EQ(plain[0].text(), "the one that reads");
    EXPECT_TRUE(plain.failureMessage().empty());

    const glyphor::Readings both = read(p, true, true);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(both[0].ok());
    EXPECT_EQ(both[0].text(), "the one that reads");
    expectAt(both[0], p, p.left[0]);
    EXPECT_FALSE(both[1].ok());
    EXPECT_EQ(both[1].failureStage(), ReadStage::Correction);
    EXPECT_EQ(both[1].failureMessage(), "数据纠错失败");
    expectAt(both[1], p, p.left[1]);

    // One symbol asked for: the one that reads, whatever failed on the way.
    const glyphor::Readings first = read(p, false, true);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].text(), "the one that reads");

    // The damaged one first: still in reading order, left to right.
    const Picture swapped = pictureOf({{"the damaged one", true}, {"the one that reads", false}});
    const glyphor::Readings order = read(swapped, true, true);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_FALSE(order[0].ok());
    expectAt(order[0], swapped, swapped.left[0]);
    EXPECT_EQ(order[1].text(), "the one that reads");
}

TEST(ReadFailuresApiTest, UnreadablePicturesAndBadUsageStillThrow) {
    const std::string notAPicture = "neither PNG nor JPEG";
    EXPECT_THROW(glyphor::readSymbolsFromBytes(notAPicture.data(), notAPicture.size()),
                 glyphor::Error);
    const std::uint8_t pixel = 0;
    EXPECT_THROW(glyphor::readSymbols(&pixel, 1, 1, 2), glyphor::Error);
}

}  // namespace
