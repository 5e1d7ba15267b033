#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "glyphor/reading.h"
#include "glyphor/video/grey_frame.h"

namespace glyphor::video {

enum class FramePolicy {
    Latest,  // a frame that waits is replaced by a newer one: the reader keeps up with a camera
    Every,   // every frame is read; the one who offers waits while the reader is busy
};

// Reads the symbols of frames on a thread of its own. The handler runs on that thread, once
// per frame read, with the frame and its readings (empty when it holds no readable symbol).
class FrameReader {
  public:
    using Handler = std::function<void(const GreyFrame&, std::vector<ReadResult>&&)>;

    FrameReader(const ReadOptions& options, FramePolicy policy, Handler handler);
    ~FrameReader();  // stop(), then waits for the thread
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Hands a frame over (taking its pixels). False once the reader is stopped.
    bool offer(GreyFrame&& frame);
    // No more frames: the one waiting is still read; returns when the thread has ended.
    void finish();
    // Ends soon: a waiting frame is dropped, the one being read is finished.
    void stop();

    std::int64_t framesRead() const;
    std::int64_t framesDropped() const;

  private:
    void run();

    ReadOptions options_;
    FramePolicy policy_;
    Handler handler_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<GreyFrame> waiting_;
    bool closing_ = false;
    bool stopping_ = false;
    std::int64_t read_ = 0;
    std::int64_t dropped_ = 0;
    std::thread thread_;
};

}  // namespace glyphor::video
