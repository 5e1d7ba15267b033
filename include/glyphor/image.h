#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "glyphor/drawing.h"
#include "glyphor/export.h"
#include "glyphor/image_view.h"
#include "glyphor/picture_limits.h"
#include "glyphor/symbol.h"

namespace glyphor {

// A picture the library owns: width x height pixels in PixelFormat::Rgba, rows top first
// without padding. Pictures the library reads or draws are opaque (alpha 255); where a
// caller leaves transparent pixels, they count as white, as in a view.
class GLYPHOR_API Image {
  public:
    // No pixels.
    Image();
    // Every pixel `rgb` (0xRRGGBB), opaque. Throws Error(Usage) for a negative side and
    // Error(Picture) beyond kMaxPictureSide or kMaxPicturePixels; a zero side gives no pixels.
    Image(int width, int height, std::uint32_t rgb = 0xFFFFFF);
    // A copy of the view's pixels, opaque: grey spread to the three channels, transparent
    // parts laid on white as the reader sees them. Throws as readSymbols on a view does.
    explicit Image(const ImageView& view);
    Image(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(const Image& other);
    Image& operator=(Image&& other) noexcept;
    ~Image();

    int width() const;
    int height() const;
    bool empty() const;
    // The bytes red, green, blue and alpha of each pixel; null when empty.
    std::uint8_t* pixels();
    const std::uint8_t* pixels() const;
    // Bytes from one row's start to the next's: 4 x width.
    std::ptrdiff_t rowStride() const;
    // The pixels in place, for reading and writing calls; valid while the image is unchanged.
    ImageView view() const;
    // 0xRRGGBB of the pixel, alpha left out; 0 outside the image.
    std::uint32_t rgb(int x, int y) const;

    // Same size and the same bytes.
    bool operator==(const Image& other) const;

  private:
    struct Pixels;
    std::unique_ptr<Pixels> pixels_;
};

// Reads a BMP, PNG, JPEG, GIF (first frame), WebP, TIFF (first page) or PNM picture, told
// apart by its content, not its name; transparent parts on white. Throws Error(Picture)
// saying what is wrong (a file that cannot be opened, is cut short, of no kind read or
// beyond the picture limits), Error(Usage) for a path with a NUL character.
GLYPHOR_API Image readImage(const std::string& path);
// The same from the bytes of such a file held in memory.
GLYPHOR_API Image readImageFromBytes(const void* data, std::size_t size);

// The symbol as renderFile draws its BMP and PNG files: moduleSize pixels a module, the
// quiet zone around it, in the drawing's colours. Throws as renderFile does.
GLYPHOR_API Image drawSymbol(const Symbol& symbol, const DrawOptions& options = {});

// The picture split into light and dark as the reader splits it (a threshold that follows
// the local brightness): white and black pixels. Throws as readSymbols on a view does.
GLYPHOR_API Image binarise(const ImageView& image);

// The bytes of a file of the picture: FileType::Bmp (32-bit colour), MonoBmp (white pixels
// light, all others dark) or Png (grey when every pixel is grey, RGB otherwise). Throws
// Error(Usage) for another file type or a view as readSymbols refuses it, and Error(Write)
// when the picture is too large for the format.
GLYPHOR_API std::vector<std::uint8_t> encodeImage(const ImageView& image, FileType type);

// Writes encodeImage's bytes to the path as writeFile writes a symbol's: an existing file is
// replaced only once the new one is whole. Throws as encodeImage, and Error(Write) when the
// file cannot be written.
GLYPHOR_API void writeImageFile(const std::string& path, const ImageView& image, FileType type);

// The picture as a packed device-independent bitmap, as clipboards hold it (CF_DIB): the
// 40-byte information header, then the rows bottom-up at 32 bits per pixel, the same header
// and pixels as a Bmp file's. Throws as encodeImage does.
GLYPHOR_API std::vector<std::uint8_t> encodeDib(const ImageView& image);

}  // namespace glyphor
