#pragma once

#include <string>
#include <vector>

#include "support/picture_generator.h"

namespace glyphor::test {

// A symbol in a generated clip: our encoder's symbol for the text, shown from `from` to `to`
// seconds (frames with from <= t < to), its centre moving in a straight line and its angle
// turning evenly over that time.
struct ClipSymbol {
    std::string text;
    double from = 0;
    double to = 1e9;
    double moduleSize = 6;    // pixels per module
    PicturePoint start{};     // centre at `from`, as shares of the picture's width and height
    PicturePoint end{};       // centre at `to` (or the clip's end), likewise
    double startDegrees = 0;  // turned clockwise on screen
    double endDegrees = 0;
    int blur = 0;  // a motion blur: pixels averaged along the row
};

enum class ClipCodec { H264, Mjpeg, H265, Vp9 };

// A short clip on textured ground.
struct ClipSpec {
    int width = 1280;
    int height = 720;
    int fps = 10;
    double seconds = 2;
    ClipCodec codec = ClipCodec::H264;
    std::string container = "mp4";  // the file's extension: mp4, mkv, webm, avi
    std::vector<ClipSymbol> symbols;
    unsigned seed = 1;
};

int frameCount(const ClipSpec& spec);

// The clip's frames as grey pictures (before encoding).
GreyPicture clipFrame(const ClipSpec& spec, int index);

// The clip, encoded by the ffmpeg program into the build tree's clip folder under a name made
// of `name` and the clip's settings, made once and then reused. Throws when ffmpeg fails.
std::string clipFile(const std::string& name, const ClipSpec& spec);

// The first frame that shows the symbol, or -1.
int firstFrameShowing(const ClipSpec& spec, const ClipSymbol& symbol);

}  // namespace glyphor::test
