#include "locate/perspective_transform.h"

#include <cmath>
#include <utility>

namespace glyphor {

bool PerspectiveTransform::fit(const std::array<PicturePoint, 4>& from,
                               const std::array<PicturePoint, 4>& to) {
    // Eight equations in the eight unknowns, solved with partial pivoting.
    double a[8][9];
    for (int k = 0; k < 4; ++k) {
        const double u = from[k].x;
        const double v = from[k].y;
        const double x = to[k].x;
        const double y = to[k].y;
        const double rowX[9] = {u, v, 1, 0, 0, 0, -u * x, -v * x, x};
        const double rowY[9] = {0, 0, 0, u, v, 1, -u * y, -v * y, y};
        for (int c = 0; c < 9; ++c) {
            a[2 * k][c] = rowX[c];
            a[2 * k + 1][c] = rowY[c];
        }
    }
    for (int col = 0; col < 8; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 8; ++r) {
            if (std::abs(a[r][col]) > std::abs(a[pivot][col])) {
                pivot = r;
            }
        }
        if (std::abs(a[pivot][col]) < 1e-12) {
            return false;
        }
        if (pivot != col) {
            std::swap(a[pivot], a[col]);
        }
        for (int r = 0; r < 8; ++r) {
            if (r == col) {
                continue;
            }
            const double f = a[r][col] / a[col][col];
            for (int c = col; c < 9; ++c) {
                a[r][c] -= f * a[col][c];
            }
        }
    }
    for (int k = 0; k < 8; ++k) {
        h_[k] = a[k][8] / a[k][k];
        if (!std::isfinite(h_[k])) {
            return false;
        }
    }
    return true;
}

bool PerspectiveTransform::fitAffine(const std::array<PicturePoint, 3>& from,
                                     const std::array<PicturePoint, 3>& to) {
    auto fourth = [](const std::array<PicturePoint, 3>& p) {
        return PicturePoint{p[1].x + p[2].x - p[0].x, p[1].y + p[2].y - p[0].y};
    };
    return fit({from[0], from[1], from[2], fourth(from)}, {to[0], to[1], to[2], fourth(to)});
}

}  // namespace glyphor
