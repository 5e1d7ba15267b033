// One scan of a binarisation serves every search of the picture: what it hands out is what a
// scan of its own would have found, and a scan it cannot stand for is made again.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "locate/binariser.h"
#include "locate/micro_search.h"
#include "locate/picture_scans.h"
#include "locate/symbol_search.h"
#include "support/picture_generator.h"
#include "support/symbol_fixtures.h"

namespace glyphor {
namespace {

void expectSame(const std::vector<FinderCandidate>& a, const std::vector<FinderCandidate>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].centre.x, b[k].centre.x);
        EXPECT_EQ(a[k].centre.y, b[k].centre.y);
        EXPECT_EQ(a[k].moduleSize, b[k].moduleSize);
        EXPECT_EQ(a[k].count, b[k].count);
    }
}

TEST(PictureScansTest, AScanServesTheSameOrASmallerCapOnly) {
    // Finder-like texture enough for more candidates than the smaller cap.
    test::GreyPicture picture(480, 360, 255);
    for (int y = 10; y + 30 < picture.height; y += 40) {
        for (int x = 10; x + 30 < picture.width; x += 40) {
            test::drawFinderLike(picture, x, y, 3);
        }
    }
    test::addGaussianNoise(picture, 4, 2);
    const GreyImage grey =
        GreyImage::over(picture.pixels.data(), picture.width, picture.height, picture.width);
    PictureScans scans(grey);
    const SharedBinarisation near = SharedBinarisation::Neighbourhood;
    EXPECT_FALSE(scans.scanned(near, 40));
    const BinaryPixels bits = scans.binary(near);
    const auto first = scans.candidates(near, bits, 40);
    ASSERT_GT(first[0].size(), 8u);
    for (int most : {40, 8}) {
        SCOPED_TRACE(most);
        const auto again = scans.scanned(near, most);
        ASSERT_TRUE(again);
        const auto own = findFinderCandidatesOfBoth(bits, most, &grey, scans.contrastFloor());
        expectSame((*again)[0], own[0]);
        expectSame((*again)[1], own[1]);
    }
    // A larger cap, or one that counts only new patterns, needs its own scan; so does the
    // other binarisation.
    EXPECT_FALSE(scans.scanned(near, 41));
    EXPECT_FALSE(scans.scanned(near, 1 << 16));
    EXPECT_FALSE(scans.scanned(SharedBinarisation::Histogram, 40));
}

// Boxes round a few patterns are scanned on their own, and kept for the next search that asks
// for the same boxes; boxes over much of the picture take its whole scan, which then serves
// every search.
TEST(PictureScansTest, ScansWithinBoxesOrWhole) {
    test::GreyPicture picture(400, 300, 255);
    test::drawFinderLike(picture, 30, 30, 3);
    test::drawFinderLike(picture, 300, 200, 3);
    const GreyImage grey =
        GreyImage::over(picture.pixels.data(), picture.width, picture.height, picture.width);
    PictureScans scans(grey);
    const SharedBinarisation global = SharedBinarisation::Histogram;
    const BinaryPixels& bits = scans.binary(global);
    const FinderCandidate first{{40.5, 40.5}, 3, 1};
    const std::vector<PixelBox> few{boxAround(first)};
    const auto within = scans.candidatesWithin(global, bits, few, 40);
    ASSERT_EQ(within[0].size(), 1u);
    EXPECT_NEAR(within[0][0].centre.x, 40.5, 0.5);
    expectSame(scans.candidatesWithin(global, bits, few, 40)[0], within[0]);
    EXPECT_FALSE(scans.scanned(global, 40));
    const std::vector<PixelBox> most{{0, 0, 400, 160}};
    expectSame(scans.candidatesWithin(global, bits, most, 40)[0],
               findFinderCandidatesOfBoth(bits, 40, &grey, scans.contrastFloor())[0]);
    EXPECT_TRUE(scans.scanned(global, 40));
}

bool samePixels(const BinaryPixels& a, const BinaryPixels& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.at(x, y) != b.at(x, y)) {
                return false;
            }
        }
    }
    return a.width() == b.width() && a.height() == b.height();
}

TEST(PictureScansTest, SearchesHandTheSharedPixelsOnAsTheyWere) {
    // Light finder-like squares on a dark ground: every search looks for light patterns in
    // the pixels turned over, and finds no symbol.
    test::GreyPicture picture(320, 240, 255);
    for (int y = 20; y + 30 < picture.height; y += 70) {
        for (int x = 20; x + 30 < picture.width; x += 90) {
            test::drawFinderLike(picture, x, y, 3);
        }
    }
    for (std::uint8_t& level : picture.pixels) {
        level = static_cast<std::uint8_t>(255 - level);
    }
    const GreyImage grey =
        GreyImage::over(picture.pixels.data(), picture.width, picture.height, picture.width);
    PictureScans scans(grey);
    const SymbolAcceptor refuse = [](SampledSymbol&) { return false; };
    EXPECT_EQ(searchSymbols(scans, refuse, false), 0);
    EXPECT_EQ(searchMicroSymbols(scans, refuse, false), 0);
    EXPECT_TRUE(
        samePixels(scans.binary(SharedBinarisation::Neighbourhood), adaptiveBinary(scans.basis())));
    EXPECT_TRUE(
        samePixels(scans.binary(SharedBinarisation::Histogram), globalBinary(scans.basis())));
}

// One finder-like square in a picture small enough that storage sizes are easy to follow.
struct SmallPicture {
    test::GreyPicture picture{64, 48, 255};
    SmallPicture() { test::drawFinderLike(picture, 10, 10, 3); }
    GreyImage grey() const {
        return GreyImage::over(picture.pixels.data(), picture.width, picture.height, picture.width);
    }
    std::size_t size() const { return static_cast<std::size_t>(picture.width) * picture.height; }
};

// Storage kept for the next picture: only what holds a whole picture without growing (a
// grown buffer is copied), two at most, and the shared pixels made in it as made afresh.
TEST(PictureScansTest, KeepsStorageThatHoldsAPicture) {
    const SmallPicture tiny;
    const GreyImage grey = tiny.grey();
    const std::size_t size = tiny.size();
    PictureScans scans(grey);
    EXPECT_TRUE(scans.storage().empty());
    scans.keepStorage(std::vector<std::uint8_t>(size - 1, 1));
    EXPECT_TRUE(scans.storage().empty());
    for (int k = 0; k < 3; ++k) {
        scans.keepStorage(std::vector<std::uint8_t>(size, 1));
    }
    EXPECT_TRUE(
        samePixels(scans.binary(SharedBinarisation::Neighbourhood), adaptiveBinary(scans.basis())));
    EXPECT_EQ(scans.storage().size(), size);
    EXPECT_TRUE(scans.storage().empty());
}

// Pixels set aside leave their storage to the next picture and are made again, the same,
// in whatever storage is at hand; setting aside pixels never made leaves no storage.
TEST(PictureScansTest, PixelsSetAsideAreMadeAgainTheSame) {
    const SmallPicture tiny;
    const GreyImage grey = tiny.grey();
    const std::size_t size = tiny.size();
    PictureScans scans(grey);
    scans.setAside(SharedBinarisation::Neighbourhood);
    EXPECT_TRUE(scans.storage().empty());
    scans.binary(SharedBinarisation::Histogram);
    scans.setAside(SharedBinarisation::Histogram);
    std::vector<std::uint8_t> storage = scans.storage();
    ASSERT_EQ(storage.size(), size);
    std::fill(storage.begin(), storage.end(), std::uint8_t{1});
    scans.keepStorage(std::move(storage));
    EXPECT_TRUE(
        samePixels(scans.binary(SharedBinarisation::Neighbourhood), adaptiveBinary(scans.basis())));
    EXPECT_TRUE(scans.storage().empty());
    EXPECT_TRUE(
        samePixels(scans.binary(SharedBinarisation::Histogram), globalBinary(scans.basis())));
}

// A picture of one level is plain whatever the level; one pixel of another level anywhere, the
// last corner of a partial block too, and it is not.
TEST(PictureScansTest, PlainOnlyWhenEveryLevelIsTheSame) {
    for (const std::uint8_t level : {0, 128, 255}) {
        for (const auto& [x, y] : {std::pair{-1, -1}, {0, 0}, {100, 37}, {202, 150}}) {
            test::GreyPicture picture(203, 151, level);
            if (x >= 0) {
                picture.at(x, y) = static_cast<std::uint8_t>(level ^ 1);
            }
            const GreyImage grey = GreyImage::over(picture.pixels.data(), picture.width,
                                                   picture.height, picture.width);
            EXPECT_EQ(PictureScans(grey).plain(), x < 0) << int(level) << " at " << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace glyphor
