/*
 * Encodes an image as PNG in memory before anything touches the disk, so a failed encoding never
 * reaches the target file. encodePngFile flattens the pixels to one or three samples each and runs
 * libpng's writer twice; an empty result is its sign of failure, which writePngFile turns into
 * false and a reason.
 */
#include "image/png_file_writer.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "image/file_replacer.h"

namespace glyphor {
namespace {

bool isGrey(RasterPixel p) {
    return pixelRed(p) == pixelGreen(p) && pixelGreen(p) == pixelBlue(p);
}

}  // namespace

std::vector<std::uint8_t> encodePngFile(const Raster& image) {
    if (image.empty()) {
        return {};
    }
    const bool grey = std::all_of(image.pixels().begin(), image.pixels().end(), isGrey);
    const std::size_t channels = grey ? 1 : 3;
    std::vector<std::uint8_t> samples;
    samples.reserve(image.pixels().size() * channels);
    for (RasterPixel p : image.pixels()) {
        if (grey) {
            samples.push_back(pixelGreen(p));
        } else {
            samples.insert(samples.end(), {pixelRed(p), pixelGreen(p), pixelBlue(p)});
        }
    }

    png_image png;
    // libpng's simplified interface expects the fields it is not given to be zero.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    // Rows are packed: 10 RGB pixels give a stride of 30.
    const png_int_32 stride = static_cast<png_int_32>(image.width() * channels);

    // First pass measures, second writes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, samples.data(), stride, nullptr)) {
        png_image_free(&png);
        return {};
    }
    std::vector<std::uint8_t> file(size);
    // size goes in as the room in file and comes out as the bytes written, to which file is then
    // cut.
    if (!png_image_write_to_memory(&png, file.data(), &size, 0, samples.data(), stride, nullptr)) {
        png_image_free(&png);
        return {};
    }
    file.resize(size);
    return file;
}

bool writePngFile(const std::string& path, const Raster& image, std::string* reason) {
    const std::vector<std::uint8_t> file = encodePngFile(image);
    if (file.empty()) {
        if (reason != nullptr) {
            *reason = kUnencodableImage;
        }
        return false;
    }
    return replaceFileContents(path, file.data(), file.size(), reason);
}

}  // namespace glyphor
