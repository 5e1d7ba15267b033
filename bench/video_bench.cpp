// Reading video frames: frames per second on one core for generated 1280x720 and 1920x1080
// H.264 clips (no symbol, one still, one moving, one moving and blurred), Glyphor's reader (whole,
// and its first search alone as --fast reads) and zxing-cpp on the same decoded grey frames; then,
// before the timings, the time from a symbol's first frame to its report when the frames come at 30
// per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "glyphor/glyphor.h"
#include "glyphor/video/frame_reader.h"
#include "glyphor/video/frame_source.h"
#include "support/peer_libraries.h"
#include "support/video_clips.h"
#include "video/symbol_tracker.h"

namespace {

using glyphor::test::ClipSpec;
using glyphor::test::ClipSymbol;
using glyphor::test::GreyPicture;
using glyphor::video::FrameSource;
using glyphor::video::GreyFrame;

// The clips are generated at this rate and the latency run offers frames at the same rate, so
// frame k belongs to time k / 30 s in both.
constexpr int kFps = 30;

struct Kind {
    const char* name;
    bool symbol;
    bool moving;
    int blur;
};
const Kind kKinds[] = {{"none", false, false, 0},
                       {"still", true, false, 0},
                       {"moving", true, true, 0},
                       {"blurred", true, true, 5}};

// Without a symbol the spec keeps an empty symbols list, so callers may use symbols[0] only when
// kind.symbol is set. A module is 6 pixels at height 720 and 9 at 1080, which keeps the symbol's
// share of the picture equal across sizes.
ClipSpec clipOf(int width, int height, const Kind& kind, double appearsAt) {
    ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.fps = kFps;
    spec.seconds = 2;
    if (kind.symbol) {
        const double module = height / 120.0;  // a version 2 symbol about a third of the height
        ClipSymbol s{"https://example.com/video/frame", appearsAt, 1e9, module, {0.35, 0.5},
                     {kind.moving ? 0.65 : 0.35, 0.5}};
        s.startDegrees = 0;
        s.endDegrees = kind.moving ? 30 : 0;
        s.blur = kind.blur;
        spec.symbols = {s};
    }
    return spec;
}

// Serves as clip file name and cache key, for example bench-720p-moving-late. The width is not in
// it, so two sizes of equal height would collide. The suffix keeps clips whose symbol appears
// later apart from those showing it at once.
std::string clipName(int height, const Kind& kind, double appearsAt) {
    return "bench-" + std::to_string(height) + "p-" + kind.name + (appearsAt > 0 ? "-late" : "");
}

// Every frame of the clip, decoded on one thread, as the reader gets them.
std::vector<GreyPicture> decodedFrames(const std::string& path) {
    glyphor::video::FrameSourceOptions options;
    options.decoderThreads = 1;
    FrameSource source = FrameSource::open(path, options);
    std::vector<GreyPicture> frames;
    GreyFrame frame;
    while (source.next(frame)) {
        GreyPicture p;
        p.width = frame.width;
        p.height = frame.height;
        p.pixels = std::move(frame.pixels);
        frames.push_back(std::move(p));
        // The pixels were moved out above, so the next read starts from a fresh frame instead of a
        // moved-from one.
        frame = GreyFrame();
    }
    return frames;
}

const std::vector<GreyPicture>& framesOf(int width, int height, const Kind& kind) {
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count; the cache makes each clip decode once. References into a std::map survive
    // later insertions, so those already handed out stay valid.
    static std::map<std::string, std::vector<GreyPicture>> cache;
    const std::string name = clipName(height, kind, 0);
    auto found = cache.find(name);
    if (found == cache.end()) {
        found = cache
                    .emplace(name, decodedFrames(glyphor::test::clipFile(
                                       name, clipOf(width, height, kind, 0))))
                    .first;
    }
    return found->second;
}

// Any result counts as a read; the text is not compared with the clip's. An exception counts as an
// unread frame, so one bad frame does not end the run.
bool glyphorReads(const GreyPicture& p) {
    try {
        return !glyphor::readSymbols(p.pixels.data(), p.width, p.height, 1).empty();
    } catch (const std::exception&) {
        return false;
    }
}

// The first search only, as --fast reads.
bool glyphorFastReads(const GreyPicture& p) {
    glyphor::ReadOptions options;
    options.setFast(true);
    try {
        return !glyphor::readSymbols(p.pixels.data(), p.width, p.height, 1, options).empty();
    } catch (const std::exception&) {
        return false;
    }
}

bool zxingReads(const GreyPicture& p) {
    return glyphor::test::zxingRead(p).has_value();
}

void readFrames(benchmark::State& state, int width, int height, const Kind& kind,
                bool (*read)(const GreyPicture&)) {
    // Fetched before the timed loop, so decoding stays out of the measurement. The clip must have
    // at least one frame, because the loop indexes it and takes a remainder by its size.
    const std::vector<GreyPicture>& frames = framesOf(width, height, kind);
    std::size_t next = 0;
    std::int64_t read_ = 0, seen = 0;
    for (auto _ : state) {
        read_ += read(frames[next]) ? 1 : 0;
        ++seen;
        next = (next + 1) % frames.size();
    }
    state.SetItemsProcessed(seen);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(seen), benchmark::Counter::kIsRate);
    // Share of iterations with a reading, not of distinct frames: 90 iterations over 60 frames
    // count the first 30 twice. For the kind without a symbol, anything above 0 is a false
    // reading.
    state.counters["read%"] = seen ? 100.0 * read_ / seen : 0;
}

void registerAll() {
    const std::pair<int, int> sizes[] = {{1280, 720}, {1920, 1080}};
    for (auto [w, h] : sizes) {
        for (const Kind& kind : kKinds) {
            for (auto [name, read] :
                 {std::pair{"glyphor", &glyphorReads}, std::pair{"glyphor-fast", &glyphorFastReads},
                  std::pair{"zxing", &zxingReads}}) {
                const std::string title = std::to_string(h) + "p/" + kind.name + "/" + name;
                // The lambda runs only after registerAll has returned, so it holds copies of the
                // size, kind and function pointer.
                benchmark::RegisterBenchmark(title.c_str(), [w = w, h = h, kind,
                                                             read = read](benchmark::State& s) {
                    readFrames(s, w, h, kind, read);
                })->MinTime(1.0);
            }
        }
    }
}

// Frames offered at 30 per second to the worker as a camera's would be (newer ones replace
// the waiting one); from the moment the first frame showing the symbol is there to the
// moment its reading is reported.
double latencyMilliseconds(int width, int height, const Kind& kind) {
    const double appearsAt = 1.0;
    const ClipSpec spec = clipOf(width, height, kind, appearsAt);
    const std::vector<GreyPicture> frames =
        decodedFrames(glyphor::test::clipFile(clipName(height, kind, appearsAt), spec));
    // With the symbol appearing at 1.0 s, the reader has already been working through frames
    // without one when the clock starts.
    const int first = glyphor::test::firstFrameShowing(spec, spec.symbols[0]);
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    Clock::time_point reported{};
    // Declared before the reader, like the mutex and reported, because the callback refers to them
    // and they must outlive it.
    glyphor::video::SymbolTracker tracker;
    Clock::time_point shown{};
    {
        glyphor::video::FrameReader reader(
            {}, glyphor::video::FramePolicy::Latest,
            [&](const GreyFrame& frame, std::vector<glyphor::ReadResult>&& readings) {
                if (!tracker.news(frame.time, readings).empty()) {
                    std::lock_guard lock(mutex);
                    // The epoch value stands for "not reported yet", so only the first report is
                    // kept.
                    if (reported == Clock::time_point{}) {
                        reported = Clock::now();
                    }
                }
            });
        const Clock::time_point start = Clock::now();
        for (std::size_t k = 0; k < frames.size(); ++k) {
            // Waiting for absolute times keeps delays from adding up. Multiplying before dividing
            // avoids drift: frame 30 is due at exactly 1000000 microseconds, whereas 30 * 33333
            // would give 999990.
            std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000 * k / kFps));
            GreyFrame frame;
            frame.width = frames[k].width;
            frame.height = frames[k].height;
            frame.pixels = frames[k].pixels;
            frame.index = static_cast<std::int64_t>(k);
            frame.time = static_cast<double>(k) / kFps;
            if (static_cast<int>(k) == first) {
                // Taken after the pixels are copied and just before the offer, so the latency
                // leaves out the copy but includes any wait for the worker.
                shown = Clock::now();
            }
            reader.offer(std::move(frame));
        }
        reader.finish();
    }
    if (reported == Clock::time_point{}) {
        return -1;
    }
    return std::chrono::duration<double, std::milli>(reported - shown).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("time from a symbol's first frame to its report, frames at %d per second:\n", kFps);
    const std::pair<int, int> sizes[] = {{1280, 720}, {1920, 1080}};
    for (auto [w, h] : sizes) {
        for (const Kind& kind : kKinds) {
            // latencyMilliseconds needs symbols[0], which this kind's clip lacks.
            if (!kind.symbol) {
                continue;
            }
            std::vector<double> runs;
            for (int k = 0; k < 5; ++k) {
                runs.push_back(latencyMilliseconds(w, h, kind));
            }
            // Index 2 of five sorted runs is the median. A failed run's -1 sorts first, so the
            // median shows -1 from three failures on, and the worst only when all five fail.
            std::sort(runs.begin(), runs.end());
            std::printf("  %dp %-8s median %6.1f ms, worst %6.1f ms (of 5; -1: never read)\n", h,
                        kind.name, runs[2], runs.back());
        }
    }
    // Pushes the latency lines out before the benchmark library starts writing its own output.
    std::fflush(stdout);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
