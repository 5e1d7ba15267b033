#pragma once

#include <array>

namespace glyphor {

// A position in the picture in pixel units: (0, 0) is the top-left corner of the top-left
// pixel, so the centre of pixel (x, y) is (x + 0.5, y + 0.5).
struct PicturePoint {
    double x = 0;
    double y = 0;
};

// Inside the quadrilateral (or on its edge), corners in order around it.
inline bool insideQuadrilateral(const std::array<PicturePoint, 4>& q, PicturePoint p) {
    int sign = 0;
    for (int k = 0; k < 4; ++k) {
        const PicturePoint& a = q[k];
        const PicturePoint& b = q[(k + 1) % 4];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s != 0) {
            if (sign != 0 && s != sign) {
                return false;
            }
            sign = s;
        }
    }
    return true;
}

// The mean of the four corners.
inline PicturePoint centreOf(const std::array<PicturePoint, 4>& corners) {
    PicturePoint c;
    for (const PicturePoint& p : corners) {
        c.x += p.x / 4;
        c.y += p.y / 4;
    }
    return c;
}

}  // namespace glyphor
