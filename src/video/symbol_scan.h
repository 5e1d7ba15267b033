#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "glyphor/reading.h"
#include "glyphor/video/frame_reader.h"
#include "glyphor/video/frame_source.h"
#include "video/symbol_tracker.h"

namespace glyphor::video {

struct ScanOptions {
    ReadOptions read;
    bool everyFrame = false;  // read every frame of a file, however long it takes
    bool repeat = false;      // a symbol back after a gap counts again
    FrameSourceOptions source;
};

// A symbol as it first appeared in a video.
struct ScanReading {
    double time = 0;         // of the frame it was read in, seconds
    std::int64_t frame = 0;  // that frame's number, from 0
    ReadResult result;
};

// The symbols of a video file, a stream or a camera, each as it appears: frames are decoded
// on one thread and read on another.
class SymbolScan {
  public:
    // An empty source is the first camera. Throws VideoError when it cannot be opened.
    SymbolScan(const std::string& source, const ScanOptions& options = {});
    ~SymbolScan();
    SymbolScan(const SymbolScan&) = delete;
    SymbolScan& operator=(const SymbolScan&) = delete;

    // The next symbol, waiting for it; nullopt at the end of the video or after stop(). A
    // source that fails throws its VideoError after the symbols read before the failure.
    std::optional<ScanReading> next();
    // Whether next() would return at once, waiting up to `seconds` for that.
    bool ready(double seconds);
    // Ends the scan soon; safe from any thread.
    void stop();

    // The source is a camera or another live stream, not a file.
    bool live() const { return live_; }
    // The source ended by itself (a file read to its end), not through stop().
    bool reachedEnd() const;
    const std::string& sourceName() const { return name_; }
    std::int64_t framesRead() const;
    std::int64_t framesDecoded() const;

  private:
    void decodeFrames();
    void take(const GreyFrame& frame, std::vector<ReadResult>&& readings);

    FrameSource source_;
    std::string name_;
    bool live_ = false;
    SymbolTracker tracker_;
    std::unique_ptr<FrameReader> reader_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ScanReading> readings_;
    std::exception_ptr failure_;
    bool done_ = false;
    bool stopped_ = false;
    std::int64_t decoded_ = 0;
    std::thread decoder_;
};

// The source for an empty name: the first camera. Throws VideoError(NoSource) without one.
std::string firstCamera();

}  // namespace glyphor::video
