#include "image/jpeg_reader.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

// jerror.h after jpeglib.h: which messages it declares depends on jconfig.h.
#include <jpeglib.h>

#include <jerror.h>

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
// A file of a few hundred bytes can claim a picture whose coefficients alone fill half a
// gigabyte; that and the picture itself are counted before anything is allocated.
constexpr std::uint64_t kMaxDecodingBytes = 512u << 20;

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

// libjpeg goes on after damaged data, filling in what it could not read, and only warns: the
// picture it gives then is not the one stored, and the search would report that far less
// clearly. Warnings about parts that do not change the pixels are let through.
bool damagesPixels(int code) {
    switch (code) {
        case JWRN_ARITH_BAD_CODE:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            return true;
        default:
            return false;
    }
}

void onMessage(j_common_ptr cinfo, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (level < 0 && damagesPixels(cinfo->err->msg_code)) {
        errors->truncated = cinfo->err->msg_code == JWRN_JPEG_EOF;
        (*cinfo->err->format_message)(cinfo, errors->message);
        std::longjmp(errors->jump, 1);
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
    d->cinfo.mem->max_memory_to_use = static_cast<long>(kMaxDecodingBytes);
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

// What decoding takes beyond small tables: the picture, one line of samples and, when the
// file has more than one scan, every coefficient of every component until the last scan.
std::uint64_t decodingBytes(const jpeg_decompress_struct& cinfo) {
    const std::uint64_t width = cinfo.output_width, height = cinfo.output_height;
    std::uint64_t bytes =
        width * height * sizeof(RasterPixel) + width * std::uint64_t(cinfo.output_components);
    if (cinfo.progressive_mode || cinfo.buffered_image ||
        cinfo.comps_in_scan < cinfo.num_components) {
        for (int i = 0; i < cinfo.num_components; ++i) {
            const jpeg_component_info& c = cinfo.comp_info[i];
            const auto roundUp = [](std::uint64_t n, std::uint64_t m) {
                return (n + m - 1) / m * m;
            };
            bytes += roundUp(c.width_in_blocks, c.h_samp_factor) *
                     roundUp(c.height_in_blocks, c.v_samp_factor) * sizeof(JBLOCK);
        }
    }
    return bytes;
}

std::uint8_t times(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// A progressive file is read whole here, into the coefficients; damage found on the way
// stops it before the picture is allocated.
bool startDecoding(JpegDecoder* d) {
    if (setjmp(d->errors.jump)) {
        return false;
    }
    jpeg_start_decompress(&d->cinfo);
    return true;
}

bool readRows(JpegDecoder* d, std::uint8_t* line, Raster* out) {
    if (setjmp(d->errors.jump)) {
        return false;
    }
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
    const std::uint64_t needed = decodingBytes(decoder.cinfo);
    if (needed > kMaxDecodingBytes) {
        throw PictureError("JPEG picture of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels needs " +
                           std::to_string(needed >> 20) + " MiB to decode, more than " +
                           std::to_string(kMaxDecodingBytes >> 20) + " MiB");
    }
    if (!startDecoding(&decoder)) {
        fail(decoder.errors.truncated ? "file is truncated" : decoder.errors.message);
    }
    Raster out(static_cast<int>(width), static_cast<int>(height));
    std::vector<std::uint8_t> line(std::size_t(width) * components);
    if (!readRows(&decoder, line.data(), &out)) {
        fail(decoder.errors.truncated ? "file is truncated" : decoder.errors.message);
    }
    return out;
}

}  // namespace glyphor
