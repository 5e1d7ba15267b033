/*
 * Allocates one block for header and pixels and fills it with the shared bitmap writers, with the
 * pixels directly behind the header; a size of zero yields an empty vector.
 */
#include "image/clipboard_dib.h"

#include "image/device_independent_bitmap.h"

namespace glyphor {

std::vector<std::uint8_t> buildClipboardDib(const Raster& output) {
    const std::uint64_t imageSize = dibImageSize(output, kColourBitsPerPixel);
    if (imageSize == 0) {
        return {};
    }
    std::vector<std::uint8_t> block(kDibHeaderSize + imageSize, 0);
    writeDibHeader(block.data(), output, kColourBitsPerPixel,
                   static_cast<std::uint32_t>(imageSize));
    writeDibPixels(block.data() + kDibHeaderSize, output, kColourBitsPerPixel);
    return block;
}

}  // namespace glyphor
