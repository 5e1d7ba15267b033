/*
 * Supplies the size arithmetic and the byte writers for uncompressed bitmaps. A caller asks for
 * the image size first, allocates a zeroed buffer from it, then has the header and the rows
 * written into that buffer at places of its choosing. The writers check no bounds, so the buffer
 * has to match the computed size.
 */
#include "image/device_independent_bitmap.h"

#include <limits>

namespace glyphor {

void putLittleEndian16(std::uint8_t* dst, std::uint16_t value) {
    dst[0] = static_cast<std::uint8_t>(value);
    dst[1] = static_cast<std::uint8_t>(value >> 8);
}

void putLittleEndian32(std::uint8_t* dst, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        dst[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint64_t dibRowBytes(int width, int bitsPerPixel) {
    // Rounds up to whole 4-byte units: 10 pixels at 1 bit take 4 bytes, at 32 bits 40. Widening
    // first avoids int overflow.
    return (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

std::uint64_t dibImageSize(const Raster& image, int bitsPerPixel) {
    if (image.empty()) {
        return 0;
    }
    const std::uint64_t size = dibRowBytes(image.width(), bitsPerPixel) * image.height();
    // Leave room for the largest header and colour table in front of it.
    constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max() - 1024;
    // Zero stands for too large as well as empty; anything else fits the 32-bit size fields.
    return size > kLimit ? 0 : size;
}

void writeDibHeader(std::uint8_t* dst, const Raster& image, int bitsPerPixel,
                    std::uint32_t imageSize) {
    putLittleEndian32(dst + 0, kDibHeaderSize);
    putLittleEndian32(dst + 4, static_cast<std::uint32_t>(image.width()));
    // Positive height: rows are stored bottom-up.
    putLittleEndian32(dst + 8, static_cast<std::uint32_t>(image.height()));
    putLittleEndian16(dst + 12, 1);  // planes
    putLittleEndian16(dst + 14, static_cast<std::uint16_t>(bitsPerPixel));
    putLittleEndian32(dst + 16, 0);  // no compression
    putLittleEndian32(dst + 20, imageSize);
    for (int offset = 24; offset < 40; offset += 4) {
        putLittleEndian32(dst + offset, 0);  // resolutions and colour counts
    }
}

void writeDibPixels(std::uint8_t* dst, const Raster& image, int bitsPerPixel, RasterPixel light) {
    const std::uint64_t rowBytes = dibRowBytes(image.width(), bitsPerPixel);
    for (int y = 0; y < image.height(); ++y) {
        // Raster row 0 goes to the end of the buffer.
        std::uint8_t* out = dst + rowBytes * (image.height() - 1 - y);
        const RasterPixel* in = image.row(y);
        if (bitsPerPixel == 1) {
            for (int x = 0; x < image.width(); ++x) {
                // Only the low 24 bits, the colour, are compared.
                if ((in[x] & 0xFFFFFFu) == (light & 0xFFFFFFu)) {
                    // Bits are only ever set, hence the zeroed buffer; x = 10 sets 0x20 in byte 1.
                    out[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
                }
            }
        } else {
            for (int x = 0; x < image.width(); ++x) {
                out[4 * x + 0] = pixelBlue(in[x]);
                out[4 * x + 1] = pixelGreen(in[x]);
                out[4 * x + 2] = pixelRed(in[x]);
                out[4 * x + 3] = 0;
            }
        }
    }
}

}  // namespace glyphor
