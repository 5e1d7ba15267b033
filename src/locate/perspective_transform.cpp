/*
 * Solves for the eight coefficients of a projective map, the ninth being fixed at 1, from pairs of
 * points. Each pair gives two linear equations, one for x and one for y. Four pairs fill the
 * system exactly, while more are summed into normal equations of the same size, and both are
 * reduced by Gauss-Jordan elimination. The affine case adds a fourth pair and goes through the
 * exact solution. Success leaves the coefficients in h_, which the mapping methods read.
 */
#include "locate/perspective_transform.h"

#include <algorithm>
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
        // From x = (h0 u + h1 v + h2) / (h6 u + h7 v + 1), multiplied out by the divisor. A pair
        // from (0, 0) thus gives h2 = x and h5 = y directly.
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
        // Clearing the column above the pivot as well as below leaves a diagonal, so no back
        // substitution follows.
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

bool PerspectiveTransform::fitLeastSquares(const std::vector<PicturePoint>& from,
                                           const std::vector<PicturePoint>& to) {
    const std::size_t n = from.size();
    if (n < 4 || to.size() != n) {
        return false;
    }
    // The pixels centred and scaled to about one, so that the normal equations stay well
    // conditioned; undone on the result.
    double mx = 0;
    double my = 0;
    for (const PicturePoint& p : to) {
        mx += p.x / static_cast<double>(n);
        my += p.y / static_cast<double>(n);
    }
    // The largest offset from the mean on either axis; zero means that all targets coincide, which
    // fixes no map.
    double scale = 0;
    for (const PicturePoint& p : to) {
        scale = std::max(scale, std::max(std::abs(p.x - mx), std::abs(p.y - my)));
    }
    if (scale <= 0) {
        return false;
    }
    double a[8][9] = {};
    for (std::size_t k = 0; k < n; ++k) {
        const double u = from[k].x;
        const double v = from[k].y;
        const double x = (to[k].x - mx) / scale;
        const double y = (to[k].y - my) / scale;
        const double rows[2][9] = {{u, v, 1, 0, 0, 0, -u * x, -v * x, x},
                                   {0, 0, 0, u, v, 1, -u * y, -v * y, y}};
        for (const auto& row : rows) {
            for (int r = 0; r < 8; ++r) {
                for (int c = 0; c < 9; ++c) {
                    // Summing products of rows keeps the system at eight by nine for any number of
                    // pairs. What is minimised is the error multiplied by the divisor, not the
                    // pixel distance itself.
                    a[r][c] += row[r] * row[c];
                }
            }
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
            if (r != col) {
                const double f = a[r][col] / a[col][col];
                for (int c = col; c < 9; ++c) {
                    a[r][c] -= f * a[col][c];
                }
            }
        }
    }
    // Solved apart from h_, so a false return leaves the earlier map as it was.
    std::array<double, 8> h{};
    for (int k = 0; k < 8; ++k) {
        h[k] = a[k][8] / a[k][k];
        if (!std::isfinite(h[k])) {
            return false;
        }
    }
    // x = scale * x' + mx over the shared divisor, so mx also multiplies h6, h7 and 1. With scale
    // 10, mx 100, h[0] 0.5 and h[6] 0.01, the first coefficient is 5 + 1 = 6.
    h_ = {scale * h[0] + mx * h[6],
          scale * h[1] + mx * h[7],
          scale * h[2] + mx,
          scale * h[3] + my * h[6],
          scale * h[4] + my * h[7],
          scale * h[5] + my,
          h[6],
          h[7]};
    return true;
}

bool PerspectiveTransform::fitAffine(const std::array<PicturePoint, 3>& from,
                                     const std::array<PicturePoint, 3>& to) {
    // The corner opposite p[0]: (0, 0), (1, 0), (0, 1) give (1, 1). Parallelograms on both sides
    // make h6 and h7 zero, up to rounding.
    auto fourth = [](const std::array<PicturePoint, 3>& p) {
        return PicturePoint{p[1].x + p[2].x - p[0].x, p[1].y + p[2].y - p[0].y};
    };
    return fit({from[0], from[1], from[2], fourth(from)}, {to[0], to[1], to[2], fourth(to)});
}

}  // namespace glyphor
