#pragma once

#include <memory>
#include <string>

#include "glyphor/video/grey_frame.h"

namespace glyphor::video {

struct FrameSourceOptions {
    int decoderThreads = 0;    // 0: as many as the decoder likes
    double stallSeconds = 10;  // a source that gives no data this long fails
    int maxSide = 8192;        // larger frames are refused
    long long maxPixels = 40'000'000;
};

// Decoded frames of a video file, a stream or a V4L2 camera (/dev/videoN), one after
// another, as grey frames (the picture's brightness, taken as the decoder gives it).
// Every failure throws VideoError.
class FrameSource {
  public:
    // A path, a URL or a camera device.
    static FrameSource open(const std::string& source, const FrameSourceOptions& options = {});
    // A whole video file held in memory.
    static FrameSource openBytes(std::string bytes, const FrameSourceOptions& options = {});

    FrameSource(FrameSource&&) noexcept;
    FrameSource& operator=(FrameSource&&) noexcept;
    ~FrameSource();

    // The next frame; false at the end of a file or after interrupt(). A file that breaks
    // off or has damaged frames throws VideoError(Damaged) when its readable frames are
    // through.
    bool next(GreyFrame& frame);

    // Makes a next() that waits for data return false soon; safe from any thread.
    void interrupt();

    // A camera or another live source, which has no end of its own.
    bool live() const;
    // The name given, for messages.
    const std::string& name() const;
    // Frames per second as the container tells it, 0 when unknown.
    double frameRate() const;

    struct State;

  private:
    explicit FrameSource(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace glyphor::video
