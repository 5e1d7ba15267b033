#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "support/grey_picture.h"
#include "support/qrencode.h"
#include "symbology/picture_point.h"

namespace glyphor::test {

// Pictures of a module matrix as a camera, a scanner or a screen would show it. The symbol is
// drawn on its paper (the symbol with its quiet zone); everything is in pixels of the picture
// unless it says modules.

// The reader's own point type: pictures are made and read in the same units.
using PicturePoint = glyphor::PicturePoint;

enum class Sampling {
    Nearest,  // one sample at each pixel's centre
    Area,     // the average over the pixel, as a sensor sees it
};

struct SymbolStyle {
    int quietZone = 4;       // modules
    double dotRadius = 0;    // 0: square modules; else dark modules are dots of this radius
    bool dotFinders = true;  // with dots: the finder patterns as dots too
};

// Where a point of the picture lies on the paper, in modules from the symbol's top-left corner
// (the quiet zone lies below 0 and past the side); false when the point is off the paper.
using PaperMap = std::function<bool(double x, double y, double& u, double& v)>;

// The paper's corners (top-left, top-right, bottom-right, bottom-left of the symbol as encoded)
// anywhere in the picture: a projective view of a flat symbol.
using PaperCorners = std::array<PicturePoint, 4>;
PaperMap projectiveMap(const PaperCorners& corners, int side, int quietZone);
// The same for a paper of width x height modules besides its quiet zone.
PaperMap projectiveMap(const PaperCorners& corners, int width, int height, int quietZone);

// Draws the paper over the canvas inside the box [x0, x1) x [y0, y1); pixels off the paper keep
// the canvas.
void drawSymbol(GreyPicture& canvas, const MatrixSymbol& symbol, const SymbolStyle& style,
                const PaperMap& map, Sampling sampling, int x0, int y0, int x1, int y1);

// A flat symbol (square, or side x rows) seen straight, turned or tilted, on a white picture just
// large enough for it and a margin.
struct View {
    double moduleSize = 4;        // pixels per module
    double degrees = 0;           // turned clockwise on screen
    PaperCorners cornerShifts{};  // each corner moved by this share of the paper's side
    bool mirrored = false;        // seen from behind, as in a mirror
    PicturePoint offset{};        // sub-pixel placement
    int margin = 8;               // pixels round the paper's bounding box
    Sampling sampling = Sampling::Area;
    SymbolStyle style{};
};
GreyPicture viewPicture(const MatrixSymbol& symbol, const View& view);
// Where the view puts the paper's corners in that picture, and the picture's size.
PaperCorners viewCorners(const MatrixSymbol& symbol, const View& view, int& width, int& height);
// The symbol's centre: where the diagonals meet, in any projective view.
PicturePoint paperCentre(const PaperCorners& corners);
// Where a point of the paper, in modules from the symbol's top-left corner, lies in the
// picture of a projective view with these paper corners.
PicturePoint paperPoint(const PaperCorners& corners, int side, int quietZone, double u, double v);

// The symbol wrapped round a bottle (a vertical cylinder) and seen from the front, slightly
// from above; the paper covers arcDegrees of the round, the light falls off towards the sides.
GreyPicture cylinderPicture(const MatrixSymbol& symbol, double moduleSize, double arcDegrees,
                            double tilt, const SymbolStyle& style = {});

// Pixel effects, in place.
void gaussianBlur(GreyPicture& picture, double sigma);
void addGaussianNoise(GreyPicture& picture, double sigma, std::uint32_t seed);
void addSaltAndPepper(GreyPicture& picture, double share, std::uint32_t seed);
// Maps 0 to dark and 255 to light, linearly.
void setLevels(GreyPicture& picture, int dark, int light);
void invert(GreyPicture& picture);
// Multiplies every pixel by the light falling on it (0 to 1).
void relight(GreyPicture& picture, const std::function<double(double x, double y)>& light);
void jpegRoundTrip(GreyPicture& picture, int quality);
void paste(GreyPicture& canvas, const GreyPicture& picture, int x, int y);
// The part [x0, x1) x [y0, y1) of the picture, clipped to it.
GreyPicture cropped(const GreyPicture& picture, int x0, int y0, int x1, int y1);
// A bilevel scanner's output: black below the level, white from it on.
void threshold(GreyPicture& picture, int level);
// A logo: a light plate of the given size with a border and dark marks, centred at (x, y).
void drawLogo(GreyPicture& picture, double x, double y, double size, std::uint32_t seed);
// A square 7 modules wide like a finder pattern, m pixels per module, its top-left at (x, y).
void drawFinderLike(GreyPicture& picture, int x, int y, int m);
// Lines of text-like marks, straight lines and other shapes all over the picture.
void addClutter(GreyPicture& picture, std::uint32_t seed);

}  // namespace glyphor::test
