#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glyphor/export.h"
#include "glyphor/reading.h"

namespace glyphor {

// The order of a pixel's bytes in memory, one byte per channel. Cameras and OpenCV give Bgr
// and Bgra; transparent parts of Rgba and Bgra count as white, as in a PNG file.
enum class PixelFormat { Grey, Rgb, Bgr, Rgba, Bgra };

// Bytes per pixel of the format: 1, 3 or 4.
GLYPHOR_API int bytesPerPixel(PixelFormat format);

// Pixels the caller owns, seen in place (a plain value: its layout stays as it is): the first byte
// of the top row, the size in pixels, the bytes from one row's start to the next's (a row and any
// padding after it; 0 for rows without padding) and the pixel format. A view copies nothing and
// keeps nothing alive: the pixels must stay while a call reads them. Checked when read, not when
// made.
class ImageView {
  public:
    ImageView() = default;
    ImageView(const std::uint8_t* pixels, int width, int height, PixelFormat format,
              std::ptrdiff_t rowStride = 0)
        : pixels_(pixels),
          width_(width),
          height_(height),
          rowStride_(rowStride != 0 ? rowStride
                                    : static_cast<std::ptrdiff_t>(width) * bytesPerPixel(format)),
          format_(format) {}

    const std::uint8_t* pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }
    std::ptrdiff_t rowStride() const { return rowStride_; }
    PixelFormat format() const { return format_; }

    // The rectangle of width x height pixels whose top-left pixel is (left, top), in place.
    // Throws Error(Usage) when it is empty or not wholly inside this view.
    GLYPHOR_API ImageView cropped(int left, int top, int width, int height) const;

  private:
    const std::uint8_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::ptrdiff_t rowStride_ = 0;
    PixelFormat format_ = PixelFormat::Grey;
};

// Reads the symbols in the view as readSymbols reads a file; grey pixels are read where they
// lie, colours become grey levels once. Throws Error(Usage) for no pixels, a format out of
// range or a row stride shorter than a row, Error(Picture) for a picture larger than a file
// may hold, and otherwise as readSymbols does.
GLYPHOR_API Readings readSymbols(const ImageView& image, const ReadOptions& options = {});

// locateSymbol on the view's pixels; throws as readSymbols on a view does.
GLYPHOR_API LocatedSymbol locateSymbol(const ImageView& image, const ReadOptions& options = {});

}  // namespace glyphor
