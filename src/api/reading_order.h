#pragma once

#include <vector>

#include "glyphor/reading.h"

namespace glyphor {

// The results in reading order, top to bottom and, within a row, left to right, by the
// centres of their corners; a symbol that shares at least half its height with a row belongs
// to it. A result with the same data as one before it whose corners enclose its
// centre is the same symbol found twice, and is dropped.
std::vector<ReadResult> inReadingOrder(std::vector<ReadResult> results);

}  // namespace glyphor
