/*
 * Keeps a picture as one contiguous vector of pixels, row after row, and fills, copies and
 * stretches rectangles of it. Single-pixel access checks its coordinates, while the bulk methods
 * go through row(), which checks nothing, so they clip or skip coordinates first. The constructor
 * makes width, height and vector length agree, and the other methods here change only pixel
 * values.
 */
#include "image/raster.h"

#include <algorithm>

namespace glyphor {

// Negative sizes count as zero, and one zero side makes both zero, so Raster(5, 0) compares equal
// to a default-constructed raster.
Raster::Raster(int width, int height, RasterPixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, fill) {
    if (width_ == 0 || height_ == 0) {
        width_ = height_ = 0;
        pixels_.clear();
    }
}

RasterPixel Raster::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return row(y)[x];
}

void Raster::setPixel(int x, int y, RasterPixel p) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    row(y)[x] = p;
}

void Raster::fill(RasterPixel p) {
    std::fill(pixels_.begin(), pixels_.end(), p);
}

void Raster::fillRect(int x, int y, int w, int h, RasterPixel p) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sum is taken in 64 bits so that a large x + w cannot overflow before it is cut to the
    // width.
    const int x1 = std::min<long long>(static_cast<long long>(x) + w, width_);
    const int y1 = std::min<long long>(static_cast<long long>(y) + h, height_);
    for (int yy = y0; yy < y1; ++yy) {
        // With a negative w, x1 can lie left of x0; taking the larger one gives std::fill an empty
        // range.
        std::fill(row(yy) + x0, row(yy) + std::max(x0, x1), p);
    }
}

void Raster::copyFrom(const Raster& src, int dx, int dy, int w, int h, int sx, int sy) {
    // Clip the rectangle against both rasters before touching a pixel.
    if (sx < 0) {
        // Both origins move together so that pixels keep their pairing: sx = -2, dx = 0, w = 5
        // becomes sx = 0, dx = 2, w = 3.
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    if (dx < 0) {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    w = std::min({w, src.width_ - sx, width_ - dx});
    h = std::min({h, src.height_ - sy, height_ - dy});
    if (w <= 0 || h <= 0) {
        return;
    }
    for (int y = 0; y < h; ++y) {
        std::copy_n(src.row(sy + y) + sx, w, row(dy + y) + dx);
    }
}

void Raster::stretchFrom(const Raster& src, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                         int sh) {
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) {
        return;
    }
    for (int y = 0; y < dh; ++y) {
        const int ty = dy + y;
        if (ty < 0 || ty >= height_) {
            continue;
        }
        const int fy = sy + static_cast<int>(static_cast<long long>(y) * sh / dh);
        for (int x = 0; x < dw; ++x) {
            const int tx = dx + x;
            if (tx < 0 || tx >= width_) {
                continue;
            }
            // Stretching 2 columns to 6 takes source column 0 for x = 0..2 and column 1 for x =
            // 3..5.
            const int fx = sx + static_cast<int>(static_cast<long long>(x) * sw / dw);
            row(ty)[tx] = src.pixel(fx, fy);
        }
    }
}

}  // namespace glyphor
