#pragma once

#include <cstdint>
#include <vector>

namespace glyphor::video {

// One decoded picture of a video: its brightness only, rows top first without padding.
struct GreyFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    double time = 0;         // seconds since the first frame (files: since the stream's start)
    std::int64_t index = 0;  // 0 for the first frame decoded
};

}  // namespace glyphor::video
