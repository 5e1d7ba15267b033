#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/reading_order.h"

namespace glyphor {
namespace {

ReadResult at(const std::string& data, double x, double y, double side) {
    ReadResult r;
    r.data = data;
    r.corners = {Corner{x, y}, Corner{x + side, y}, Corner{x + side, y + side},
                 Corner{x, y + side}};
    return r;
}

std::string dataOf(const std::vector<ReadResult>& results) {
    std::string s;
    for (const ReadResult& r : results) {
        s += r.data + " ";
    }
    return s;
}

TEST(ReadingOrder, RowsTopToBottomEachLeftToRightAndEverySymbolOnce) {
    // Rows of symbols of different sizes, their tops a little uneven, so that a small one's
    // centre is higher than a large one's before it; "b" found twice (a little shifted).
    std::vector<ReadResult> found = {
        at("f", 420, 305, 80), at("b", 200, 12, 100), at("d", 10, 300, 150), at("a", 0, 0, 120),
        at("e", 220, 310, 60), at("c", 400, 30, 90),  at("b", 204, 15, 98),  at("g", 5, 600, 50),
    };
    EXPECT_EQ(dataOf(inReadingOrder(found)), "a b c d e f g ");
    // The same text elsewhere is another symbol.
    EXPECT_EQ(dataOf(inReadingOrder({at("x", 0, 0, 50), at("x", 300, 0, 50)})), "x x ");
    EXPECT_EQ(dataOf(inReadingOrder({})), "");
}

}  // namespace
}  // namespace glyphor
