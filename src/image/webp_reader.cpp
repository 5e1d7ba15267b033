/*
 * Decodes a still WebP picture from memory into a Raster. The header is examined first, so that
 * animations and unsuitable sizes are dealt with before any pixel buffer exists. libwebp then
 * decodes into a buffer owned by readWebp, and each pixel is blended onto white. Failures found
 * along the way leave through fail as a PictureError.
 */
#include "image/webp_reader.h"

#include <webp/decode.h>

#include <string>
#include <vector>

#include "image/picture_error.h"
#include "image/picture_limits.h"

namespace glyphor {
namespace {

[[noreturn]] void fail(const std::string& message) {
    throw PictureError("WebP file: " + message);
}

// Status codes without a case of their own, such as a bitstream error, are reported as damaged
// data.
const char* messageOf(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            return "not enough memory";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "uses a feature that is not read";
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "file is truncated";
        default:
            return "data is damaged";
    }
}

}  // namespace

Raster readWebp(const std::uint8_t* data, std::size_t size) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        fail("cannot set up the WebP decoder");
    }
    // This refers to config.input, so it shows valid values only after WebPGetFeatures has filled
    // that in.
    const WebPBitstreamFeatures& features = config.input;
    VP8StatusCode status = WebPGetFeatures(data, size, &config.input);
    if (status != VP8_STATUS_OK) {
        fail(messageOf(status));
    }
    if (features.has_animation) {
        fail("animated pictures are not read");
    }
    checkPictureSize(features.width, features.height, "WebP");
    const std::size_t stride = static_cast<std::size_t>(features.width) * 4;
    std::vector<std::uint8_t> rgba(stride * features.height);
    // MODE_RGBA gives colours not multiplied by alpha, which is what makePixelOverWhite expects,
    // as it does that multiplication itself.
    config.output.colorspace = MODE_RGBA;
    // The decoder writes straight into the vector, which must not be resized until decoding is
    // over. A width of 100 gives a stride of 400 bytes.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = rgba.data();
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = rgba.size();
    status = WebPDecode(data, size, &config);
    // Called before the status is checked, so the failure path passes through it too. External
    // memory is left alone, so the pixels in the vector remain usable.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        fail(messageOf(status));
    }
    Raster out(features.width, features.height);
    for (int y = 0; y < features.height; ++y) {
        const std::uint8_t* src = rgba.data() + stride * y;
        RasterPixel* dst = out.row(y);
        for (int x = 0; x < features.width; ++x, src += 4) {
            dst[x] = makePixelOverWhite(src[0], src[1], src[2], src[3]);
        }
    }
    return out;
}

}  // namespace glyphor
