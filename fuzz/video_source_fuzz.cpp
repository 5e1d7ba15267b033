// Video file bytes through the frame source: demuxing, decoding and the grey frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "glyphor/video/frame_source.h"
#include "glyphor/video/video_error.h"

// Opens the input as an in-memory video under tight size limits and pulls frames from it; a
// VideoError counts as a normal refusal, while any other exception escapes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    glyphor::video::FrameSourceOptions options;
    options.decoderThreads = 1;
    options.maxSide = 2048;
    options.maxPixels = 2048 * 2048;
    try {
        auto source = glyphor::video::FrameSource::openBytes(
            std::string(reinterpret_cast<const char*>(data), size), options);
        glyphor::video::GreyFrame frame;
        unsigned long sum = 0;
        // The count is tested first, so a seventeenth frame is never requested, however long the
        // video.
        for (int n = 0; n < 16 && source.next(frame); ++n) {
            for (std::uint8_t p : frame.pixels) {
                sum += p;
            }
        }
        (void)sum;
    } catch (const glyphor::video::VideoError&) {
    }
    return 0;
}
