/*
 * Draws greyscale video frames with moving, turning symbols on a grainy ground and has ffmpeg
 * encode them into clip files for the tests. clipFile names the file by a hash of the spec,
 * returns it when it exists, and otherwise draws the frames in order and pipes them to ffmpeg
 * through runProcess. clipFrame draws a single frame by the same drawFrame, so tests can get the
 * picture as it was before encoding. The ground depends on just size and seed, so clipFile draws
 * it once and reuses it for each frame.
 */
#include "support/video_clips.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "glyphor/symbol.h"
#include "support/process.h"
#include "support/seeded_random.h"
#include "symbology/module_matrix.h"

namespace glyphor::test {
namespace {

MatrixSymbol ourSymbol(const std::string& text) {
    MakeOptions options;
    options.setText(text);
    const Symbol made = makeSymbol(options);
    MatrixSymbol symbol;
    symbol.side = made.side();
    for (int y = 0; y < made.side(); ++y) {
        for (int x = 0; x < made.side(); ++x) {
            symbol.modules[moduleIndex(x, y)] = made.dark(x, y) ? 1 : 0;
        }
    }
    return symbol;
}

// Blotches of middle greys with fine grain: a desk or a wall rather than a white page.
GreyPicture ground(int width, int height, unsigned seed) {
    GreyPicture picture(width, height);
    // The four uniform draws and the grain come from one generator, so their order is part of the
    // picture: another draw in between changes the ground for a given seed.
    SeededRandom random(seed);
    const double fx = 0.01 + 0.01 * random.uniform(), fy = 0.013 + 0.01 * random.uniform();
    const double px = 6.28 * random.uniform(), py = 6.28 * random.uniform();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double wave = std::sin(x * fx + px) * std::cos(y * fy + py) +
                                0.5 * std::sin((x + y) * 0.031 + px);
            // Grain runs from -12 to 12 and wave stays within 1.5 of zero, so the greys lie
            // between 78 and 222, short of black and white.
            const int grain = static_cast<int>(random.below(25)) - 12;
            picture.at(x, y) =
                static_cast<std::uint8_t>(std::clamp(150 + 40 * wave + grain, 0.0, 255.0));
        }
    }
    return picture;
}

void blurRows(GreyPicture& picture, int x0, int y0, int x1, int y1, int length) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, picture.width);
    y1 = std::min(y1, picture.height);
    std::vector<int> row;
    for (int y = y0; y < y1; ++y) {
        // The row is copied first, so each average uses the unblurred pixels and not the ones just
        // written to its left.
        row.assign(picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width,
                   picture.pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * picture.width);
        for (int x = x0; x < x1; ++x) {
            int sum = 0, n = 0;
            // An even length takes one pixel more: 4 and 5 both run from -2 to 2. Beyond the
            // picture's sides the edge pixel repeats.
            for (int k = -length / 2; k <= length / 2; ++k) {
                const int xs = std::clamp(x + k, 0, picture.width - 1);
                sum += row[xs];
                ++n;
            }
            picture.at(x, y) = static_cast<std::uint8_t>(sum / n);
        }
    }
}

bool showing(const ClipSpec& spec, const ClipSymbol& symbol, int index) {
    const double t = static_cast<double>(index) / spec.fps;
    // The time span includes from and leaves out to; the small margin keeps rounding in index /
    // fps from moving a symbol by a frame.
    return t + 1e-9 >= symbol.from && t + 1e-9 < symbol.to;
}

// Text that identifies a clip for clipFile's cache. A field added to the spec that changes the
// picture or the encoding must be added here, or an older file would be returned for the new spec.
std::string describe(const ClipSpec& spec) {
    std::string d = std::to_string(spec.width) + "x" + std::to_string(spec.height) + "@" +
                    std::to_string(spec.fps) + "/" + std::to_string(spec.seconds) + "/" +
                    std::to_string(static_cast<int>(spec.codec)) + spec.container + "/" +
                    std::to_string(spec.seed);
    for (const ClipSymbol& s : spec.symbols) {
        d += "|" + s.text + std::to_string(s.from) + std::to_string(s.to) +
             std::to_string(s.moduleSize) + std::to_string(s.start.x) + std::to_string(s.start.y) +
             std::to_string(s.end.x) + std::to_string(s.end.y) + std::to_string(s.startDegrees) +
             std::to_string(s.endDegrees) + std::to_string(s.blur);
    }
    return d;
}

std::vector<std::string> encoderOptions(ClipCodec codec) {
    switch (codec) {
        case ClipCodec::H264:
            return {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
        case ClipCodec::Mjpeg:
            return {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p"};
        case ClipCodec::H265:
            return {"-c:v",         "libx265",         "-preset",  "ultrafast",
                    "-x265-params", "log-level=error", "-pix_fmt", "yuv420p"};
        case ClipCodec::Vp9:
            return {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used",
                    "8",    "-b:v",       "2M",        "-pix_fmt", "yuv420p"};
    }
    return {};
}

}  // namespace

int frameCount(const ClipSpec& spec) {
    // Rounded to the nearest whole frame, halves up: 2.5 seconds at 25 frames per second give 63.
    return static_cast<int>(std::lround(spec.seconds * spec.fps));
}

namespace {

GreyPicture drawFrame(const ClipSpec& spec, const GreyPicture& background, int index) {
    GreyPicture frame = background;
    const double t = static_cast<double>(index) / spec.fps;
    for (const ClipSymbol& s : spec.symbols) {
        if (!showing(spec, s, index)) {
            continue;
        }
        const MatrixSymbol symbol = ourSymbol(s.text);
        // A symbol that outlasts the clip finishes its path at the clip's end. From 1 to 3
        // seconds, t = 1.5 gives share 0.25, so x from 0.2 to 0.6 stands at 0.3 of the width.
        const double last = std::min(s.to, spec.seconds);
        const double share = last > s.from ? (t - s.from) / (last - s.from) : 0;
        const double cx = spec.width * (s.start.x + share * (s.end.x - s.start.x));
        const double cy = spec.height * (s.start.y + share * (s.end.y - s.start.y));
        const double angle =
            (s.startDegrees + share * (s.endDegrees - s.startDegrees)) * M_PI / 180.0;
        const SymbolStyle style;
        const double half = (symbol.side + 2.0 * style.quietZone) * s.moduleSize / 2;
        // Top-left, top-right, bottom-right, bottom-left of the paper, turned about its centre.
        const double dx[4] = {-half, half, half, -half}, dy[4] = {-half, -half, half, half};
        PaperCorners corners;
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int k = 0; k < 4; ++k) {
            corners[k] = {cx + dx[k] * std::cos(angle) - dy[k] * std::sin(angle),
                          cy + dx[k] * std::sin(angle) + dy[k] * std::cos(angle)};
            x0 = std::min(x0, corners[k].x);
            y0 = std::min(y0, corners[k].y);
            x1 = std::max(x1, corners[k].x);
            y1 = std::max(y1, corners[k].y);
        }
        drawSymbol(frame, symbol, style, projectiveMap(corners, symbol.side, style.quietZone),
                   Sampling::Area, static_cast<int>(x0) - 1, static_cast<int>(y0) - 1,
                   static_cast<int>(x1) + 2, static_cast<int>(y1) + 2);
        if (s.blur > 1) {
            // The smear reaches past the paper's sides, so the box grows by blur there; ground and
            // earlier symbols inside it are smeared as well.
            blurRows(frame, static_cast<int>(x0) - s.blur, static_cast<int>(y0),
                     static_cast<int>(x1) + s.blur, static_cast<int>(y1) + 1, s.blur);
        }
    }
    return frame;
}

}  // namespace

GreyPicture clipFrame(const ClipSpec& spec, int index) {
    return drawFrame(spec, ground(spec.width, spec.height, spec.seed), index);
}

int firstFrameShowing(const ClipSpec& spec, const ClipSymbol& symbol) {
    // A span can fall between frames: at 10 frames per second, 0.12 to 0.18 seconds contains none,
    // and the result is -1.
    for (int k = 0; k < frameCount(spec); ++k) {
        if (showing(spec, symbol, k)) {
            return k;
        }
    }
    return -1;
}

std::string clipFile(const std::string& name, const ClipSpec& spec) {
    const std::filesystem::path folder = std::filesystem::path(GLYPHOR_BINARY_DIR) / "test-clips";
    std::filesystem::create_directories(folder);
    const std::string path =
        (folder / (name + "-" + std::to_string(std::hash<std::string>{}(describe(spec))) + "." +
                   spec.container))
            .string();
    if (std::filesystem::exists(path)) {
        return path;
    }
    std::string frames;
    const GreyPicture background = ground(spec.width, spec.height, spec.seed);
    for (int k = 0; k < frameCount(spec); ++k) {
        const GreyPicture frame = drawFrame(spec, background, k);
        frames.append(reinterpret_cast<const char*>(frame.pixels.data()), frame.pixels.size());
    }
    // Made beside the final name and renamed, so that tests running at once never see half
    // a clip.
    const std::string partial = path + ".part" + std::to_string(::getpid()) + "." + spec.container;
    // Raw frames carry no header, so size, pixel format and rate stand before -i as input options.
    // -nostdin keeps ffmpeg from reading commands out of the frames on its standard input.
    std::vector<std::string> argv = {FFMPEG,
                                     "-nostdin",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "gray",
                                     "-s",
                                     std::to_string(spec.width) + "x" + std::to_string(spec.height),
                                     "-r",
                                     std::to_string(spec.fps),
                                     "-i",
                                     "pipe:0"};
    // These come after -i, so they apply to the output file.
    for (const std::string& option : encoderOptions(spec.codec)) {
        argv.push_back(option);
    }
    argv.push_back(partial);
    const ProcessResult made = runProcess(argv, frames);
    if (made.exitCode != 0) {
        std::filesystem::remove(partial);
        throw std::runtime_error("ffmpeg could not make " + path + ": " + made.err);
    }
    std::filesystem::rename(partial, path);
    return path;
}

}  // namespace glyphor::test
