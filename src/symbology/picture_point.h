#pragma once

namespace glyphor {

// A position in the picture in pixel units: (0, 0) is the top-left corner of the top-left
// pixel, so the centre of pixel (x, y) is (x + 0.5, y + 0.5).
struct PicturePoint {
    double x = 0;
    double y = 0;
};

}  // namespace glyphor
