/*
 * Checks the way from a clip to reported symbols stage by stage: decoding to grey frames, handing
 * frames to a reader, picking out the readings that are news, and finally the whole scan. Clips
 * are described by a ClipSpec, whose text, size and frame count are what the decoded results are
 * held against. The reader and tracker tests need no video and work on blank frames and hand-made
 * readings. Sources are pulled with next() until it returns false, while failures arrive as
 * VideoError, which a helper turns into a kind and a message to compare.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "glyphor/glyphor.h"
#include "glyphor/video/frame_reader.h"
#include "glyphor/video/frame_source.h"
#include "glyphor/video/video_error.h"
#include "support/process.h"
#include "support/video_clips.h"
#include "video/symbol_scan.h"
#include "video/symbol_tracker.h"

namespace glyphor::video {
namespace {

using test::ClipCodec;
using test::ClipSpec;
using test::ClipSymbol;

ClipSpec heldSymbolClip(ClipCodec codec, const std::string& container) {
    ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.seconds = 1;
    spec.codec = codec;
    spec.container = container;
    // The end time of 1e9 outlasts the one-second clip, so the symbol is still there in the last
    // frame.
    spec.symbols = {ClipSymbol{"held in every frame", 0, 1e9, 5, {0.5, 0.5}, {0.5, 0.5}}};
    return spec;
}

struct Format {
    ClipCodec codec;
    const char* container;
};

// Builds the test name suffix from codec and container. The names are picked by the enum's numeric
// value, so their order has to follow ClipCodec, and a new codec needs an entry here or the index
// runs past the array. GoogleTest allows no punctuation in these names, hence the plain joining.
std::string formatName(const testing::TestParamInfo<Format>& info) {
    const char* names[] = {"H264", "Mjpeg", "H265", "Vp9"};
    return std::string(names[static_cast<int>(info.param.codec)]) + info.param.container;
}

class FrameSourceFormats : public testing::TestWithParam<Format> {};

// Every frame arrives once, in order, with its time and size, and reads as the symbol drawn.
TEST_P(FrameSourceFormats, DecodesEveryFrameToGreyThatReads) {
    const ClipSpec spec = heldSymbolClip(GetParam().codec, GetParam().container);
    const std::string path = test::clipFile("held-small", spec);
    // Both ways of opening must give the same frames, so the whole check runs once on the path and
    // once on the file's bytes.
    for (bool fromMemory : {false, true}) {
        FrameSource source = fromMemory ? FrameSource::openBytes(test::readFileBytes(path))
                                        : FrameSource::open(path);
        EXPECT_FALSE(source.live());
        GreyFrame frame;
        int count = 0;
        while (source.next(frame)) {
            // The size checks are fatal because readSymbols below is handed a bare pointer with
            // this width and height; a shorter buffer would be read past its end. They also pin
            // the layout to one byte per pixel with no row padding.
            ASSERT_EQ(frame.width, spec.width);
            ASSERT_EQ(frame.height, spec.height);
            ASSERT_EQ(frame.pixels.size(), static_cast<std::size_t>(spec.width) * spec.height);
            EXPECT_EQ(frame.index, count);
            EXPECT_NEAR(frame.time, static_cast<double>(count) / spec.fps, 1e-3);
            if (count == 0 || count == test::frameCount(spec) - 1) {
                const auto readings =
                    readSymbols(frame.pixels.data(), frame.width, frame.height, 1);
                // at() throws when nothing was read, so a missing symbol fails the test instead of
                // indexing an empty vector.
                EXPECT_EQ(readings.at(0).text(), "held in every frame");
            }
            ++count;
        }
        EXPECT_EQ(count, test::frameCount(spec)) << path << (fromMemory ? " from memory" : "");
        EXPECT_FALSE(source.next(frame)) << "the end stays the end";
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, FrameSourceFormats,
                         testing::Values(Format{ClipCodec::H264, "mp4"},
                                         Format{ClipCodec::Mjpeg, "avi"},
                                         Format{ClipCodec::H265, "mkv"},
                                         Format{ClipCodec::Vp9, "webm"}),
                         formatName);

// Runs the step and returns the kind of the VideoError it throws, with its text in message; other
// exceptions pass through. If nothing is thrown, the message "no error" contains none of the words
// the cases look for, so an unexpected success still fails.
VideoErrorKind kindOf(const std::function<void()>& step, std::string& message) {
    try {
        step();
    } catch (const VideoError& e) {
        message = e.what();
        return e.kind();
    }
    message = "no error";
    return static_cast<VideoErrorKind>(-1);
}

// Drains the source, since some faults show only while decoding and not on opening.
void readAll(FrameSource source) {
    GreyFrame frame;
    while (source.next(frame)) {
    }
}

// Bad sources fail with their kind and a message naming them; a file that breaks off gives
// its readable frames first.
TEST(FrameSourceErrors, SayWhatIsWrong) {
    test::TempDir dir;
    const std::string mkv = test::clipFile("held-small", heldSymbolClip(ClipCodec::H264, "mkv"));
    const std::string mp4 = test::clipFile("held-small", heldSymbolClip(ClipCodec::H264, "mp4"));
    const std::string whole = test::readFileBytes(mkv);
    test::writeFileBytes(dir.file("cut.mkv"), whole.substr(0, whole.size() / 2));
    const std::string mp4Bytes = test::readFileBytes(mp4);
    // An MP4 with its index at the end loses it when halved and cannot be opened at all, while
    // Matroska can be read up to the cut. Hence Unreadable for one and Damaged for the other.
    test::writeFileBytes(dir.file("cut.mp4"), mp4Bytes.substr(0, mp4Bytes.size() / 2));
    std::string noise(20000, '\0');
    for (std::size_t k = 0; k < noise.size(); ++k) {
        // Computed from k and not drawn at random, so the file is the same on each run.
        noise[k] = static_cast<char>((k * 2654435761u) >> 13);
    }
    test::writeFileBytes(dir.file("noise.mp4"), noise);
    std::string garbled = whole;
    // Leaves the start of the file intact so that it still opens and the damage is met later.
    // Overwriting 2000 bytes from one third on needs a clip of at least 3000 bytes.
    for (std::size_t k = whole.size() / 3; k < whole.size() / 3 + 2000; ++k) {
        garbled[k] = static_cast<char>(k * 7);
    }
    test::writeFileBytes(dir.file("garbled.mkv"), garbled);

    struct Case {
        std::string path;
        VideoErrorKind kind;
        std::string words;
    };
    const Case cases[] = {
        {dir.file("missing.mp4"), VideoErrorKind::NoSource, "No such file"},
        {dir.path().string(), VideoErrorKind::Unreadable, dir.path().string()},
        {dir.file("noise.mp4"), VideoErrorKind::Unreadable, "not a readable video"},
        {dir.file("cut.mp4"), VideoErrorKind::Unreadable, "not a readable video"},
        {dir.file("cut.mkv"), VideoErrorKind::Damaged, "cut short"},
        {dir.file("garbled.mkv"), VideoErrorKind::Damaged, "damaged"},
        {"/dev/video99", VideoErrorKind::NoSource, "no camera at /dev/video99"},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(kindOf([&] { readAll(FrameSource::open(c.path)); }, message), c.kind) << c.path;
        EXPECT_THAT(message, testing::HasSubstr(c.words)) << c.path;
    }

    // The readable half of the cut file still comes through.
    FrameSource cut = FrameSource::open(dir.file("cut.mkv"));
    GreyFrame frame;
    int frames = 0;
    std::string message;
    // Reading ends in the cut-short error, which kindOf absorbs; its result is not needed here.
    // The count lives outside the lambda and so survives the exception.
    kindOf(
        [&] {
            while (cut.next(frame))
                ++frames;
        },
        message);
    EXPECT_GT(frames, 0);
}

GreyFrame blankFrame(int index) {
    GreyFrame frame;
    frame.width = 64;
    frame.height = 48;
    frame.pixels.assign(64 * 48, 200);
    frame.index = index;
    frame.time = index / 10.0;
    return frame;
}

// A busy reader keeps only the newest waiting frame; in the every-frame mode nothing is lost
// and the order holds.
TEST(FrameReaderPolicy, LatestDropsWaitingFramesEveryKeepsThemAll) {
    for (FramePolicy policy : {FramePolicy::Latest, FramePolicy::Every}) {
        std::vector<std::int64_t> seen;
        // The sleep makes reading slower than offering, so frames pile up. seen has no lock: it is
        // looked at only after finish(), which therefore has to wait for the last callback.
        FrameReader reader({}, policy, [&](const GreyFrame& frame, std::vector<ReadResult>&&) {
            seen.push_back(frame.index);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        for (int k = 0; k < 40; ++k) {
            EXPECT_TRUE(reader.offer(blankFrame(k)));
        }
        reader.finish();
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(reader.framesRead(), static_cast<std::int64_t>(seen.size()));
        EXPECT_EQ(reader.framesRead() + reader.framesDropped(), 40);
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), 39) << "the last frame offered is always read";
        if (policy == FramePolicy::Every) {
            EXPECT_EQ(seen.size(), 40u);
        } else {
            // This bound rests on timing: at 5 ms or more a frame, read one at a time, reaching 20
            // would need the 40 offers to take some 90 ms.
            EXPECT_LT(seen.size(), 20u);
        }
    }
}

std::vector<ReadResult> readingsOf(std::initializer_list<const char*> datas) {
    std::vector<ReadResult> readings;
    for (const char* d : datas) {
        ReadResult r;
        r.setData(d);
        readings.push_back(r);
    }
    return readings;
}

// Joins the data without separators, so one string checks content, order and count at once; an
// empty string means no news.
std::string dataOf(const std::vector<ReadResult>& readings) {
    std::string all;
    for (const ReadResult& r : readings) {
        all += r.data();
    }
    return all;
}

// Once per symbol; with repeat, again after a second's absence but not after a short one.
TEST(SymbolTrackerNews, FirstAppearanceAndReturnsAfterAGap) {
    struct Step {
        double time;
        std::vector<ReadResult> readings;
        const char* onceNews;
        const char* repeatNews;
    };
    // Times must rise, as each tracker carries what it has seen from step to step. The doubled b
    // at 0.1 must be reported once.
    const std::vector<Step> steps = {
        {0.0, readingsOf({"a"}), "a", "a"},
        {0.1, readingsOf({"a", "b", "b"}), "b", "b"},
        {0.5, readingsOf({"b"}), "", ""},
        {1.2, readingsOf({"a"}), "", ""},  // a was last seen at 0.1: 1.1 s away
        {1.3, readingsOf({"a"}), "", ""},
        {1.4, readingsOf({"b"}), "", ""},  // 0.9 s away: not a return
        {2.5, readingsOf({"b", "c"}), "c", "bc"},
    };
    SymbolTracker once(false), repeat(true);
    for (const Step& step : steps) {
        EXPECT_EQ(dataOf(once.news(step.time, step.readings)), step.onceNews) << step.time;
    }
    // Expected news of the repeating tracker, step by step. Absence counts from the last sighting,
    // not the last report: b, reported at 0.1 and seen at 0.5, is no news at 1.4, but that
    // sighting restarts the gap, so at 2.5 it is 1.1 s away and returns with c.
    const char* repeatWithReturn[] = {"a", "b", "", "a", "", "", "bc"};
    for (std::size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(dataOf(repeat.news(steps[k].time, steps[k].readings)), repeatWithReturn[k])
            << steps[k].time;
    }
}

// The whole path: two symbols one after another in a file, in order, each once; stop() ends a
// long every-frame scan at once.
TEST(SymbolScanFile, ReadsSymbolsInOrderAndStopsOnRequest) {
    ClipSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.seconds = 2;
    spec.symbols = {ClipSymbol{"first", 0, 0.8, 5, {0.3, 0.5}, {0.4, 0.5}},
                    ClipSymbol{"second", 1.0, 2, 5, {0.6, 0.4}, {0.6, 0.6}}};
    const std::string path = test::clipFile("two-symbols", spec);
    ScanOptions options;
    // Without this, frames might be dropped, and the exact frame numbers and total below would not
    // hold.
    options.everyFrame = true;
    SymbolScan scan(path, options);
    std::vector<std::string> texts;
    std::vector<std::int64_t> frames;
    while (auto reading = scan.next()) {
        texts.push_back(reading->result.text());
        frames.push_back(reading->frame);
    }
    EXPECT_THAT(texts, testing::ElementsAre("first", "second"));
    // Each symbol carries the frame it first appeared in: second starts at 1.0 s, which is frame
    // 10 at ten frames a second.
    EXPECT_THAT(frames, testing::ElementsAre(0, 10));
    EXPECT_TRUE(scan.reachedEnd());
    EXPECT_EQ(scan.framesRead(), test::frameCount(spec));

    SymbolScan stopped(path, options);
    // Stopping before the first next() leaves no race with the decoder. An empty result alone does
    // not tell a stop from the end of the file; reachedEnd() does.
    stopped.stop();
    EXPECT_FALSE(stopped.next().has_value());
    EXPECT_FALSE(stopped.reachedEnd());
}

}  // namespace
}  // namespace glyphor::video
