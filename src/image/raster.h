#pragma once

#include <cstdint>
#include <vector>

namespace glyphor {

// Colours as the dialog keeps them: 0x00BBGGRR.
using ColorRef = std::uint32_t;

// A pixel as a Raster stores it: the bytes blue, green, red, 0 in memory, that is
// 0x00RRGGBB read as a little-endian 32-bit value.
using RasterPixel = std::uint32_t;

inline constexpr RasterPixel pixelFromColorRef(ColorRef c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline constexpr ColorRef colorRefFromPixel(RasterPixel p) {
    return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}
inline constexpr std::uint8_t pixelRed(RasterPixel p) {
    return (p >> 16) & 0xFF;
}
inline constexpr std::uint8_t pixelGreen(RasterPixel p) {
    return (p >> 8) & 0xFF;
}
inline constexpr std::uint8_t pixelBlue(RasterPixel p) {
    return p & 0xFF;
}
inline constexpr RasterPixel makePixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (RasterPixel(r) << 16) | (RasterPixel(g) << 8) | b;
}
// A pixel with alpha a (255 opaque) as it shows on white: a symbol on a transparent ground
// reads as one on paper.
inline constexpr RasterPixel makePixelOverWhite(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                                std::uint8_t a) {
    const unsigned white = 255 * (255u - a) + 127;
    const auto over = [&](unsigned c) { return static_cast<std::uint8_t>((c * a + white) / 255); };
    return makePixel(over(r), over(g), over(b));
}

// A 32-bit bitmap, rows top first. Stands in for the display bitmap and its memory context.
class Raster {
  public:
    Raster() = default;
    Raster(int width, int height, RasterPixel fill = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // Out-of-range reads give 0 and writes are dropped, as a device context clips.
    RasterPixel pixel(int x, int y) const;
    void setPixel(int x, int y, RasterPixel p);

    RasterPixel* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const RasterPixel* row(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * width_;
    }
    const std::vector<RasterPixel>& pixels() const { return pixels_; }

    void fill(RasterPixel p);
    void fillRect(int x, int y, int w, int h, RasterPixel p);

    // Copies the w x h rectangle of src at (sx, sy) to (dx, dy), clipped to both.
    void copyFrom(const Raster& src, int dx, int dy, int w, int h, int sx, int sy);

    // Stretches src's rectangle (sx, sy, sw, sh) onto this one's (dx, dy, dw, dh) by nearest
    // neighbour: growing by a whole factor k makes every source pixel a k x k block.
    void stretchFrom(const Raster& src, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                     int sh);

    bool operator==(const Raster& other) const = default;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<RasterPixel> pixels_;
};

}  // namespace glyphor
