#pragma once

#include <map>
#include <string>
#include <vector>

#include "glyphor/reading.h"

namespace glyphor::video {

// Which readings of a run of frames are news: a symbol counts once, when it first appears;
// with `repeat`, again when it comes back after being out of sight for `gapSeconds`.
// Symbols are told apart by their stored bytes.
class SymbolTracker {
  public:
    explicit SymbolTracker(bool repeat = false, double gapSeconds = 1.0)
        : repeat_(repeat), gap_(gapSeconds) {}

    // The readings of the frame at `time` (seconds, not decreasing) that are news, in their
    // order.
    std::vector<ReadResult> news(double time, const std::vector<ReadResult>& readings);

  private:
    bool repeat_;
    double gap_;
    std::map<std::string, double> lastSeen_;
};

}  // namespace glyphor::video
