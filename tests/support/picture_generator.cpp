/*
 * Renders a module matrix into a grey picture by working backwards: for a point of the picture, a
 * PaperMap tells which point of the paper lies there, and drawSymbol turns that into black, white
 * or a blend with the canvas. Flat views build the map from four paper corners and the bottle view
 * from a cylinder, then both use the same drawing code. The remaining effects take a finished
 * picture, so their order matters: noise added before a blur is smoothed, noise added after it
 * stays sharp. No state is kept between calls; random effects build their generator from the seed
 * passed in.
 */
#include "support/picture_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/picture_files.h"
#include "support/seeded_random.h"

namespace glyphor::test {
namespace {

// Rounds to the nearest grey before clamping, so 254.6 gives 255 and -3.2 gives 0. The clamp must
// come before the cast, which would otherwise wrap values outside 0 to 255.
std::uint8_t clampGrey(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// True in three corner squares of 7 x 7 modules; the bottom-right one is left out because the
// lower band also demands x < 7. With side 21 the bands are 0 to 6 and 14 to 20.
bool inFinder(int x, int y, int side) {
    return (x < 7 || x >= side - 7) && (y < 7 || (y >= side - 7 && x < 7));
}

// 1 where the paper is dark at (u, v), in modules.
bool darkAt(const MatrixSymbol& symbol, const SymbolStyle& style, double u, double v) {
    // The quiet zone is light. Negative values must be caught before the casts below, which
    // truncate towards zero and would put -0.5 into module 0.
    if (u < 0 || v < 0 || u >= symbol.side || v >= symbol.height()) {
        return false;
    }
    const int x = static_cast<int>(u);
    const int y = static_cast<int>(v);
    if (!symbol.modules[moduleIndex(x, y)]) {
        return false;
    }
    // Square modules are dark over their whole cell, and so are finder modules when dotFinders is
    // off. uniformGrey repeats this rule, so the two must change together.
    if (style.dotRadius <= 0 || (!style.dotFinders && inFinder(x, y, symbol.side))) {
        return true;
    }
    // Offset from the cell's centre. Only the point's own module is consulted, so a radius above
    // 0.5 is cut off at the cell's edge.
    const double dx = u - x - 0.5;
    const double dy = v - y - 0.5;
    return dx * dx + dy * dy <= style.dotRadius * style.dotRadius;
}

// The unit square onto the quadrilateral: x = (a s + b t + c) / w, y = (d s + e t + f) / w
// with w = g s + h t + 1.
struct SquareToQuad {
    double a, b, c, d, e, f, g, h;
};

// Corners 0 to 3 are the images of (0,0), (1,0), (1,1) and (0,1). For s = 1, t = 0 the result is
// (a + c) / (g + 1), which works out to c[1].x. In a parallelogram dx3 and dy3 are zero, so g and
// h vanish and the map is affine.
SquareToQuad squareToQuad(const PaperCorners& c) {
    const double dx1 = c[1].x - c[2].x, dx2 = c[3].x - c[2].x;
    const double dx3 = c[0].x - c[1].x + c[2].x - c[3].x;
    const double dy1 = c[1].y - c[2].y, dy2 = c[3].y - c[2].y;
    const double dy3 = c[0].y - c[1].y + c[2].y - c[3].y;
    // Cross product of the two edges meeting at c[2]; it is a divisor, so c[1], c[2] and c[3] must
    // not lie on one line.
    const double det = dx1 * dy2 - dx2 * dy1;
    const double g = (dx3 * dy2 - dx2 * dy3) / det;
    const double h = (dx1 * dy3 - dx3 * dy1) / det;
    return {c[1].x - c[0].x + g * c[1].x,
            c[3].x - c[0].x + h * c[3].x,
            c[0].x,
            c[1].y - c[0].y + g * c[1].y,
            c[3].y - c[0].y + h * c[3].y,
            c[0].y,
            g,
            h};
}

}  // namespace

PaperMap projectiveMap(const PaperCorners& c, int side, int quietZone) {
    return projectiveMap(c, side, side, quietZone);
}

PaperMap projectiveMap(const PaperCorners& c, int width, int height, int quietZone) {
    // The square-to-quadrilateral transform, then its inverse (the adjugate will do).
    const auto [a, b, cc, d, e, f, g, h] = squareToQuad(c);
    // The adjugate is the inverse times the determinant. That factor is in all nine entries and
    // cancels when s and t are divided by w.
    const std::array<double, 9> inv = {e - f * h,     cc * h - b,    b * f - cc * e,
                                       f * g - d,     a - cc * g,    cc * d - a * f,
                                       d * h - e * g, b * g - a * h, a * e - b * d};
    const double paperWidth = width + 2.0 * quietZone;
    const double paperHeight = height + 2.0 * quietZone;
    // Everything is captured by value, so the returned map stays valid after the corners passed in
    // are gone.
    return [inv, paperWidth, paperHeight, quietZone](double x, double y, double& u, double& v) {
        const double w = inv[6] * x + inv[7] * y + inv[8];
        const double s = (inv[0] * x + inv[1] * y + inv[2]) / w;
        const double t = (inv[3] * x + inv[4] * y + inv[5]) / w;
        // Half-open like the pixel boxes: the left and top edges belong to the paper, the right
        // and bottom ones do not. On false u and v stay unwritten, so callers must test the result
        // first.
        if (s < 0 || t < 0 || s >= 1 || t >= 1) {
            return false;
        }
        // From the unit square to modules, with the origin at the symbol and not at the paper. For
        // width 21 and quiet zone 4, s = 0.5 gives 0.5 * 29 - 4 = 10.5, the symbol's middle.
        u = s * paperWidth - quietZone;
        v = t * paperHeight - quietZone;
        return true;
    };
}

namespace {

// A pixel corner on the paper: its module cell, or off the paper.
struct CornerCell {
    // When false, x and y may still hold values from an earlier row, since the row buffers are
    // reused.
    bool onPaper = false;
    int x = 0;
    int y = 0;
};

// The one grey of a pixel whose corners fall on the paper within a block of at most 2 x 2
// cells of one colour (the pixel lies inside that block, which is convex), or -1. Dots are
// never uniform where they are dark.
int uniformGrey(const MatrixSymbol& symbol, const SymbolStyle& style, const CornerCell* c[4]) {
    int xa = c[0]->x, xb = xa, ya = c[0]->y, yb = ya;
    // Starts at 0 although the bounds already come from c[0], because that corner's onPaper has to
    // be tested too.
    for (int i = 0; i < 4; ++i) {
        if (!c[i]->onPaper) {
            return -1;
        }
        xa = std::min(xa, c[i]->x);
        xb = std::max(xb, c[i]->x);
        ya = std::min(ya, c[i]->y);
        yb = std::max(yb, c[i]->y);
    }
    // Corners in columns 3 and 5, say, mean the pixel reaches across a whole module; such pixels
    // are left to the sampling loop.
    if (xb - xa > 1 || yb - ya > 1) {
        return -1;
    }
    int grey = -1;
    for (int y = ya; y <= yb; ++y) {
        for (int x = xa; x <= xb; ++x) {
            // Cells in the quiet zone have indices below 0 or past the symbol. They count as
            // light, as in darkAt, and must not reach the modules lookup.
            const bool inside = x >= 0 && y >= 0 && x < symbol.side && y < symbol.height();
            const bool dark = inside && symbol.modules[moduleIndex(x, y)];
            // A cell drawn as a dot holds both dark and light points, so no single grey can stand
            // for it.
            if (dark && style.dotRadius > 0 && (style.dotFinders || !inFinder(x, y, symbol.side))) {
                return -1;
            }
            const int g = dark ? 0 : 255;
            if (grey >= 0 && g != grey) {
                return -1;
            }
            grey = g;
        }
    }
    return grey;
}

}  // namespace

// Works in two stages per pixel: with area sampling, uniformGrey first tries to settle it from its
// four corner cells; otherwise n x n sample points go through map and darkAt and are averaged. The
// box is clipped to the canvas first, so callers may pass one that hangs over the edge.
void drawSymbol(GreyPicture& canvas, const MatrixSymbol& symbol, const SymbolStyle& style,
                const PaperMap& map, Sampling sampling, int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, canvas.width);
    y1 = std::min(y1, canvas.height);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    // With n = 4 the samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel each way; with n =
    // 1 the single one lies at 0.5, the centre.
    const int n = sampling == Sampling::Area ? 4 : 1;
    // The cells of the pixel corners of the row above and below, so that most pixels (those
    // inside one colour) cost one map each rather than n * n.
    const int w = x1 - x0 + 1;
    // One entry more than there are pixels in the row, since w pixels side by side have w + 1
    // corners.
    std::vector<CornerCell> above(w), below(w);
    auto cornerRow = [&](int y, std::vector<CornerCell>& row) {
        for (int i = 0; i < w; ++i) {
            double u, v;
            row[i].onPaper = map(x0 + i, y, u, v);
            if (row[i].onPaper) {
                // Rounds down where a cast would round towards zero: u = -0.5 is cell -1 in the
                // quiet zone, not module 0.
                row[i].x = static_cast<int>(std::floor(u));
                row[i].y = static_cast<int>(std::floor(v));
            }
        }
    };
    // Fills the top corner row into below, because the first pass of the loop swaps it into above.
    cornerRow(y0, below);
    for (int y = y0; y < y1; ++y) {
        // The lower corners of the last row are the upper corners of this one, so each corner row
        // is mapped once.
        std::swap(above, below);
        cornerRow(y + 1, below);
        for (int x = x0; x < x1; ++x) {
            const int i = x - x0;
            const CornerCell* corners[4] = {&above[i], &above[i + 1], &below[i], &below[i + 1]};
            // With one sample the shortcut would save nothing and could differ from the value at
            // the centre.
            if (n > 1) {
                const int grey = uniformGrey(symbol, style, corners);
                if (grey >= 0) {
                    canvas.at(x, y) = static_cast<std::uint8_t>(grey);
                    continue;
                }
            }
            int sum = 0;
            for (int j = 0; j < n; ++j) {
                for (int k = 0; k < n; ++k) {
                    double u, v;
                    if (!map(x + (k + 0.5) / n, y + (j + 0.5) / n, u, v)) {
                        // A sample off the paper adds the canvas's own grey, so pixels on the
                        // paper's edge blend with the background. The pixel is overwritten only
                        // after all samples are summed.
                        sum += canvas.at(x, y);
                    } else if (!darkAt(symbol, style, u, v)) {
                        sum += 255;
                    }
                }
            }
            // Adding half the divisor rounds to nearest: 8 light and 8 dark samples give (2040 +
            // 8) / 16 = 128. With n = 1 the added half is 0 and the sample is kept as it is.
            canvas.at(x, y) = static_cast<std::uint8_t>((sum + n * n / 2) / (n * n));
        }
    }
}

// Lays the paper out in pixels, mirrors it, centres it on the origin, shifts its corners, turns
// it, and finally moves it so that its bounding box starts at the margin. Index i keeps meaning
// the same corner of the encoded symbol throughout.
PaperCorners viewCorners(const MatrixSymbol& symbol, const View& view, int& width, int& height) {
    const double side = (symbol.side + 2.0 * view.style.quietZone) * view.moduleSize;
    const double tall = (symbol.height() + 2.0 * view.style.quietZone) * view.moduleSize;
    PaperCorners corners = {{{0, 0}, {side, 0}, {side, tall}, {0, tall}}};
    // Swapping left and right positions puts the encoded top-left corner on the right while its
    // index stays 0.
    if (view.mirrored) {
        std::swap(corners[0], corners[1]);
        std::swap(corners[2], corners[3]);
    }
    const double a = view.degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    PicturePoint low = {1e9, 1e9}, high = {-1e9, -1e9};
    for (int i = 0; i < 4; ++i) {
        // The shifts come before the turn, so they run along the paper's own edges whatever the
        // angle.
        const double x = corners[i].x - side / 2 + view.cornerShifts[i].x * side;
        const double y = corners[i].y - tall / 2 + view.cornerShifts[i].y * tall;
        // With y pointing down, this rotation is clockwise on screen: at 90 degrees (1, 0) goes to
        // (0, 1).
        corners[i] = {c * x - s * y, s * x + c * y};
        low = {std::min(low.x, corners[i].x), std::min(low.y, corners[i].y)};
        high = {std::max(high.x, corners[i].x), std::max(high.y, corners[i].y)};
    }
    for (PicturePoint& p : corners) {
        // The offset is added after the bounding box is measured and does not enlarge the picture;
        // the extra pixel in width and height leaves room for a shift of less than a pixel.
        p.x += view.margin - low.x + view.offset.x;
        p.y += view.margin - low.y + view.offset.y;
    }
    // Rounding must not add a column to a picture of whole pixels.
    width = static_cast<int>(std::ceil(high.x - low.x - 1e-9)) + 2 * view.margin + 1;
    // For side 21, quiet zone 4, 4 pixels per module and margin 8, unturned: 29 * 4 = 116, then
    // 116 + 16 + 1 = 133.
    height = static_cast<int>(std::ceil(high.y - low.y - 1e-9)) + 2 * view.margin + 1;
    return corners;
}

// Takes corners and size from viewCorners, so a caller passing it the same symbol and view learns
// exactly where this picture has the paper.
GreyPicture viewPicture(const MatrixSymbol& symbol, const View& view) {
    int width = 0, height = 0;
    const PaperCorners corners = viewCorners(symbol, view, width, height);
    GreyPicture picture(width, height);
    drawSymbol(picture, symbol, view.style,
               projectiveMap(corners, symbol.side, symbol.height(), view.style.quietZone),
               view.sampling, 0, 0, width, height);
    return picture;
}

// Cuts the diagonal c[0]-c[2] with c[1]-c[3]; t is the share of the way along the first. Averaging
// the corners would be wrong under perspective, where t is not 0.5. The diagonals must not be
// parallel, as d would be zero.
PicturePoint paperCentre(const PaperCorners& c) {
    const PicturePoint p = c[0], r = c[2], q = c[1], s = c[3];
    const double d = (r.x - p.x) * (s.y - q.y) - (r.y - p.y) * (s.x - q.x);
    const double t = ((q.x - p.x) * (s.y - q.y) - (q.y - p.y) * (s.x - q.x)) / d;
    return {p.x + t * (r.x - p.x), p.y + t * (r.y - p.y)};
}

// The opposite direction to projectiveMap, using the forward transform directly. The paper is
// taken as square, and u and v are not limited to it.
PicturePoint paperPoint(const PaperCorners& c, int side, int quietZone, double u, double v) {
    const double paper = side + 2.0 * quietZone;
    const double s = (u + quietZone) / paper, t = (v + quietZone) / paper;
    const SquareToQuad m = squareToQuad(c);
    const double w = m.g * s + m.h * t + 1;
    return {(m.a * s + m.b * t + m.c) / w, (m.d * s + m.e * t + m.f) / w};
}

GreyPicture cylinderPicture(const MatrixSymbol& symbol, double moduleSize, double arcDegrees,
                            double tilt, const SymbolStyle& style) {
    const double paper = symbol.side + 2.0 * style.quietZone;  // modules
    const double arc = arcDegrees * M_PI / 180.0;
    // Arc length is radius times angle: 29 modules over 90 degrees need a radius of about 18.5
    // modules.
    const double radius = paper / arc;                // modules
    const double bottleRadius = radius * moduleSize;  // pixels
    const int margin = 12;
    const int width = static_cast<int>(2 * bottleRadius) + 2 * margin;
    const double dip = tilt * radius * moduleSize;  // how far the paper's edges bow
    const int height = static_cast<int>(paper * moduleSize + dip) + 2 * margin + 16;
    const double axis = width / 2.0;
    GreyPicture picture(width, height, 70);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (std::abs(x + 0.5 - axis) < bottleRadius) {
                picture.at(x, y) = 200;
            }
        }
    }
    // The paper starts 20 pixels down. The height holds 40 pixels beyond paper and dip, so about
    // 20 remain below even where the paper hangs lowest.
    const double top = margin + 8;
    const PaperMap map = [=](double x, double y, double& u, double& v) {
        const double across = (x - axis) / bottleRadius;
        // Beside the bottle there is no surface, and asin is undefined beyond 1.
        if (std::abs(across) >= 1) {
            return false;
        }
        const double theta = std::asin(across);
        // Distance along the surface, not across the picture, so modules look narrower towards the
        // sides. The axis gives theta = 0 and u = paper / 2 - quietZone, the symbol's centre.
        u = radius * theta + paper / 2 - style.quietZone;
        // The paper sinks by nothing at the axis and by the full dip at the bottle's outline,
        // which bends straight rows into arcs.
        v = (y - top - dip * (1 - std::cos(theta))) / moduleSize - style.quietZone;
        return u >= -style.quietZone && u < paper - style.quietZone && v >= -style.quietZone &&
               v < paper - style.quietZone;
    };
    drawSymbol(picture, symbol, style, map, Sampling::Area, 0, 0, width, height);
    // Done after drawing so that paper and bottle darken together. The root is the cosine of the
    // surface angle: the light is 1 at the axis and 0.45 at the outline. The clamp gives the
    // background 0.45 too and keeps the root's argument from going negative.
    relight(picture, [=](double x, double) {
        const double across = std::clamp((x - axis) / bottleRadius, -1.0, 1.0);
        return 0.45 + 0.55 * std::sqrt(1 - across * across);
    });
    return picture;
}

// Blurs rows into a buffer and then columns back into the picture, which equals a two-dimensional
// Gaussian at far less cost. A sigma of zero or less leaves the picture alone.
void gaussianBlur(GreyPicture& picture, double sigma) {
    if (sigma <= 0) {
        return;
    }
    // Three sigmas each way hold nearly all of the weight; sigma 1.5 gives r = 5 and 11 weights.
    const int r = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> kernel(2 * r + 1);
    double total = 0;
    for (int i = -r; i <= r; ++i) {
        kernel[i + r] = std::exp(-i * i / (2 * sigma * sigma));
        total += kernel[i + r];
    }
    // The cut-off weights must sum to 1, or flat areas would change their grey.
    for (double& k : kernel) {
        k /= total;
    }
    const int w = picture.width, h = picture.height;
    // Kept as doubles, so rounding to a grey happens once, after the second pass.
    std::vector<double> across(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int i = -r; i <= r; ++i) {
                // Past the border the edge pixel is repeated, so borders do not darken.
                sum += kernel[i + r] * picture.at(std::clamp(x + i, 0, w - 1), y);
            }
            across[static_cast<std::size_t>(y) * w + x] = sum;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int i = -r; i <= r; ++i) {
                sum += kernel[i + r] *
                       across[static_cast<std::size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
            }
            picture.at(x, y) = clampGrey(sum);
        }
    }
}

// Noise that would pass 0 or 255 is cut off there, so pure black and white pixels can only move
// inwards.
void addGaussianNoise(GreyPicture& picture, double sigma, std::uint32_t seed) {
    SeededRandom random(seed);
    for (std::uint8_t& p : picture.pixels) {
        p = clampGrey(p + sigma * random.normal());
    }
}

// The second draw happens only for pixels that are hit. A hit pixel that is already black or white
// may keep its value.
void addSaltAndPepper(GreyPicture& picture, double share, std::uint32_t seed) {
    SeededRandom random(seed);
    for (std::uint8_t& p : picture.pixels) {
        if (random.uniform() < share) {
            p = random.below(2) ? 255 : 0;
        }
    }
}

// With dark 60 and light 180, a pixel of 128 becomes 60 + 120 * 128 / 255, about 120. If dark is
// above light the picture is reversed as well.
void setLevels(GreyPicture& picture, int dark, int light) {
    for (std::uint8_t& p : picture.pixels) {
        p = clampGrey(dark + (light - dark) * p / 255.0);
    }
}

void invert(GreyPicture& picture) {
    for (std::uint8_t& p : picture.pixels) {
        p = 255 - p;
    }
}

// The function receives pixel centres, hence the 0.5. Products above 255 stay at 255, so a factor
// above 1 burns out bright areas.
void relight(GreyPicture& picture, const std::function<double(double x, double y)>& light) {
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            picture.at(x, y) = clampGrey(picture.at(x, y) * light(x + 0.5, y + 0.5));
        }
    }
}

void jpegRoundTrip(GreyPicture& picture, int quality) {
    JpegLayout layout;
    // The layout's default is RGB, so grey has to be chosen here.
    layout.colours = JpegLayout::kGrey;
    layout.quality = quality;
    picture = fromRaster(readPictureBytes(encodeJpeg(toRaster(picture), layout)));
}

// The position may be negative or the picture too large; what hangs over the canvas is dropped.
void paste(GreyPicture& canvas, const GreyPicture& picture, int x, int y) {
    for (int j = 0; j < picture.height; ++j) {
        for (int i = 0; i < picture.width; ++i) {
            if (x + i >= 0 && y + j >= 0 && x + i < canvas.width && y + j < canvas.height) {
                canvas.at(x + i, y + j) = picture.at(i, j);
            }
        }
    }
}

GreyPicture cropped(const GreyPicture& picture, int x0, int y0, int x1, int y1) {
    // Each start is clamped before its end, because it serves as the end's lower bound. A reversed
    // box thus becomes empty instead of negative, and in a picture 100 wide the columns 90 to 130
    // become 90 to 100.
    x0 = std::clamp(x0, 0, picture.width);
    x1 = std::clamp(x1, x0, picture.width);
    y0 = std::clamp(y0, 0, picture.height);
    y1 = std::clamp(y1, y0, picture.height);
    GreyPicture part(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y) {
        std::copy_n(&picture.pixels[static_cast<std::size_t>(y) * picture.width + x0], x1 - x0,
                    &part.pixels[static_cast<std::size_t>(y - y0) * part.width]);
    }
    return part;
}

void threshold(GreyPicture& picture, int level) {
    for (std::uint8_t& p : picture.pixels) {
        p = p < level ? 0 : 255;
    }
}

namespace {

// Clips to the picture, and draws nothing when an end does not exceed its start.
void fillBox(GreyPicture& p, int x0, int y0, int x1, int y1, std::uint8_t grey) {
    for (int y = std::max(y0, 0); y < std::min(y1, p.height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) {
            p.at(x, y) = grey;
        }
    }
}

// A disc, or a ring from inner to outer radius.
void fillRing(GreyPicture& p, double cx, double cy, double inner, double outer, std::uint8_t grey) {
    for (int y = static_cast<int>(cy - outer); y <= cy + outer; ++y) {
        for (int x = static_cast<int>(cx - outer); x <= cx + outer; ++x) {
            // Measured from the pixel's centre; an inner radius of 0 fills the whole disc.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d >= inner && d <= outer && x >= 0 && y >= 0 && x < p.width && y < p.height) {
                p.at(x, y) = grey;
            }
        }
    }
}

void drawLine(GreyPicture& p, PicturePoint a, PicturePoint b, double width, std::uint8_t grey) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    for (int y = static_cast<int>(std::min(a.y, b.y) - width); y <= std::max(a.y, b.y) + width;
         ++y) {
        for (int x = static_cast<int>(std::min(a.x, b.x) - width); x <= std::max(a.x, b.x) + width;
             ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
                continue;
            }
            const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
            // Projects the pixel onto the line and clamps to the segment, so the distance past an
            // end is taken to the end point and the line gets round ends.
            const double t =
                std::clamp((px * (b.x - a.x) + py * (b.y - a.y)) / (length * length), 0.0, 1.0);
            if (std::hypot(px - t * (b.x - a.x), py - t * (b.y - a.y)) <= width / 2) {
                p.at(x, y) = grey;
            }
        }
    }
}

// A word of letter-like strokes starting at (x, y); returns its width.
int drawWord(GreyPicture& p, SeededRandom& random, int x, int y, int height, std::uint8_t grey) {
    const int letters = 2 + random.below(7);
    // At least one pixel, or strokes would vanish at heights below 7.
    const int stroke = std::max(1, height / 7);
    int at = x;
    for (int i = 0; i < letters; ++i) {
        const int w = height / 2 + random.below(height / 3 + 1);
        // Each stroke is either an upright of full height or a bar across the letter at a random
        // level.
        for (int s = 0; s < 3; ++s) {
            if (random.below(2)) {
                const int sx = at + random.below(w);
                fillBox(p, sx, y, sx + stroke, y + height, grey);
            } else {
                const int sy = y + random.below(height);
                fillBox(p, at, sy, at + w, sy + stroke, grey);
            }
        }
        // Advances by at least 2 per letter, even for strokes outside the picture; addClutter's
        // loop along a line relies on this to end.
        at += w + stroke + 1;
    }
    return at - x;
}

}  // namespace

// Three nested squares of 7, 5 and 3 modules, painted from the outside in. A line through the
// middle crosses runs of 1:1:3:1:1, as in a real finder pattern.
void drawFinderLike(GreyPicture& picture, int x, int y, int m) {
    fillBox(picture, x, y, x + 7 * m, y + 7 * m, 0);
    fillBox(picture, x + m, y + m, x + 6 * m, y + 6 * m, 255);
    fillBox(picture, x + 2 * m, y + 2 * m, x + 5 * m, y + 5 * m, 0);
}

void drawLogo(GreyPicture& picture, double x, double y, double size, std::uint32_t seed) {
    SeededRandom random(seed);
    const int x0 = static_cast<int>(x - size / 2), y0 = static_cast<int>(y - size / 2);
    const int x1 = static_cast<int>(x + size / 2), y1 = static_cast<int>(y + size / 2);
    // A plate of 100 pixels gets a border of 5; below 20 the division gives 0, so 1 is used.
    const int border = std::max(1, static_cast<int>(size / 20));
    fillBox(picture, x0, y0, x1, y1, 40);
    // Painted over the dark box, leaving only its rim as the border.
    fillBox(picture, x0 + border, y0 + border, x1 - border, y1 - border, 245);
    fillRing(picture, x, y, size * 0.22, size * 0.34, static_cast<std::uint8_t>(random.below(120)));
    drawWord(picture, random, static_cast<int>(x - size / 4), static_cast<int>(y - size / 10),
             std::max(3, static_cast<int>(size / 5)), 20);
}

void addClutter(GreyPicture& picture, std::uint32_t seed) {
    SeededRandom random(seed);
    const int w = picture.width, h = picture.height;
    // Paragraphs of text.
    for (int block = 0; block < 6; ++block) {
        const int height = 6 + random.below(12);
        const int left = random.below(w * 2 / 3);
        const int right = std::min(w, left + 150 + random.below(w / 2));
        int y = random.below(h);
        // The limit is drawn anew before every line, so a block gets at least 3 lines unless the
        // picture ends first. Changing this condition shifts all later random draws.
        for (int line = 0; line < 3 + random.below(8) && y < h; ++line, y += height * 2) {
            // No word starts within three heights of the right edge. The last one may still run
            // past it, and fillBox clips it at the picture.
            for (int x = left; x < right - height * 3;) {
                x += drawWord(picture, random, x, y, height, random.below(60)) + height;
            }
        }
    }
    // Rules and strokes.
    for (int i = 0; i < 12; ++i) {
        drawLine(picture, {random.uniform(0, w), random.uniform(0, h)},
                 {random.uniform(0, w), random.uniform(0, h)}, random.uniform(1, 5),
                 static_cast<std::uint8_t>(random.below(140)));
    }
    // Boxes, discs, rings and a square target that looks a little like a finder.
    for (int i = 0; i < 10; ++i) {
        const double cx = random.uniform(0, w), cy = random.uniform(0, h);
        const double r = random.uniform(6, 50);
        const std::uint8_t grey = static_cast<std::uint8_t>(random.below(200));
        // The remainder deals the ten shapes out: three boxes, three discs, two rings and two
        // finder-like squares.
        switch (i % 4) {
            case 0:
                fillBox(picture, static_cast<int>(cx - r), static_cast<int>(cy - r / 2),
                        static_cast<int>(cx + r), static_cast<int>(cy + r / 2), grey);
                break;
            case 1:
                fillRing(picture, cx, cy, 0, r, grey);
                break;
            case 2:
                fillRing(picture, cx, cy, r * 0.7, r, grey);
                break;
            default:
                // Radii of 6 to 50 give 1 to 7 pixels per module. Here (cx, cy) is the square's
                // top-left corner, not its centre.
                drawFinderLike(picture, static_cast<int>(cx), static_cast<int>(cy),
                               std::max(1, static_cast<int>(r / 7)));
        }
    }
}

}  // namespace glyphor::test
