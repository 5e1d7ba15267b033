// The corpus pictures show the symbols they claim to: drawn upright, turned by quarter turns
// and mirrored they match the dialog's own output image pixel for pixel, and they come out the
// same every time.
#include <gtest/gtest.h>

#include "support/corpus_cases.h"
#include "support/picture_generator.h"
#include "support/symbol_fixtures.h"

namespace glyphor {
namespace {

// The upright output image as grey, turned and mirrored as asked.
test::GreyPicture expectedPicture(const test::MatrixSymbol& s, int ppm, int turns, bool mirrored) {
    // The picture goes through three steps, grey, mirrored, then turned, and is changed back to a
    // raster for the turn because rotateQuarterTurns works on rasters.
    test::GreyPicture upright = test::fromRaster(test::symbolPicture(s, ppm));
    if (mirrored) {
        test::GreyPicture flipped = upright;
        for (int y = 0; y < upright.height; ++y) {
            for (int x = 0; x < upright.width; ++x) {
                // Columns swap end for end: in a picture 4 wide, x = 0 reads column 3 and x = 1
                // reads column 2. Writing into a copy matters, since in place the right half would
                // read columns already overwritten.
                flipped.at(x, y) = upright.at(upright.width - 1 - x, y);
            }
        }
        upright = flipped;
    }
    // Mirroring has to come before turning. After one quarter turn the other order gives a picture
    // half a turn away, and the version 40 case, mirrored and turned once, would no longer match.
    return test::fromRaster(test::rotateQuarterTurns(test::toRaster(upright), turns));
}

// One symbol and how it is viewed. ppm is a whole number, so module edges fall on pixel edges and
// an exact match can be asked of both samplings.
struct ViewCase {
    int version;
    int ppm;
    int turns;
    bool mirrored;
    test::Sampling sampling;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of ViewCase.
void PrintTo(const ViewCase& c, std::ostream* out) {
    *out << "version " << c.version << " at " << c.ppm << " px, " << c.turns << " turns"
         << (c.mirrored ? ", mirrored" : "")
         << (c.sampling == test::Sampling::Area ? ", area" : ", nearest");
}

class ViewPictureTest : public testing::TestWithParam<ViewCase> {};

TEST_P(ViewPictureTest, MatchesTheOutputImage) {
    const ViewCase c = GetParam();
    const test::MatrixSymbol s = test::encodeFullSymbol(c.version, 1, 5);
    test::View view;
    view.moduleSize = c.ppm;
    view.degrees = 90 * c.turns;
    view.mirrored = c.mirrored;
    view.sampling = c.sampling;
    // Both pictures are compared from their top-left pixel, so a border round the symbol would
    // shift each module against the expected image.
    view.margin = 0;
    const test::GreyPicture got = test::viewPicture(s, view);
    const test::GreyPicture want = expectedPicture(s, c.ppm, c.turns, c.mirrored);
    // The picture may hold one more light row and column for rounding.
    ASSERT_GE(got.width, want.width);
    ASSERT_LE(got.width, want.width + 1);
    int wrong = 0;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            // A pixel past the edge of the expected image has to be light: if want is 100 wide and
            // got 101, column 100 must be 255. The bounds test also keeps want.at within its
            // picture.
            const int expected = x < want.width && y < want.height ? want.at(x, y) : 255;
            // Differences are counted, so a bad picture gives one failure with a total and not one
            // for each pixel.
            wrong += got.at(x, y) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The unmirrored cases go through all four quarter turns; mirroring is tried alone and together
// with a turn.
INSTANTIATE_TEST_SUITE_P(Views, ViewPictureTest,
                         testing::Values(ViewCase{1, 1, 0, false, test::Sampling::Nearest},
                                         ViewCase{2, 3, 0, false, test::Sampling::Area},
                                         ViewCase{7, 4, 1, false, test::Sampling::Area},
                                         ViewCase{10, 2, 2, false, test::Sampling::Nearest},
                                         ViewCase{3, 5, 3, false, test::Sampling::Area},
                                         ViewCase{5, 4, 0, true, test::Sampling::Nearest},
                                         ViewCase{40, 2, 1, true, test::Sampling::Area}));

TEST(CorpusCasesTest, EveryCategoryMakesTheSamePicturesEveryTime) {
    const auto first = test::corpusCategories(QRENCODE);
    const auto again = test::corpusCategories(QRENCODE);
    // This must stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // The last picture of the category, so each category must hold at least one.
        const int index = first[i].size - 1;
        const test::CorpusPicture a = first[i].make(index);
        const test::CorpusPicture b = again[i].make(index);
        EXPECT_TRUE(!a.text.empty() || first[i].name == "no symbol") << first[i].name;
        EXPECT_EQ(a.label, b.label) << first[i].name;
        EXPECT_EQ(a.text, b.text) << first[i].name;
        // Comparing inside EXPECT_TRUE keeps pixel values out of the failure message.
        EXPECT_TRUE(a.picture.pixels == b.picture.pixels) << first[i].name;
    }
}

}  // namespace
}  // namespace glyphor
