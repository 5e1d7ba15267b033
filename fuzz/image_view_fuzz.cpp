// Views of pixels in memory through the public reading call: any size, format, row padding
// and part. Input: width - 1, height - 1, format (6 and up an unknown one), padding after
// each row, then the part's left, top, width and height (0: the whole picture), one byte
// each; then the pixel bytes, padding included; missing bytes are white.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "glyphor/error.h"
#include "glyphor/image_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHeader = 8;
    if (size < kHeader) {
        return 0;
    }
    const int width = data[0] + 1;
    const int height = data[1] + 1;
    const auto format = static_cast<glyphor::PixelFormat>(data[2] % 7);
    const int stride = width * glyphor::bytesPerPixel(format) + data[3];
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height, 255);
    for (std::size_t i = kHeader; i < size && i - kHeader < pixels.size(); ++i) {
        pixels[i - kHeader] = data[i];
    }
    try {
        glyphor::ImageView view(pixels.data(), width, height, format, stride);
        if (data[6] != 0 && data[7] != 0) {
            view = view.cropped(data[4], data[5], data[6], data[7]);
        }
        glyphor::readSymbols(view);
    } catch (const glyphor::Error&) {
    }
    return 0;
}
