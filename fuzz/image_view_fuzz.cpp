// Views of pixels in memory through the public reading call and the calls that copy, split
// and write them: any size, format, row padding and part. Input: width - 1, height - 1, format (6
// and up an unknown one), padding after each row, then the part's left, top, width and height (0:
// the whole picture), one byte each; then the pixel bytes, padding included; missing bytes are
// white.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "glyphor/error.h"
#include "glyphor/image.h"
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
    try {
        glyphor::ImageView view(pixels.data(), width, height, format, stride);
        const glyphor::Image copy(view);
        const std::size_t w = copy.width(), h = copy.height();
        if (copy.width() != view.width() || copy.height() != view.height() ||
            glyphor::binarise(view).width() != copy.width() ||
            glyphor::encodeImage(copy.view(), glyphor::FileType::Bmp).size() != 62 + w * h * 4 ||
            glyphor::encodeImage(view, glyphor::FileType::MonoBmp).size() !=
                62 + h * ((w + 31) / 32 * 4) ||
            glyphor::encodeDib(view).size() != 40 + w * h * 4 ||
            glyphor::encodeImage(view, glyphor::FileType::Png).empty()) {
            std::abort();
        }
    } catch (const glyphor::Error&) {
    }
    return 0;
}
