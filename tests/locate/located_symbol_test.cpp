// A located symbol offered as sampled and mirrored: the mirrored reading first only when its
// format information fits better.
#include <gtest/gtest.h>

#include <vector>

#include "locate/located_symbol.h"
#include "support/symbol_fixtures.h"

namespace glyphor {
namespace {

TEST(LocatedSymbol, MirroredOnlyWhenItFitsBetter) {
    const test::MatrixSymbol symbol = test::encodeFullSymbol(2, 1, 6);
    SampledSymbol sampled;
    sampled.version = 2;
    sampled.side = symbol.side;
    sampled.modules = symbol.modules;
    sampled.corners = {PicturePoint{0, 0}, PicturePoint{10, 0}, PicturePoint{10, 10},
                       PicturePoint{0, 10}};
    std::vector<ModuleMatrix> offered;
    const auto record = [&](SampledSymbol& s) {
        offered.push_back(s.modules);
        return false;
    };
    EXPECT_FALSE(offerOriented(sampled, record));
    ASSERT_GE(offered.size(), 1u);
    EXPECT_EQ(offered[0], symbol.modules);

    // Seen in a mirror: the first reading offered is the symbol as encoded, corners swapped.
    SampledSymbol mirrored = sampled;
    transposeSymbol(mirrored);
    EXPECT_EQ(mirrored.corners[1].x, 0);
    offered.clear();
    EXPECT_TRUE(offerOriented(mirrored, [&](SampledSymbol& s) {
        offered.push_back(s.modules);
        return s.modules == symbol.modules;
    }));
    EXPECT_EQ(offered.size(), 1u);
    EXPECT_EQ(mirrored.corners[1].x, 10);

    // No format either way: nothing offered.
    SampledSymbol blank = sampled;
    blank.modules.fill(0);
    offered.clear();
    EXPECT_FALSE(offerOriented(blank, record));
    EXPECT_TRUE(offered.empty());
}

}  // namespace
}  // namespace glyphor
