/*
 * Builds a complete bitmap file in memory and passes it to the file replacer in one piece. The
 * image size is worked out first; a zero there comes back as an empty vector, which the writing
 * function turns into false and a reason before the path is touched.
 */
#include "image/bitmap_file_writer.h"

#include "image/device_independent_bitmap.h"
#include "image/file_replacer.h"

namespace glyphor {

std::vector<std::uint8_t> encodeBitmapFile(const Raster& output, bool monochrome,
                                           RasterPixel light) {
    const int bitsPerPixel = monochrome ? 1 : kColourBitsPerPixel;
    const std::uint64_t imageSize = dibImageSize(output, bitsPerPixel);
    if (imageSize == 0) {
        return {};
    }
    // The zero fill is needed: the reserved bytes 6 to 9, the black table entry and the row
    // padding are not written later, and monochrome pixels are only ORed in.
    std::vector<std::uint8_t> file(kBitmapPixelOffset + imageSize, 0);
    std::uint8_t* p = file.data();
    p[0] = 'B';
    p[1] = 'M';
    putLittleEndian32(p + 2, static_cast<std::uint32_t>(file.size()));
    putLittleEndian32(p + 10, kBitmapPixelOffset);
    writeDibHeader(p + 14, output, bitsPerPixel, static_cast<std::uint32_t>(imageSize));
    if (monochrome) {
        // Entry 0 black, entry 1 white, each blue, green, red, 0.
        p[58] = p[59] = p[60] = 0xFF;
    }
    writeDibPixels(p + kBitmapPixelOffset, output, bitsPerPixel, light);
    return file;
}

bool writeBitmapFile(const std::string& path, const Raster& output, bool monochrome,
                     RasterPixel light, std::string* reason) {
    const std::vector<std::uint8_t> file = encodeBitmapFile(output, monochrome, light);
    if (file.empty()) {
        if (reason != nullptr) {
            *reason = kUnencodableImage;
        }
        return false;
    }
    return replaceFileContents(path, file.data(), file.size(), reason);
}

}  // namespace glyphor
