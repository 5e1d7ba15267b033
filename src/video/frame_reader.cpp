/*
 * Reads symbols from frames on a thread of its own, with a single waiting slot between the caller
 * and that thread. One mutex guards the slot, the flags and the counters, and one condition
 * variable signals changes in both directions. Ending comes in two forms: finish lets the waiting
 * frame be read, stop discards it.
 */
#include "glyphor/video/frame_reader.h"

#include <exception>

#include "glyphor/error.h"

namespace glyphor::video {

FrameReader::FrameReader(const ReadOptions& options, FramePolicy policy, Handler handler)
    : options_(options), policy_(policy), handler_(std::move(handler)) {
    thread_ = std::thread([this] { run(); });
}

FrameReader::~FrameReader() {
    stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool FrameReader::offer(GreyFrame&& frame) {
    std::unique_lock lock(mutex_);
    if (policy_ == FramePolicy::Every) {
        // Under Every the caller blocks until the slot is free, so no frame is replaced; under
        // another policy a newer frame overwrites the waiting one, which counts as dropped.
        changed_.wait(lock, [this] { return !waiting_ || stopping_; });
    }
    if (stopping_ || closing_) {
        return false;
    }
    if (waiting_) {
        ++dropped_;
    }
    waiting_ = std::move(frame);
    changed_.notify_all();
    return true;
}

void FrameReader::finish() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

void FrameReader::stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (waiting_) {
        waiting_.reset();
        ++dropped_;
    }
    changed_.notify_all();
}

std::int64_t FrameReader::framesRead() const {
    std::lock_guard lock(mutex_);
    return read_;
}

std::int64_t FrameReader::framesDropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void FrameReader::run() {
    for (;;) {
        GreyFrame frame;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return waiting_ || closing_ || stopping_; });
            // An empty slot gets here only when closing, so a frame still waiting at finish is
            // read first.
            if (stopping_ || !waiting_) {
                return;
            }
            frame = std::move(*waiting_);
            waiting_.reset();
            changed_.notify_all();
        }
        std::vector<ReadResult> readings;
        try {
            readings = readSymbols(frame.pixels.data(), frame.width, frame.height, 1, options_);
        } catch (const std::exception&) {
            // Pixels the reader cannot take: this frame adds nothing.
        }
        {
            std::lock_guard lock(mutex_);
            ++read_;
        }
        // Called without the lock, and also with no readings when reading threw.
        handler_(frame, std::move(readings));
    }
}

}  // namespace glyphor::video
