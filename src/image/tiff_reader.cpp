/*
 * Decodes the first page of an in-memory TIFF through libtiff, which reaches the bytes by way of
 * the callbacks here. They share one TiffSource, which holds the read position and also records
 * short reads and the first error message. readTiff checks that record after decoding, since a
 * decode reported as successful may still have met trouble, and fail turns it into a PictureError.
 * Pixels become a Raster only once these checks have passed.
 */
#include "image/tiff_reader.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/picture_error.h"
#include "image/picture_limits.h"

namespace glyphor {
namespace {

// Strips and tiles larger than this are refused: no real picture within the size limits
// needs one, and a forged header could otherwise ask for gigabytes.
constexpr tmsize_t kMaxTiffAllocation = 256 * 1024 * 1024;

// Passed to libtiff both as the client handle and as the error handler's user data. It does not
// own the bytes, so they must outlive the TIFF handle.
struct TiffSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    bool shortRead;
    std::string message;
};

tmsize_t onRead(thandle_t handle, void* out, tmsize_t length) {
    auto* source = static_cast<TiffSource*>(handle);
    // The position may be one past the size after a seek, so it is compared before the unsigned
    // subtraction, which would otherwise wrap round.
    const std::size_t left = source->pos < source->size ? source->size - source->pos : 0;
    std::size_t n = static_cast<std::size_t>(length);
    if (n > left) {
        n = left;
        // Stays set once raised, so a short read counts even if libtiff carries on after it.
        source->shortRead = true;
    }
    std::memcpy(out, source->data + source->pos, n);
    source->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t onWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t onSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    const toff_t base = whence == SEEK_CUR ? source->pos : whence == SEEK_END ? source->size : 0;
    const toff_t target = base + offset;
    // Positions past the end are kept as they are, so that a read there is seen as short.
    source->pos = target > source->size ? source->size + 1 : static_cast<std::size_t>(target);
    return target;
}

int onClose(thandle_t) {
    return 0;
}

toff_t onSize(thandle_t handle) {
    return static_cast<TiffSource*>(handle)->size;
}

int onMap(thandle_t, void**, toff_t*) {
    // Zero tells libtiff that mapping is not available.
    return 0;
}

void onUnmap(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* source = static_cast<TiffSource*>(user);
    // Only the first message is kept, as later ones are often just consequences of it. The text is
    // cut to fit the buffer.
    if (source->message.empty()) {
        char buffer[256];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        source->message = buffer;
    }
    // A nonzero result marks the message as handled, so libtiff does not pass it on to its global
    // handler, which would print it.
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

[[noreturn]] void fail(const TiffSource& source, const char* fallback) {
    // Truncation takes precedence over libtiff's message, which may describe only a symptom of the
    // missing bytes.
    if (source.shortRead) {
        throw PictureError("TIFF file: file is truncated");
    }
    throw PictureError(std::string("TIFF file: ") +
                       (source.message.empty() ? fallback : source.message.c_str()));
}

}  // namespace

Raster readTiff(const std::uint8_t* data, std::size_t size) {
    // Declared before the TIFF handle and so destroyed after it: TIFFClose can still use the
    // callbacks and their source.
    TiffSource source{data, size, 0, false, {}};
    std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                             TIFFOpenOptionsFree);
    if (!options) {
        throw std::bad_alloc();
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, &source);
    // "m": no memory mapping, the bytes are read through onRead only.
    std::unique_ptr<TIFF, decltype(&TIFFClose)> tiff(
        TIFFClientOpenExt("picture", "rm", &source, onRead, onWrite, onSeek, onClose, onSize, onMap,
                          onUnmap, options.get()),
        TIFFClose);
    if (!tiff) {
        fail(source, "cannot be read");
    }
    // Both stay 0 if the file lacks the tag. The size check comes before the pixel buffer is
    // allocated from these values.
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    checkPictureSize(width, height, "TIFF");
    char why[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), why)) {
        throw PictureError(std::string("TIFF file: ") + why);
    }
    std::vector<std::uint32_t> rgba(static_cast<std::size_t>(width) * height);
    // The top-left orientation delivers the top row first, matching Raster's row order. The final
    // argument 1 makes libtiff stop at the first error.
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, rgba.data(), ORIENTATION_TOPLEFT,
                                   1) ||
        source.shortRead || !source.message.empty()) {
        fail(source, "data is damaged");
    }
    Raster out(static_cast<int>(width), static_cast<int>(height));
    const std::uint32_t* src = rgba.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        RasterPixel* dst = out.row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x, ++src) {
            dst[x] =
                makePixelOverWhite(TIFFGetR(*src), TIFFGetG(*src), TIFFGetB(*src), TIFFGetA(*src));
        }
    }
    return out;
}

}  // namespace glyphor
