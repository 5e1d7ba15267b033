#include "image/jpeg_reader.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "image/picture_error.h"
#include "image/picture_limits.h"

namespace glyphor {
namespace {

// A progressive file can hold any number of scans, each a full pass over the picture; real
// ones have about ten.
constexpr int kMaxScans = 100;
constexpr long kMaxDecoderMemory = 1024L * 1024 * 1024;

// libjpeg reports errors through error_exit, which must not return: it longjmps back into the
// function that set the jump point. Those functions hold only trivial locals; everything with
// a destructor lives in readJpeg's frame, above them.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void onErrorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        errors->truncated = true;
    }
}

void onProgress(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
        std::longjmp(errors->jump, 1);
    }
}

struct JpegDecoder {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    bool created;
};

// Reads the header and chooses the output colours: grey, CMYK or RGB.
bool readHeader(JpegDecoder* d, const std::uint8_t* data, std::size_t size) {
    if (setjmp(d->errors.jump)) {
        return false;
    }
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    d->cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    d->cinfo.progress = &d->progress;
    jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d->cinfo, TRUE);
    switch (d->cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            d->cinfo.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            d->cinfo.out_color_space = JCS_CMYK;
            break;
        default:
            d->cinfo.out_color_space = JCS_RGB;
            break;
    }
    jpeg_calc_output_dimensions(&d->cinfo);
    return true;
}

std::uint8_t times(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

bool readRows(JpegDecoder* d, std::uint8_t* line, Raster* out) {
    if (setjmp(d->errors.jump)) {
        return false;
    }
    jpeg_start_decompress(&d->cinfo);
    const int width = static_cast<int>(d->cinfo.output_width);
    const int components = d->cinfo.output_components;
    // Adobe's writers store CMYK inverted, and they are the ones that mark their files.
    const bool inverted = d->cinfo.saw_Adobe_marker;
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        const int y = static_cast<int>(d->cinfo.output_scanline);
        JSAMPROW row = line;
        if (jpeg_read_scanlines(&d->cinfo, &row, 1) != 1) {
            std::snprintf(d->errors.message, sizeof d->errors.message, "no more rows");
            return false;
        }
        RasterPixel* dst = out->row(y);
        const std::uint8_t* src = line;
        for (int x = 0; x < width; ++x, src += components) {
            if (components == 1) {
                dst[x] = makePixel(src[0], src[0], src[0]);
            } else if (components == 3) {
                dst[x] = makePixel(src[0], src[1], src[2]);
            } else if (inverted) {
                dst[x] =
                    makePixel(times(src[0], src[3]), times(src[1], src[3]), times(src[2], src[3]));
            } else {
                const unsigned k = 255u - src[3];
                dst[x] = makePixel(times(255u - src[0], k), times(255u - src[1], k),
                                   times(255u - src[2], k));
            }
        }
    }
    return true;
}

[[noreturn]] void fail(const char* message) {
    throw PictureError(std::string("JPEG file: ") + message);
}

struct DecoderOwner {
    JpegDecoder* d;
    ~DecoderOwner() {
        if (d->created) {
            jpeg_destroy_decompress(&d->cinfo);
        }
    }
};

}  // namespace

Raster readJpeg(const std::uint8_t* data, std::size_t size) {
    JpegDecoder decoder{};
    decoder.cinfo.err = jpeg_std_error(&decoder.errors.manager);
    decoder.errors.manager.error_exit = onErrorExit;
    decoder.errors.manager.emit_message = onMessage;
    decoder.progress.progress_monitor = onProgress;
    DecoderOwner owner{&decoder};

    // A file that ends early makes libjpeg add an end mark and then stumble on what is missing;
    // the cause is the better message.
    if (!readHeader(&decoder, data, size)) {
        fail(decoder.errors.truncated ? "file is truncated" : decoder.errors.message);
    }
    const auto width = decoder.cinfo.output_width, height = decoder.cinfo.output_height;
    checkPictureSize(width, height, "JPEG");
    const int components = decoder.cinfo.output_components;
    if (components != 1 && components != 3 && components != 4) {
        fail("unsupported number of colour components");
    }
    Raster out(static_cast<int>(width), static_cast<int>(height));
    std::vector<std::uint8_t> line(std::size_t(width) * components);
    if (!readRows(&decoder, line.data(), &out)) {
        fail(decoder.errors.truncated ? "file is truncated" : decoder.errors.message);
    }
    if (decoder.errors.truncated) {
        fail("file is truncated");
    }
    return out;
}

}  // namespace glyphor
