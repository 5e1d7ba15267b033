#pragma once

#include <stdexcept>
#include <string>

namespace glyphor::video {

// Why a video source failed.
enum class VideoErrorKind {
    NoSource,    // no such file or device, or no camera at all
    Busy,        // the camera is in use by another program
    Unreadable,  // not a video that can be decoded, or larger than allowed
    Damaged,     // the video breaks off or has damaged frames
    Stalled,     // the source gave no data for too long
};

// Every failure of a frame source; what() is the message the fronts show (UTF-8).
class VideoError : public std::runtime_error {
  public:
    VideoError(VideoErrorKind kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    VideoErrorKind kind() const noexcept { return kind_; }

  private:
    VideoErrorKind kind_;
};

}  // namespace glyphor::video
