/*
 * Decodes a PNG in memory through libpng. readHeader makes libpng deliver four bytes a pixel
 * whatever the file holds, readRows fills the raster with them, and readPng then blends each pixel
 * over white. An error while either runs goes to onError, which keeps the text in PngSource and
 * jumps back into that function; it returns false and readPng throws the text.
 */
#include "image/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/picture_error.h"
#include "image/picture_limits.h"

namespace glyphor {
namespace {

// libpng reports errors by longjmp. The functions that set the jump point hold only trivial
// locals; everything with a destructor lives in readPng's frame, above them.

struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    // Never above size: onRead checks before it advances, so size - pos cannot wrap.
    std::size_t pos;
    char message[256];
};

// Must not return to libpng. A message over 255 characters is cut.
void onError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    png_longjmp(png, 1);
}

// Without this handler libpng would print its warnings to stderr.
void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep out, std::size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->pos) {
        png_error(png, "file is truncated");
    }
    std::memcpy(out, source->data + source->pos, length);
    source->pos += length;
}

// Reads the header and asks for 8-bit RGBA rows whatever the file holds.
bool readHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, nullptr, nullptr, nullptr);
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    // A tRNS chunk gives alpha to a picture whose colour type has none; noting it here keeps the
    // filler below from being asked for as well.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        alpha = true;
    }
    if (depth == 16) {
        png_set_scale_16(png);
    }
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_gray_to_rgb(png);
    }
    if (!alpha) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Applies the transformations asked for above, so it comes after them and before the row size
    // is read.
    png_read_update_info(png, info);
    // The rows go straight into the raster, so a longer row would write past its end.
    if (png_get_rowbytes(png, info) != std::size_t(w) * 4) {
        png_error(png, "unexpected row layout");
    }
    *width = w;
    *height = h;
    return true;
}

bool readRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    return true;
}

struct PngHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // libpng accepts a null png here, so this also runs after a failed png_create_read_struct.
    ~PngHandles() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

[[noreturn]] void fail(const char* message) {
    throw PictureError(std::string("PNG file: ") + message);
}

}  // namespace

Raster readPng(const std::uint8_t* data, std::size_t size) {
    // The size is checked here too so that a picture too large is refused in our words, not
    // libpng's "Invalid IHDR data".
    if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        auto big32 = [&](std::size_t at) {
            return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 |
                   std::uint32_t(data[at + 2]) << 8 | data[at + 3];
        };
        checkPictureSize(big32(16), big32(20), "PNG");
    }
    // Declared before handles, so it outlives the decoder that points to it.
    PngSource source{data, size, 0, {}};
    PngHandles handles;
    handles.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
    if (!handles.png) {
        fail("cannot set up the PNG decoder");
    }
    handles.info = png_create_info_struct(handles.png);
    if (!handles.info) {
        fail("cannot set up the PNG decoder");
    }
    png_set_read_fn(handles.png, &source, onRead);
    png_set_user_limits(handles.png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_cache_max(handles.png, 1000);
    png_set_chunk_malloc_max(handles.png, 8u * 1024 * 1024);

    png_uint_32 width = 0, height = 0;
    if (!readHeader(handles.png, handles.info, &width, &height)) {
        fail(source.message);
    }
    // Repeated on libpng's own numbers, since the early check is skipped when IHDR is not at
    // offset 12.
    checkPictureSize(width, height, "PNG");
    Raster out(static_cast<int>(width), static_cast<int>(height));
    // libpng writes R, G, B, A bytes straight into the raster's rows; they are then turned
    // into pixels in place.
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = reinterpret_cast<png_bytep>(out.row(static_cast<int>(y)));
    }
    if (!readRows(handles.png, rows.data())) {
        fail(source.message);
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        const std::uint8_t* src = rows[y];
        RasterPixel* dst = out.row(static_cast<int>(y));
        for (png_uint_32 x = 0; x < width; ++x, src += 4) {
            // src and dst share memory: the four bytes of pixel x are read before dst[x] covers
            // them.
            dst[x] = makePixelOverWhite(src[0], src[1], src[2], src[3]);
        }
    }
    return out;
}

}  // namespace glyphor
