#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/video_clips.h"
#include "video/camera_devices.h"

namespace glyphor {
namespace {

using test::ClipCodec;
using test::ClipSpec;
using test::ClipSymbol;
using testing::HasSubstr;

test::ProcessResult scan(std::vector<std::string> args) {
    args.insert(args.begin(), {GLYPHOR_CLI, "scan"});
    return test::runProcess(args);
}

struct JsonLine {
    double time = -1;
    int frame = -1;
    std::string text;
    std::string bytes;
    int version = 0;
    int cornerCount = 0;
};

std::vector<JsonLine> jsonLines(const std::string& out) {
    static const std::regex line(
        R"re(\{"time":([0-9.]+),"frame":([0-9]+),"text":"([^"]*)","bytes":"([0-9a-f]*)",)re"
        R"re("level":"[LMQH]","version":([0-9]+),"charset":"[^"]*","corners":\[(.*)\]\})re");
    std::vector<JsonLine> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        const std::string text = out.substr(start, end - start);
        start = end == std::string::npos ? out.size() : end + 1;
        std::smatch m;
        EXPECT_TRUE(std::regex_match(text, m, line)) << text;
        if (m.empty()) {
            continue;
        }
        JsonLine j{std::stod(m[1]), std::stoi(m[2]), m[3], m[4], std::stoi(m[5]), 0};
        const std::string corners = m[6];
        j.cornerCount = static_cast<int>(std::count(corners.begin(), corners.end(), '['));
        lines.push_back(j);
    }
    return lines;
}

std::string hexOf(const std::string& bytes) {
    std::string hex;
    for (unsigned char c : bytes) {
        const char digits[] = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

struct Clip {
    const char* name;
    ClipSpec spec;
};

ClipSpec clip(int width, int height, double seconds, ClipCodec codec, const char* container,
              std::vector<ClipSymbol> symbols) {
    ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.seconds = seconds;
    spec.codec = codec;
    spec.container = container;
    spec.symbols = std::move(symbols);
    return spec;
}

const std::vector<Clip>& clips() {
    static const std::vector<Clip> all = {
        {"appears-after-two-seconds",
         clip(1280, 720, 3, ClipCodec::H264, "mp4",
              {{"appears after two seconds", 2.0, 1e9, 6, {0.4, 0.5}, {0.45, 0.5}}})},
        {"moving-and-turning",
         clip(1280, 720, 2, ClipCodec::Mjpeg, "avi",
              {{"moving and turning", 0.5, 1e9, 6, {0.25, 0.3}, {0.7, 0.6}, 0, 50}})},
        {"motion-blur",
         clip(1920, 1080, 1.5, ClipCodec::H264, "mp4",
              {{"blurred by motion", 0.3, 1e9, 8, {0.2, 0.5}, {0.8, 0.5}, 0, 0, 4}})},
        {"two-one-after-another",
         clip(1920, 1080, 2, ClipCodec::Mjpeg, "avi",
              {{"the first symbol", 0, 0.8, 8, {0.3, 0.4}, {0.35, 0.45}},
               {"the second symbol", 1.1, 1e9, 8, {0.7, 0.6}, {0.6, 0.5}, 10, -10}})},
        {"held-throughout",
         clip(1920, 1080, 1, ClipCodec::H264, "mkv",
              {{"held through the whole clip", 0, 1e9, 8, {0.5, 0.5}, {0.5, 0.5}}})},
    };
    return all;
}

// Every frame read: each symbol once, in order, with the time of its first frame within two
// frames, its bytes, version and four corners.
TEST(ScanCommand, EverySymbolOnceInOrderAtItsFirstFrame) {
    for (const Clip& c : clips()) {
        SCOPED_TRACE(c.name);
        const std::string path = test::clipFile(c.name, c.spec);
        const test::ProcessResult r = scan({"--json", "--all-frames", path});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<JsonLine> lines = jsonLines(r.out);
        ASSERT_EQ(lines.size(), c.spec.symbols.size()) << r.out;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const ClipSymbol& symbol = c.spec.symbols[k];
            const int first = test::firstFrameShowing(c.spec, symbol);
            EXPECT_EQ(lines[k].text, symbol.text);
            EXPECT_EQ(lines[k].bytes, hexOf(symbol.text));
            EXPECT_GE(lines[k].frame, first);
            EXPECT_LE(lines[k].frame, first + 2);
            EXPECT_NEAR(lines[k].time, static_cast<double>(lines[k].frame) / c.spec.fps, 1e-3);
            EXPECT_GE(lines[k].version, 1);
            EXPECT_EQ(lines[k].cornerCount, 4);
        }
    }
}

// Without --all-frames a busy reader skips frames, but a symbol held on screen is printed,
// once; --once stops at the first of two.
TEST(ScanCommand, SkippingFramesOnceAndRepeat) {
    const std::string held = test::clipFile("held-throughout", clips()[4].spec);
    test::ProcessResult r = scan({held});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "held through the whole clip\n");

    const std::string two = test::clipFile("two-one-after-another", clips()[3].spec);
    r = scan({"--once", "--all-frames", two});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "the first symbol\n");

    // Away for 1.3 s, then back.
    const ClipSpec back = clip(640, 360, 2.5, ClipCodec::H264, "mp4",
                               {{"comes back", 0, 0.6, 5, {0.5, 0.5}, {0.5, 0.5}},
                                {"comes back", 1.9, 1e9, 5, {0.4, 0.5}, {0.4, 0.5}}});
    const std::string path = test::clipFile("comes-back", back);
    r = scan({"--all-frames", path});
    EXPECT_EQ(r.out, "comes back\n");
    r = scan({"--all-frames", "--repeat", "--json", path});
    const std::vector<JsonLine> lines = jsonLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0].frame, 0);
    EXPECT_EQ(lines[1].frame, 19);
}

// Exit 4 for a whole file without a symbol; 1 with a message for what cannot be read.
TEST(ScanCommand, ExitStatusesAndMessages) {
    test::TempDir dir;
    const std::string empty =
        test::clipFile("no-symbol", clip(640, 360, 1, ClipCodec::H264, "mp4", {}));
    test::ProcessResult r = scan({empty});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, HasSubstr("no QR Code symbol found in " + empty));

    const std::string whole =
        test::readFileBytes(test::clipFile("held-throughout", clips()[4].spec));
    test::writeFileBytes(dir.file("cut.mkv"), whole.substr(0, whole.size() / 2));
    test::writeFileBytes(dir.file("text.mp4"), "this is not a video\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{dir.file("cut.mkv")}, 1, "cut short"},
        {{dir.file("text.mp4")}, 1, "is not a readable video"},
        {{dir.file("missing.mp4")}, 1, "No such file or directory"},
        {{"/dev/video99"}, 1, "glyphor-cli scan: no camera at /dev/video99"},
        {{"--bogus"}, 2, "unknown option"},
        {{"a.mp4", "b.mp4"}, 2, "more than one source"},
        {{"--json", "--raw", "a.mp4"}, 2, "exclude each other"},
    };
    for (const Case& c : cases) {
        r = scan(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args[0];
    }
    // The cut file's readable half is still read before the failure.
    r = scan({"--all-frames", dir.file("cut.mkv")});
    EXPECT_EQ(r.out, "held through the whole clip\n");

    if (video::cameraDevices().empty()) {
        r = scan({});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_THAT(r.err, HasSubstr("no camera found"));
    }
}

// Ctrl+C ends a scan waiting on a stream that has not ended: what was read is printed, the
// exit status is 0. (A scan that ignored it would be killed 5 s later, status 137.)
TEST(ScanCommand, InterruptEndsCleanly) {
    const std::string held = test::clipFile("held-throughout", clips()[4].spec);
    const test::ProcessResult r = test::runProcess(
        {"/bin/sh", "-c",
         "(cat '" + held +
             "'; sleep 18) | timeout -k 5 -s INT --preserve-status 15 '" GLYPHOR_CLI
             "' scan -; echo \"status $?\""});
    EXPECT_EQ(r.out, "held through the whole clip\nstatus 0\n") << r.err;
}

}  // namespace
}  // namespace glyphor
