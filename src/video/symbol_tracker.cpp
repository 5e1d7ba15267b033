#include "video/symbol_tracker.h"

namespace glyphor::video {

std::vector<ReadResult> SymbolTracker::news(double time, const std::vector<ReadResult>& readings) {
    std::vector<ReadResult> fresh;
    for (const ReadResult& reading : readings) {
        auto [seen, first] = lastSeen_.try_emplace(reading.data(), time);
        // The same symbol twice in one frame is one appearance.
        const bool back = !first && repeat_ && seen->second < time && time - seen->second >= gap_;
        if (first || back) {
            fresh.push_back(reading);
        }
        seen->second = time;
    }
    return fresh;
}

}  // namespace glyphor::video
