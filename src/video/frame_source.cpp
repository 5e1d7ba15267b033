/*
 * Decodes video from a camera, a file, a stream or a buffer in memory into grey frames with a time
 * and a running index. Opening first picks and probes the input, then sets up a decoder for its
 * video stream; each later request for a frame feeds packets until a picture comes out. All of it
 * works on one State, whose address FFmpeg's callbacks hold and which stays put on the heap when
 * its owner is moved. For a file, signs of missing or broken data are collected on the way and
 * reported as an error after the last frame.
 */
#include "glyphor/video/frame_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

#include "glyphor/video/video_error.h"
#include "video/camera_devices.h"

namespace glyphor::video {
namespace {

using Clock = std::chrono::steady_clock;

std::string avMessage(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

std::string quoted(const std::string& name) {
    return "'" + name + "'";
}

std::string seconds(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f s", value);
    return buffer;
}

// The log level applies to the whole process. call_once makes this work when several threads open
// their first source at the same time.
void setUpLibrariesOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The fronts say what failed; the libraries' own lines would only repeat it.
        av_log_set_level(AV_LOG_QUIET);
        avdevice_register_all();
    });
}

// A file held in memory, read through the demuxer's I/O callbacks.
struct MemoryFile {
    std::string bytes;
    // Stays between 0 and bytes.size(): read advances by at most what is left and seek refuses
    // targets outside. The subtraction in read relies on this, as it would wrap otherwise.
    std::size_t position = 0;

    static int read(void* opaque, std::uint8_t* buffer, int size) {
        auto* file = static_cast<MemoryFile*>(opaque);
        const std::size_t left = file->bytes.size() - file->position;
        if (left == 0) {
            // The end has to be reported as AVERROR_EOF; FFmpeg does not take 0 as the end from a
            // read callback.
            return AVERROR_EOF;
        }
        const std::size_t n = std::min(left, static_cast<std::size_t>(size));
        std::memcpy(buffer, file->bytes.data() + file->position, n);
        file->position += n;
        return static_cast<int>(n);
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto* file = static_cast<MemoryFile*>(opaque);
        const auto size = static_cast<std::int64_t>(file->bytes.size());
        // A question for the total length, which must leave the position alone.
        if (whence & AVSEEK_SIZE) {
            return size;
        }
        std::int64_t target = offset;
        // AVSEEK_FORCE is an extra bit on top of the origin and has to be masked off before
        // comparing. With 100 bytes, SEEK_END and offset -10 give 90; a target of exactly 100 is
        // accepted and makes the next read report the end.
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET:
                break;
            case SEEK_CUR:
                target = static_cast<std::int64_t>(file->position) + offset;
                break;
            case SEEK_END:
                target = size + offset;
                break;
            default:
                return AVERROR(EINVAL);
        }
        if (target < 0 || target > size) {
            return AVERROR(EINVAL);
        }
        file->position = static_cast<std::size_t>(target);
        return target;
    }
};

}  // namespace

// Owns the FFmpeg objects of one source. The pointers start as null and the free functions accept
// that, so an exception halfway through opening still releases what exists by then.
struct FrameSource::State {
    std::string name;
    FrameSourceOptions options;
    bool camera = false;
    bool live = false;

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    AVIOContext* memoryIo = nullptr;
    std::unique_ptr<MemoryFile> memory;
    int stream = -1;
    AVRational timeBase{1, 1};
    double rate = 0;

    std::atomic<bool> interrupted{false};
    // When the pending read gives up (steady clock ticks); 0 while no read waits.
    std::atomic<Clock::rep> deadline{0};
    // Set by the interrupt callback so that a timeout can be told from other failures, because the
    // aborted library call returns just an error code.
    bool stalled = false;

    bool draining = false;
    bool ended = false;
    bool readFailed = false;
    int readError = 0;
    int damagedFrames = 0;
    std::int64_t delivered = 0;
    // Timestamp that counts as time zero: the stream's own start if it is known, else that of the
    // first frame with a timestamp.
    std::int64_t origin = AV_NOPTS_VALUE;
    std::int64_t lastPts = AV_NOPTS_VALUE;
    std::int64_t expectedEnd = AV_NOPTS_VALUE;  // in timeBase, from the stream's start

    // The input is closed before its memory I/O context, which it may use until then. The buffer
    // is freed through the context and not through the pointer first allocated, since libavformat
    // may have replaced it. The MemoryFile goes last, as a member destroyed after this body.
    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (memoryIo) {
            av_freep(&memoryIo->buffer);
            avio_context_free(&memoryIo);
        }
    }

    // FFmpeg calls this during blocking operations, and a result other than 0 aborts them. An
    // interruption is tested before the deadline, so a wait that was both interrupted and overdue
    // is not marked as stalled.
    static int checkInterrupt(void* opaque) {
        auto* state = static_cast<State*>(opaque);
        if (state->interrupted.load()) {
            return 1;
        }
        const Clock::rep deadline = state->deadline.load();
        if (deadline != 0 && Clock::now().time_since_epoch().count() > deadline) {
            state->stalled = true;
            return 1;
        }
        return 0;
    }

    // Has to be called anew before each wait; storing 0 afterwards switches the limit off, so the
    // time a caller spends between frames does not count as a stall.
    void armDeadline() {
        const auto wait = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(options.stallSeconds));
        deadline.store((Clock::now() + wait).time_since_epoch().count());
    }

    // Turns an FFmpeg error code into the VideoError kind and wording for the source. The stall
    // test comes first because an aborted call returns a code that says nothing about the timeout.
    [[noreturn]] void failOpen(int code) {
        if (stalled) {
            throw VideoError(VideoErrorKind::Stalled,
                             quoted(name) + " gave no data for " + seconds(options.stallSeconds));
        }
        if (camera) {
            if (code == AVERROR(EBUSY)) {
                throw VideoError(VideoErrorKind::Busy,
                                 "the camera " + name + " is busy: another program is using it");
            }
            if (code == AVERROR(ENOENT) || code == AVERROR(ENODEV) || code == AVERROR(ENXIO)) {
                throw VideoError(VideoErrorKind::NoSource, "no camera at " + name);
            }
            throw VideoError(VideoErrorKind::Unreadable,
                             "cannot open the camera " + name + ": " + avMessage(code));
        }
        if (code == AVERROR(ENOENT)) {
            throw VideoError(VideoErrorKind::NoSource,
                             "cannot open " + quoted(name) + ": No such file or directory");
        }
        if (code == AVERROR(EACCES) || code == AVERROR(EISDIR)) {
            throw VideoError(VideoErrorKind::Unreadable,
                             "cannot open " + quoted(name) + ": " + avMessage(code));
        }
        throw VideoError(VideoErrorKind::Unreadable,
                         quoted(name) + " is not a readable video (" + avMessage(code) + ")");
    }

    void openInput(const std::string& source) {
        format = avformat_alloc_context();
        if (!format) {
            throw std::bad_alloc();
        }
        // Installed before opening, so that the stall limit also covers the connection and the
        // probing, not just later reads.
        format->interrupt_callback = {&State::checkInterrupt, this};
        const AVInputFormat* input = nullptr;
        AVDictionary* settings = nullptr;
        // For a camera the input format is named outright instead of being probed. A memory source
        // gets its own I/O context, and other sources are opened by path or address.
        if (camera) {
            input = av_find_input_format("video4linux2");
            if (!input) {
                throw VideoError(VideoErrorKind::Unreadable, "this build cannot read cameras");
            }
        } else if (memory) {
            const int bufferSize = 1 << 16;
            auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
            memoryIo = avio_alloc_context(buffer, bufferSize, 0, memory.get(), &MemoryFile::read,
                                          nullptr, &MemoryFile::seek);
            // The buffer belongs to the context only once that exists; on failure it still has to
            // be freed here.
            if (!memoryIo) {
                av_free(buffer);
                throw std::bad_alloc();
            }
            format->pb = memoryIo;
            format->flags |= AVFMT_FLAG_CUSTOM_IO;
        } else if (source.find("://") == std::string::npos) {
            // A local file may be a playlist naming other resources; it reaches no network.
            av_dict_set(&settings, "protocol_whitelist", "file,pipe,crypto,data", 0);
        }
        // One deadline spans both opening and probing the streams, so together they may take
        // stallSeconds.
        armDeadline();
        int code =
            avformat_open_input(&format, memory ? nullptr : source.c_str(), input, &settings);
        av_dict_free(&settings);
        if (code < 0) {
            // avformat_open_input frees the context when it fails.
            format = nullptr;
            failOpen(code);
        }
        code = avformat_find_stream_info(format, nullptr);
        deadline.store(0);
        if (code < 0) {
            failOpen(code);
        }
        // Inputs without a seekable file behind them, such as a pipe, count as live. This selects
        // the decoder's threading and turns off the completeness checks at the end.
        live = camera || (format->iformat->flags & AVFMT_NOFILE) != 0 ||
               (format->pb && !(format->pb->seekable & AVIO_SEEKABLE_NORMAL));
        if (memory) {
            live = false;
        }
    }

    void openDecoder() {
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0) {
            throw VideoError(VideoErrorKind::Unreadable,
                             quoted(name) + " holds no video stream: not a video, or cut short");
        }
        const AVStream* video = format->streams[stream];
        if (!decoder) {
            throw VideoError(VideoErrorKind::Unreadable,
                             quoted(name) + ": no decoder for its video (" +
                                 avcodec_get_name(video->codecpar->codec_id) + ")");
        }
        // Refuses oversized video by its declared size, before a decoder is set up for it.
        checkSize(video->codecpar->width, video->codecpar->height);
        codec = avcodec_alloc_context3(decoder);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!codec || !packet || !frame) {
            throw std::bad_alloc();
        }
        if (avcodec_parameters_to_context(codec, video->codecpar) < 0) {
            throw VideoError(VideoErrorKind::Unreadable,
                             quoted(name) + ": its video parameters are not usable");
        }
        codec->thread_count = options.decoderThreads;
        if (live) {
            // Frame threads hold back a frame per thread: a camera's picture would come late.
            codec->thread_type = FF_THREAD_SLICE;
        }
        // Makes the decoder itself refuse larger pictures, because the size found in the video
        // data can differ from the one the container declares.
        codec->max_pixels = options.maxPixels;
        codec->pkt_timebase = video->time_base;
        const int code = avcodec_open2(codec, decoder, nullptr);
        if (code < 0) {
            throw VideoError(VideoErrorKind::Unreadable,
                             quoted(name) + ": cannot decode its video (" + avMessage(code) + ")");
        }
        timeBase = video->time_base;
        const AVRational r = av_guess_frame_rate(format, const_cast<AVStream*>(video), nullptr);
        // 0 stands for an unknown rate, and the code that divides by it tests for that first.
        rate = r.num > 0 && r.den > 0 ? av_q2d(r) : 0;
        if (video->start_time != AV_NOPTS_VALUE) {
            origin = video->start_time;
        }
        // The stream's duration is already in its time base, while the container's is in
        // microseconds and needs rescaling: 10,000,000 becomes 900,000 in a time base of 1/90000.
        if (video->duration > 0) {
            expectedEnd = video->duration;
        } else if (format->duration > 0) {
            expectedEnd = av_rescale_q(format->duration, AV_TIME_BASE_Q, timeBase);
        }
    }

    void checkSize(int width, int height) const {
        // The product is computed as long long, since two large sides could overflow an int.
        if (width > options.maxSide || height > options.maxSide ||
            static_cast<long long>(width) * height > options.maxPixels) {
            throw VideoError(VideoErrorKind::Unreadable,
                             quoted(name) + ": frames of " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels are larger than allowed");
        }
    }

    // The brightness of the decoded frame: the luma plane as it is where the format has one
    // of 8 bits, else a conversion to grey.
    void takeGrey(GreyFrame& out) {
        const int width = frame->width;
        const int height = frame->height;
        // Repeated for each frame, because the picture size may change within a stream. It also
        // comes before the resize, so a refused size allocates nothing.
        checkSize(width, height);
        out.width = width;
        out.height = height;
        out.pixels.resize(static_cast<std::size_t>(width) * height);
        const auto pixelFormat = static_cast<AVPixelFormat>(frame->format);
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(pixelFormat);
        // The first component can be copied directly if it is brightness, lies in plane 0 and
        // fills a whole byte. RGB, palette, bit-packed and hardware formats are excluded by their
        // flags, and 10-bit video by its depth; these go through the scaler.
        const bool luma = d &&
                          !(d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL |
                                        AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL)) &&
                          d->comp[0].plane == 0 && d->comp[0].depth == 8 && d->comp[0].shift == 0;
        if (luma) {
            const int step = d->comp[0].step;
            const int offset = d->comp[0].offset;
            for (int y = 0; y < height; ++y) {
                // The signed offset matters because linesize is negative for pictures stored
                // bottom-up. It also includes padding, so rows cannot be copied as one block,
                // whereas the output rows are packed at exactly width bytes.
                const std::uint8_t* row =
                    frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0] + offset;
                std::uint8_t* to = out.pixels.data() + static_cast<std::size_t>(y) * width;
                if (step == 1) {
                    std::memcpy(to, row, static_cast<std::size_t>(width));
                } else {
                    // Packed formats interleave brightness with colour. UYVY has step 2 and offset
                    // 1, so bytes 1, 3, 5 and so on of the row are taken.
                    for (int x = 0; x < width; ++x) {
                        to[x] = row[static_cast<std::ptrdiff_t>(x) * step];
                    }
                }
            }
            return;
        }
        // The context is reused while size and format stay the same and rebuilt when they change.
        // Source and target have equal dimensions, so point sampling loses no detail.
        scaler = sws_getCachedContext(scaler, width, height, pixelFormat, width, height,
                                      AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler) {
            throw VideoError(VideoErrorKind::Unreadable, quoted(name) + ": its pixel format (" +
                                                             (d ? d->name : "unknown") +
                                                             ") cannot be turned grey");
        }
        std::uint8_t* planes[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
        int strides[4] = {width, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
    }

    double frameTime() {
        std::int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
            // Without a timestamp the time comes from the frame count. delivered does not yet
            // include this frame, so the first gets 0 and the one with index 50 gets 2.0 s at 25
            // frames per second.
            return rate > 0 ? static_cast<double>(delivered) / rate : 0.0;
        }
        if (origin == AV_NOPTS_VALUE) {
            origin = pts;
        }
        // Keeps the highest timestamp seen, so one that jumps back does not make the file look
        // shorter to checkEnd.
        if (lastPts == AV_NOPTS_VALUE || pts > lastPts) {
            lastPts = pts;
        }
        // With a time base of 1/90000 and an origin of 9000, a timestamp of 99000 gives 1.0 s.
        return static_cast<double>(pts - origin) * av_q2d(timeBase);
    }

    // After the last frame of a file: whether it was whole.
    void checkEnd() {
        // A live source has no fixed length to be measured against, and an interrupted one was
        // ended on purpose.
        if (live || interrupted.load()) {
            return;
        }
        if (readFailed) {
            throw VideoError(VideoErrorKind::Damaged, quoted(name) + " is damaged or cut short (" +
                                                          avMessage(readError) + ")");
        }
        if (delivered == 0) {
            throw VideoError(VideoErrorKind::Damaged,
                             quoted(name) + ": no frame of its video could be decoded");
        }
        if (expectedEnd != AV_NOPTS_VALUE && lastPts != AV_NOPTS_VALUE) {
            const std::int64_t start = origin == AV_NOPTS_VALUE ? 0 : origin;
            const double have = static_cast<double>(lastPts - start) * av_q2d(timeBase);
            const double want = static_cast<double>(expectedEnd) * av_q2d(timeBase);
            // Two frames' slack: the last frame starts one frame before the end.
            const double slack = rate > 0 ? 2.5 / rate : 0.5;
            // At 25 frames per second the slack is 0.1 s. A whole file of 10 s has its last frame
            // at 9.96 s and passes; one whose last frame is at 9.8 s reaches just 9.9 and is
            // reported.
            if (have + slack < want) {
                throw VideoError(VideoErrorKind::Damaged,
                                 quoted(name) + " breaks off at " + seconds(have) + " of its " +
                                     seconds(want) + ": cut short or damaged");
            }
        }
        if (damagedFrames > 0) {
            throw VideoError(VideoErrorKind::Damaged, quoted(name) + " has damaged video data (" +
                                                          std::to_string(damagedFrames) +
                                                          " packets or frames)");
        }
    }

    [[noreturn]] void failStalled() {
        throw VideoError(VideoErrorKind::Stalled,
                         quoted(name) + " gave no data for " + seconds(options.stallSeconds));
    }

    // Asks the decoder for a picture before reading more input, because one packet may yield no
    // frame or several. True means that out was filled; false means the end or an interruption.
    // For a file found incomplete, the call after the last frame throws instead, and so does each
    // further call.
    bool next(GreyFrame& out) {
        while (!ended) {
            int code = avcodec_receive_frame(codec, frame);
            if (code == 0) {
                const bool damaged =
                    frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0;
                // A damaged picture is still delivered, as it may be usable; for a file it is
                // counted and reported at the end.
                if (damaged && !live) {
                    ++damagedFrames;
                }
                // The time must be taken before delivered is incremented, since frameTime may
                // derive it from that count.
                out.time = frameTime();
                takeGrey(out);
                out.index = delivered++;
                av_frame_unref(frame);
                return true;
            }
            if (code == AVERROR_EOF) {
                ended = true;
                break;
            }
            if (code != AVERROR(EAGAIN)) {
                // The decoder gave up on a frame; later ones may still decode.
                ++damagedFrames;
                if (draining) {
                    continue;
                }
            }
            if (draining) {
                // EAGAIN while draining does not happen; end rather than wait.
                ended = true;
                break;
            }
            // Tested before each read, so pictures the decoder already holds are still handed out
            // after an interruption.
            if (interrupted.load()) {
                return false;
            }
            armDeadline();
            code = av_read_frame(format, packet);
            deadline.store(0);
            if (code < 0) {
                // An interruption makes the read fail as well, so it is ruled out before the error
                // is taken for a stall or for damage.
                if (interrupted.load()) {
                    return false;
                }
                if (stalled) {
                    failStalled();
                }
                if (code == AVERROR(EAGAIN)) {
                    continue;
                }
                if (code != AVERROR_EOF) {
                    readFailed = true;
                    readError = code;
                }
                // A read error is handled like the end of the file: the null packet makes the
                // decoder release the frames it still holds, and the error is reported after those
                // have been delivered.
                draining = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            // Packets of other streams, such as audio, are skipped but still have to be released
            // below.
            if (packet->stream_index == stream) {
                if (packet->flags & AV_PKT_FLAG_CORRUPT) {
                    ++damagedFrames;
                }
                code = avcodec_send_packet(codec, packet);
                if (code < 0 && code != AVERROR(EAGAIN)) {
                    ++damagedFrames;
                }
            }
            av_packet_unref(packet);
        }
        checkEnd();
        return false;
    }
};

FrameSource::FrameSource(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Moving passes on the pointer, so the addresses given to FFmpeg stay valid. The moved-from object
// has no State left, and its other methods must not be called.
FrameSource::FrameSource(FrameSource&&) noexcept = default;
FrameSource& FrameSource::operator=(FrameSource&&) noexcept = default;
FrameSource::~FrameSource() = default;

FrameSource FrameSource::open(const std::string& source, const FrameSourceOptions& options) {
    setUpLibrariesOnce();
    auto state = std::make_unique<State>();
    state->name = source;
    state->options = options;
    state->camera = isCameraPath(source);
    if (state->camera) {
        // Checked up front so that a missing device is reported as such, without depending on the
        // error code of the camera input.
        struct stat info {};
        if (::stat(source.c_str(), &info) != 0) {
            throw VideoError(VideoErrorKind::NoSource, "no camera at " + source);
        }
    }
    state->openInput(source);
    state->openDecoder();
    return FrameSource(std::move(state));
}

FrameSource FrameSource::openBytes(std::string bytes, const FrameSourceOptions& options) {
    setUpLibrariesOnce();
    auto state = std::make_unique<State>();
    state->name = "the video in memory";
    state->options = options;
    // Must be set before openInput, which chooses the in-memory path by this pointer and ignores
    // the source argument then.
    state->memory = std::make_unique<MemoryFile>();
    state->memory->bytes = std::move(bytes);
    state->openInput({});
    state->openDecoder();
    return FrameSource(std::move(state));
}

bool FrameSource::next(GreyFrame& frame) {
    return state_->next(frame);
}

// Meant to be called while another thread waits in next: the flag is atomic and the interrupt
// callback picks it up, after which next returns false without an error. Nothing clears the flag
// again, so the source stays interrupted.
void FrameSource::interrupt() {
    state_->interrupted.store(true);
}

bool FrameSource::live() const {
    return state_->live;
}

const std::string& FrameSource::name() const {
    return state_->name;
}

double FrameSource::frameRate() const {
    return state_->rate;
}

}  // namespace glyphor::video
