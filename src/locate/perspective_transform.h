#pragma once

#include <array>
#include <vector>

#include "locate/located_symbol.h"

namespace glyphor {

// A projective map of the plane: from module coordinates of the symbol to pixels.
class PerspectiveTransform {
  public:
    // The map taking each from[k] to to[k]; false when no such map exists (three points on a
    // line).
    bool fit(const std::array<PicturePoint, 4>& from, const std::array<PicturePoint, 4>& to);
    // The map nearest taking each from[k] to to[k] (at least four pairs), by least squares;
    // false when the points do not fix one.
    bool fitLeastSquares(const std::vector<PicturePoint>& from,
                         const std::vector<PicturePoint>& to);
    // The affine map taking three points, the fourth following as a parallelogram.
    bool fitAffine(const std::array<PicturePoint, 3>& from, const std::array<PicturePoint, 3>& to);

    PicturePoint map(double u, double v) const {
        const double d = h_[6] * u + h_[7] * v + 1;
        return {(h_[0] * u + h_[1] * v + h_[2]) / d, (h_[3] * u + h_[4] * v + h_[5]) / d};
    }

  private:
    std::array<double, 8> h_{1, 0, 0, 0, 1, 0, 0, 0};
};

}  // namespace glyphor
