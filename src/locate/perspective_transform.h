#pragma once

#include <array>
#include <cmath>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

    PicturePoint map(double u, double v) const { return mapTerms(uTerms(u), vTerms(v)); }

    // The products map() forms from u alone and from v alone, so that a grid's rows and
    // columns form them once; map(u, v) is mapTerms(uTerms(u), vTerms(v)).
    // Left unset when made: a grid's table of them is filled only as far as its side.
    struct Terms {
        double x;
        double y;
        double d;
    };
    Terms uTerms(double u) const { return {h_[0] * u, h_[3] * u, h_[6] * u}; }
    Terms vTerms(double v) const { return {h_[1] * v, h_[4] * v, h_[7] * v}; }
    PicturePoint mapTerms(const Terms& u, const Terms& v) const {
        const double d = u.d + v.d + 1;
        return {(u.x + v.x + h_[2]) / d, (u.y + v.y + h_[5]) / d};
    }
    // Whether the map is affine: its divisor is then always 1, and mapAffineTerms(u, v) is
    // mapTerms(u, v) to the bit without the divisions.
    bool affine() const { return h_[6] == 0 && h_[7] == 0; }
    PicturePoint mapAffineTerms(const Terms& u, const Terms& v) const {
        return {u.x + v.x + h_[2], u.y + v.y + h_[5]};
    }

    // The pixel a point falls in, its coordinates rounded down.
    struct Pixel {
        int x;
        int y;
    };
    // The pixel of mapTerms(u, v), and of mapAffineTerms(u, v): both coordinates in one
    // register where SSE2 is there, through the same operations, so the same pixel.
    Pixel pixelOfTerms(const Terms& u, const Terms& v) const {
#ifdef __SSE2__
        return pixelOf(_mm_div_pd(numerators(u, v), _mm_set1_pd(u.d + v.d + 1)));
#else
        return pixelOf(mapTerms(u, v));
#endif
    }
    Pixel pixelOfAffineTerms(const Terms& u, const Terms& v) const {
#ifdef __SSE2__
        return pixelOf(numerators(u, v));
#else
        return pixelOf(mapAffineTerms(u, v));
#endif
    }
    static Pixel pixelOf(PicturePoint p) {
        return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
    }

  private:
#ifdef __SSE2__
    __m128d numerators(const Terms& u, const Terms& v) const {
        return _mm_add_pd(_mm_add_pd(_mm_set_pd(u.y, u.x), _mm_set_pd(v.y, v.x)),
                          _mm_set_pd(h_[5], h_[2]));
    }
    // Truncation moves negative coordinates up, and the comparison moves them back down. Far
    // outside the int range either way gives a pixel outside any picture, as the scalar
    // conversion does.
    static Pixel pixelOf(__m128d p) {
        const __m128i truncated = _mm_cvttpd_epi32(p);
        const __m128d up = _mm_cmpgt_pd(_mm_cvtepi32_pd(truncated), p);
        const __m128i floored = _mm_add_epi32(
            truncated, _mm_shuffle_epi32(_mm_castpd_si128(up), _MM_SHUFFLE(3, 3, 2, 0)));
        return {_mm_cvtsi128_si32(floored), _mm_cvtsi128_si32(_mm_shuffle_epi32(floored, 1))};
    }
#endif

    std::array<double, 8> h_{1, 0, 0, 0, 1, 0, 0, 0};
};

}  // namespace glyphor
