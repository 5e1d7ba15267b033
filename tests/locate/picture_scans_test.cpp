// One scan of a binarisation serves every search of the picture: what it hands out is what a
// scan of its own would have found, and a scan it cannot stand for is made again.
#include <gtest/gtest.h>

#include "locate/picture_scans.h"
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

}  // namespace
}  // namespace glyphor
