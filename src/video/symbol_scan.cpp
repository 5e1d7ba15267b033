/*
 * Turns a video source into a queue of symbol readings. A decoder thread pulls frames from source_
 * and offers them to reader_, whose callback passes the readings through tracker_ and queues the
 * new ones for next(). One mutex guards the queue, the decoded count and the end, stop and failure
 * state, and changed_ wakes waiting callers. The decoder finishes the reader before it sets done_,
 * so the end is told after the last readings are queued.
 */
#include "video/symbol_scan.h"

#include <chrono>

#include "glyphor/video/video_error.h"
#include "video/camera_devices.h"

namespace glyphor::video {

std::string firstCamera() {
    const std::vector<std::string> cameras = cameraDevices();
    if (cameras.empty()) {
        throw VideoError(VideoErrorKind::NoSource, "no camera found (no /dev/video device)");
    }
    return cameras.front();
}

SymbolScan::SymbolScan(const std::string& source, const ScanOptions& options)
    : source_(FrameSource::open(source.empty() ? firstCamera() : source, options.source)),
      name_(source_.name()),
      live_(source_.live()),
      tracker_(options.repeat) {
    // A live source gets Latest even when everyFrame is set; Every applies to files alone.
    const FramePolicy policy =
        options.everyFrame && !live_ ? FramePolicy::Every : FramePolicy::Latest;
    reader_ = std::make_unique<FrameReader>(
        options.read, policy, [this](const GreyFrame& frame, std::vector<ReadResult>&& readings) {
            take(frame, std::move(readings));
        });
    // Started last, because decodeFrames() uses reader_ from its first frame on.
    decoder_ = std::thread([this] { decodeFrames(); });
}

SymbolScan::~SymbolScan() {
    stop();
    if (decoder_.joinable()) {
        decoder_.join();
    }
    // The callback locks mutex_ and fills readings_, which are declared after reader_ and so
    // destroyed before it; the reader has to go first, and only once the decoder no longer calls
    // it.
    reader_.reset();
}

void SymbolScan::decodeFrames() {
    std::exception_ptr failure;
    try {
        GreyFrame frame;
        while (source_.next(frame)) {
            {
                std::lock_guard lock(mutex_);
                ++decoded_;
            }
            if (!reader_->offer(std::move(frame))) {
                break;
            }
            // The frame was moved from, so the next round starts with a fresh one.
            frame = GreyFrame();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The frame still waiting is read before the end is told.
    reader_->finish();
    // Failure and end are set under one lock, so a caller that sees done_ also sees why.
    std::lock_guard lock(mutex_);
    failure_ = failure;
    done_ = true;
    changed_.notify_all();
}

void SymbolScan::take(const GreyFrame& frame, std::vector<ReadResult>&& readings) {
    if (readings.empty()) {
        return;
    }
    std::lock_guard lock(mutex_);
    // Readings that arrive after stop() are dropped.
    if (stopped_) {
        return;
    }
    for (ReadResult& result : tracker_.news(frame.time, readings)) {
        readings_.push_back(ScanReading{frame.time, frame.index, std::move(result)});
    }
    changed_.notify_all();
}

std::optional<ScanReading> SymbolScan::next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !readings_.empty() || done_ || stopped_; });
    if (!readings_.empty() && !stopped_) {
        ScanReading reading = std::move(readings_.front());
        readings_.pop_front();
        return reading;
    }
    if (stopped_) {
        return std::nullopt;
    }
    if (failure_) {
        std::exception_ptr failure = failure_;
        // Cleared before the throw, so the failure is reported once and later calls return
        // nullopt.
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }
    return std::nullopt;
}

bool SymbolScan::ready(double seconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [this] { return !readings_.empty() || done_ || stopped_; });
}

void SymbolScan::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }
    source_.interrupt();
    reader_->stop();
}

bool SymbolScan::reachedEnd() const {
    std::lock_guard lock(mutex_);
    return done_ && !stopped_;
}

std::int64_t SymbolScan::framesRead() const {
    return reader_->framesRead();
}

std::int64_t SymbolScan::framesDecoded() const {
    std::lock_guard lock(mutex_);
    return decoded_;
}

}  // namespace glyphor::video
