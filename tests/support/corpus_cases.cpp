/*
 * Builds the list of picture categories for the reading corpus, each a name, a size and a function
 * that makes picture i when asked. For most categories that function picks a version, level and
 * maker from the index, has makeSymbol produce a matrix of that size, sets up a view and hands
 * both to the category's change, which draws and degrades the picture. Randomness is seeded from
 * the category's position in the list and the picture's index, so a picture can be made alone and
 * in any order. The order of the add calls is therefore part of the data: a category inserted
 * before others moves their seeds, versions and makers. The stored functions run after the builder
 * has returned, so they hold copies, or pointers to namespace-scope tables.
 */
#include "support/corpus_cases.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "encoder/symbol_encoder.h"
#include "support/picture_generator.h"
#include "support/qrencode.h"
#include "support/seeded_random.h"
#include "support/test_symbols.h"
#include "symbology/decoder_tables.h"

namespace glyphor::test {
namespace {

// A generated matrix with the text it holds and the first part of its label. All three members
// stay default-initialised when makeSymbol finds no text that gives the wanted size.
struct SourceSymbol {
    MatrixSymbol symbol;
    std::string text;
    std::string label;
};

// Text as people store it: words, numbers, upper-case codes and punctuation, so that makers
// switch between numeric, alphanumeric and byte segments.
std::string corpusText(int length, std::uint32_t seed) {
    // The generator starts afresh from the seed, so for one seed a shorter text is a prefix of a
    // longer one. The retries in makeSymbol thus trim the same text instead of trying an unrelated
    // one.
    SeededRandom random(seed);
    std::string text;
    while (static_cast<int>(text.size()) < length) {
        // Drawn for every piece, though the punctuation case ignores it and adds a single
        // character. Runs of 1 to 12 characters are long enough at times to make a change of
        // segment mode worthwhile.
        const int n = 1 + random.below(12);
        switch (random.below(4)) {
            case 0:
                for (int i = 0; i < n; ++i) {
                    text += static_cast<char>('0' + random.below(10));
                }
                break;
            case 1:
                for (int i = 0; i < n; ++i) {
                    // These are the 45 characters of the QR alphanumeric mode, so the bound must
                    // stay equal to the length of the string.
                    text += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $%*+-./:"[random.below(45)];
                }
                break;
            case 2:
                for (int i = 0; i < n; ++i) {
                    text += static_cast<char>('a' + random.below(26));
                }
                break;
            default:
                text += "?&=#@!,;_~"[random.below(10)];
        }
        text += ' ';
    }
    // The last piece and its space usually overshoot; cutting them makes the text exactly length
    // characters long.
    text.resize(length);
    return text;
}

// A symbol of exactly this version and level holding between 40% and 90% of its bytes.
SourceSymbol makeSymbol(const std::string& qrencode, bool byQrencode, int version, int ecLevel,
                        std::uint32_t seed) {
    SeededRandom random(seed);
    const int capacity = decoderVersionTable[version].dataCodewords[ecLevel];
    // Version 1 has 21 modules a side and version 40 has 177. The result is compared with this
    // below, because the side shows which version the maker really used.
    const int side = 17 + 4 * version;
    auto encoder = std::make_unique<SymbolEncoder>();
    // The target counts characters against data codewords, which also carry the segment headers,
    // so a first attempt may not fit. Each retry drops about a tenth in integer arithmetic, for
    // example 50, 45, 40, 36, and since 1 * 9 / 10 is 0 the loop ends.
    for (int length = static_cast<int>(capacity * random.uniform(0.4, 0.9)); length > 0;
         length = length * 9 / 10) {
        SourceSymbol made;
        made.text = corpusText(length, seed);
        if (byQrencode) {
            // The qrencode option -v sets the lowest version: a text too long for it yields a
            // larger symbol rather than an error, which the side check below catches.
            made.symbol = qrencodeMatrixWith(
                qrencode, {"-v", std::to_string(version), "-l", kLevelNames[ecLevel]}, made.text);
        } else if (encoder->encode(ecLevel, version, false, -1, std::string_view(made.text))) {
            made.symbol.modules = encoder->modules;
            made.symbol.side = encoder->side;
        }
        // Accepts a matrix of the exact size and otherwise goes on to a shorter text. A failed
        // encode above leaves the symbol as constructed, so it is turned down here as well.
        if (made.symbol.side == side) {
            made.label = "v" + std::to_string(version) + "-" + kLevelNames[ecLevel] +
                         (byQrencode ? " qrencode" : " ours");
            return made;
        }
    }
    // Reached when no length gave the wanted size; text and label are then empty.
    return {};
}

// Versions spread from 1 to 40, small ones more often, as in use.
const std::vector<int> kAllVersions = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                       11, 13, 15, 17, 20, 23, 26, 30, 34, 40};
// One of each size class, for the categories with few pictures.
const std::vector<int> kFewVersions = {1, 2, 4, 7, 10, 16, 25, 40};
// Symbols that fit on a label or a screen corner.
const std::vector<int> kSmallVersions = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 15, 20};

// Fewer pixels per module for the large versions, so the pictures stay of a usual size.
double usualModuleSize(int version) {
    // In pixels. A version 40 symbol is 177 * 3 = 531 pixels wide without its quiet zone, where 4
    // pixels a module would make it 708.
    return version <= 10 ? 4 : version <= 20 ? 3.5 : 3;
}

// %g drops trailing zeros and keeps six significant digits, so 4.0 gives "4" and 1.5 gives "1.5".
// The results go into labels and also into the names of the px/module categories.
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// Salt 1 and index 2 give 7919 + 209458 + 17 = 217394. The sum is computed in int before the cast,
// so an index must stay below about 20000, far above the sizes used here. Changing a constant
// changes every picture of the corpus.
std::uint32_t seedOf(int salt, int index) {
    return static_cast<std::uint32_t>(salt * 7919 + index * 104729 + 17);
}

// What a category does to its symbol: the picture, and a word on how it was made.
using Change =
    std::function<GreyPicture(const MatrixSymbol&, int index, SeededRandom&, View&, std::string&)>;

// What a category may choose about its symbols; the rest follows from the index. It is an
// aggregate, so the calls below can pass {&kSmallVersions} or {&kAllVersions, 3}.
struct CategoryOptions {
    // Not owned. The picture functions read through this pointer long after add has returned, so
    // it must point to a vector of static lifetime, as the tables above are.
    const std::vector<int>* versions = &kAllVersions;
    int ecLevel = -1;  // cycles through the four when -1
};

// Collects the categories and gives each one its salt. Fill it with add and addEmpty, then call
// take once at the end.
class CategoryList {
  public:
    explicit CategoryList(std::string qrencode) : qrencode_(std::move(qrencode)) {}

    // Picture i: a symbol of the i-th version of the list (the makers alternate, the levels
    // cycle), a view of it with the usual module size, then the change.
    void add(std::string name, int size, Change change, CategoryOptions options = {}) {
        // The position in the list counted from 1, shared with addEmpty. It feeds the seeds and
        // also shifts which version, level and maker index 0 starts with.
        const int salt = static_cast<int>(categories_.size()) + 1;
        // Everything is captured by value, the tool's path included, because the function outlives
        // both this call and the list.
        auto make = [qrencode = qrencode_, salt, change, options](int index) {
            const std::vector<int>& versions = *options.versions;
            // The step of 7 has no factor in common with the table lengths 20, 8 and 12, so as
            // many consecutive indices as a table is long visit each of its versions once. With
            // salt 1 and the full table, indices 0, 1 and 2 pick entries 1, 8 and 15, which are
            // versions 2, 9 and 23. A table whose length is a multiple of 7 would be stuck on a
            // few entries.
            const int version = versions[(index * 7 + salt) % static_cast<int>(versions.size())];
            // Halving before taking the remainder gives both numbers of a pair the same level
            // while the maker, chosen by parity below, differs. So each level meets both makers
            // within eight indices: sums 2 and 3 are level 1 by our encoder and level 1 by
            // qrencode.
            const int ecLevel = options.ecLevel >= 0 ? options.ecLevel : (index + salt) / 2 % 4;
            const SourceSymbol s = makeSymbol(qrencode, (index + salt) % 2 == 1, version, ecLevel,
                                              seedOf(salt, index));
            // The symbol's length and text were drawn from the plain seed. The xor gives the
            // change a different sequence, so the distortions do not replay the numbers that
            // shaped the text.
            SeededRandom random(seedOf(salt, index) ^ 0x5bd1e995u);
            View view;
            // Set before the change runs, which may replace it; categories that leave it alone get
            // the usual size.
            view.moduleSize = usualModuleSize(version);
            std::string what;
            // Must run before the label is put together, since the change fills in what.
            GreyPicture picture = change(s.symbol, index, random, view, what);
            return CorpusPicture{s.label + (what.empty() ? "" : ", " + what), std::move(picture),
                                 s.text};
        };
        categories_.push_back({std::move(name), size, std::move(make)});
    }

    // A category of pictures that hold no symbol: whatever a reader returns is wrong.
    void addEmpty(std::string name, int size,
                  std::function<GreyPicture(int index, SeededRandom&, std::string&)> make) {
        // Counts from the same list as add, so a category without symbols takes up a salt too.
        const int salt = static_cast<int>(categories_.size()) + 1;
        categories_.push_back({std::move(name), size, [salt, make](int index) {
                                   SeededRandom random(seedOf(salt, index));
                                   CorpusPicture p;
                                   // With no source symbol to describe, the maker writes the whole
                                   // label. The text is left empty, which marks the picture as
                                   // holding no symbol.
                                   p.picture = make(index, random, p.label);
                                   return p;
                               }});
    }

    // Moves the categories out, so the list must not be filled further afterwards: salts come from
    // its size.
    std::vector<CorpusCategory> take() { return std::move(categories_); }

  private:
    std::string qrencode_;
    std::vector<CorpusCategory> categories_;
};

// A light falling off from one side to the other, down to `low`.
double gradientLight(double x, double y, double angle, double low, int w, int h) {
    const double c = std::cos(angle), s = std::sin(angle);
    // The extent of a w by h picture along the light's direction. Dividing by it makes t run from
    // 0 at one extreme corner to 1 at the opposite one, whatever the angle.
    const double reach = std::abs(c) * w + std::abs(s) * h;
    const double t = ((x - w / 2.0) * c + (y - h / 2.0) * s) / reach + 0.5;
    // A brightness factor for relight. With angle 0, width 100 and low 0.3 it is 1 at x = 0, 0.65
    // at x = 50 and 0.3 at x = 100.
    return 1 - (1 - low) * std::clamp(t, 0.0, 1.0);
}

}  // namespace

std::vector<CorpusCategory> corpusCategories(const std::string& qrencodeTool) {
    CategoryList list(qrencodeTool);
    const CategoryOptions few{&kFewVersions};

    list.add("rotation", 72,
             [](const MatrixSymbol& m, int i, SeededRandom&, View& view, std::string& what) {
                 // 72 pictures in steps of 5 degrees make one full turn, 0 to 355.
                 view.degrees = 5 * i;
                 // A third of the pictures use nearest sampling, which leaves jagged module edges
                 // at slanted angles.
                 view.sampling = i % 3 == 2 ? Sampling::Nearest : Sampling::Area;
                 what = number(view.degrees) + " degrees";
                 return viewPicture(m, view);
             });

    list.add("perspective", 30,
             [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
                 // The limit goes through 3, 6, 9, 12 and 15 percent.
                 const double most = 0.03 * (1 + i % 5);
                 for (PicturePoint& shift : view.cornerShifts) {
                     // A random direction, and a distance from half the limit to the limit, so no
                     // corner stays in place and the label's strength means something.
                     const double a = random.uniform(0, 2 * M_PI);
                     const double r = most * random.uniform(0.5, 1.0);
                     shift = {r * std::cos(a), r * std::sin(a)};
                 }
                 what = "corners moved up to " + number(100 * most) + "%";
                 return viewPicture(m, view);
             });

    // Ten categories, one for each pair of scale and sampling, so that results can be told apart
    // by both. Eight pictures in each cover the eight versions of the short table once.
    for (double ppm : {1.0, 1.5, 2.0, 2.5, 3.0}) {
        for (Sampling sampling : {Sampling::Nearest, Sampling::Area}) {
            const bool area = sampling == Sampling::Area;
            list.add(
                number(ppm) + " px/module " + (area ? "area" : "nearest"),
                static_cast<int>(kFewVersions.size()),
                [ppm, sampling](const MatrixSymbol& m, int, SeededRandom& random, View& view,
                                std::string& what) {
                    view.moduleSize = ppm;
                    view.sampling = sampling;
                    // At so few pixels a module, the position of the module grid against the pixel
                    // grid decides which pixels blend two modules or which modules lose a pixel,
                    // so it is varied from picture to picture.
                    view.offset = {random.uniform(0, 1), random.uniform(0, 1)};
                    what = "offset " + number(view.offset.x) + "," + number(view.offset.y);
                    return viewPicture(m, view);
                },
                few);
        }
    }

    list.add("blur", 24,
             [](const MatrixSymbol& m, int i, SeededRandom&, View& view, std::string& what) {
                 view.moduleSize = 4 + i % 3;
                 // Sigma is given in modules, 0.1 to 0.6, and turned into pixels for the blur,
                 // which keeps the difficulty comparable across scales. Picture 5 has 6 pixels a
                 // module and sigma 0.6, so 3.6 pixels.
                 const double sigma = 0.1 * (1 + i % 6);
                 what = "sigma " + number(sigma) + " module";
                 GreyPicture picture = viewPicture(m, view);
                 gaussianBlur(picture, sigma * view.moduleSize);
                 return picture;
             });

    list.add("gaussian noise", 27,
             [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
                 view.moduleSize = 3 + i % 3;
                 // Nine strengths from 5 to 45 grey levels, three pictures each. The module size
                 // repeats every three indices, so a given strength comes with one size: 5 with 3
                 // pixels, 10 with 4, 15 with 5.
                 const double sigma = 5 * (1 + i % 9);
                 what = "sigma " + number(sigma);
                 GreyPicture picture = viewPicture(m, view);
                 addGaussianNoise(picture, sigma,
                                  static_cast<std::uint32_t>(random.below(1 << 30)));
                 return picture;
             });

    list.add("salt and pepper", 24,
             [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
                 view.moduleSize = 3 + i % 3;
                 // From 0.5% to 4% of the pixels. Eight shares and three module sizes have no
                 // common factor, so the 24 pictures go through every pairing once.
                 const double share = 0.005 * (1 + i % 8);
                 what = number(100 * share) + "%";
                 GreyPicture picture = viewPicture(m, view);
                 addSaltAndPepper(picture, share,
                                  static_cast<std::uint32_t>(random.below(1 << 30)));
                 return picture;
             });

    list.add("uneven light", 24,
             [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
                 GreyPicture picture = viewPicture(m, view);
                 const int w = picture.width, h = picture.height;
                 // Used by the gradient and the shadow; the spotlight ignores it but the number is
                 // drawn all the same.
                 const double angle = random.uniform(0, 2 * M_PI);
                 switch (i % 3) {
                     case 0: {
                         const double low = random.uniform(0.2, 0.5);
                         what = "gradient to " + number(low);
                         relight(picture, [=](double x, double y) {
                             return gradientLight(x, y, angle, low, w, h);
                         });
                         break;
                     }
                     case 1: {
                         // A soft-edged shadow over part of the symbol.
                         const double depth = random.uniform(0.3, 0.55);
                         // The width in pixels of the band where light passes into shadow, one to
                         // four modules.
                         const double edge = random.uniform(1, 4) * view.moduleSize;
                         const double cx = w * random.uniform(0.3, 0.7);
                         const double cy = h * random.uniform(0.3, 0.7);
                         what = "shadow to " + number(depth);
                         relight(picture, [=](double x, double y) {
                             const double d =
                                 (x - cx) * std::cos(angle) + (y - cy) * std::sin(angle);
                             // Half way at the shadow's border and clamped half a band to either
                             // side. With depth 0.4 the factor is 1 on the lit side, 0.7 on the
                             // border and 0.4 in the shadow.
                             const double t = std::clamp(0.5 + d / edge, 0.0, 1.0);
                             return 1 - (1 - depth) * t;
                         });
                         break;
                     }
                     default: {
                         // A spotlight off the centre, dark towards the far corners.
                         const double cx = w * random.uniform(0.1, 0.9);
                         const double cy = h * random.uniform(0.1, 0.9);
                         // The diagonal is the longest distance within the picture, so d stays
                         // between 0 and 1 wherever the spot lies.
                         const double reach = std::hypot(w, h);
                         what = "spotlight";
                         relight(picture, [=](double x, double y) {
                             const double d = std::hypot(x - cx, y - cy) / reach;
                             // Full light at the spot, 0.425 at half the diagonal, and the floor
                             // of 0.15 from about 0.64 on. Without the floor the factor would turn
                             // negative near d = 1.
                             return std::max(0.15, 1 - 1.3 * d * d - 0.5 * d);
                         });
                     }
                 }
                 return picture;
             });

    list.add("low contrast", 24,
             [](const MatrixSymbol& m, int i, SeededRandom&, View& view, std::string& what) {
                 static constexpr int kDifferences[] = {12, 16, 20, 28, 40, 60};
                 const int difference = kDifferences[i % 6];
                 // Moves on after each round of the six differences, so 24 pictures pair each
                 // difference with dark levels 40, 85, 130 and 175. Picture 8 runs from 85 to 105.
                 // The brightest level, 175 + 60 = 235, still fits a byte.
                 const int dark = 40 + 45 * (i / 6 % 4);
                 what = number(dark) + " to " + number(dark + difference);
                 GreyPicture picture = viewPicture(m, view);
                 setLevels(picture, dark, dark + difference);
                 return picture;
             });

    list.add("light on dark", 24,
             [](const MatrixSymbol& m, int i, SeededRandom&, View& view, std::string&) {
                 view.moduleSize = 3 + i % 4;
                 GreyPicture picture = viewPicture(m, view);
                 // Inverts the finished picture, so the quiet zone turns dark along with the light
                 // modules.
                 invert(picture);
                 return picture;
             });

    list.add("mirrored", 24,
             [](const MatrixSymbol& m, int i, SeededRandom&, View& view, std::string&) {
                 view.moduleSize = 3 + i % 4;
                 view.mirrored = true;
                 return viewPicture(m, view);
             });

    list.add("quiet zone 1", 24,
             [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
                 view.style.quietZone = 1;
                 view.moduleSize = 3 + i % 3;
                 // With no margin the picture is just the symbol and its one-module quiet zone,
                 // ready to be used as it is or pasted onto a ground.
                 view.margin = 0;
                 GreyPicture symbol = viewPicture(m, view);
                 if (i % 3 == 0) {
                     what = "at the picture's edge";
                     return symbol;
                 }
                 const int frame = 24;
                 // A ground of grey 0 to 89, dark enough for the single light module to be all
                 // that parts the symbol from it. The frame is 24 pixels on every side.
                 GreyPicture picture(symbol.width + 2 * frame, symbol.height + 2 * frame,
                                     static_cast<std::uint8_t>(random.below(90)));
                 // The clutter has to be drawn before the paste below, or it would cover the
                 // symbol.
                 if (i % 3 == 2) {
                     addClutter(picture, static_cast<std::uint32_t>(random.below(1 << 30)));
                     what = "in clutter";
                 } else {
                     what = "on a dark ground";
                 }
                 paste(picture, symbol, frame, frame);
                 return picture;
             });

    list.add("small in clutter", 12,
             [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
                 GreyPicture picture(i % 2 ? 1600 : 1280, i % 2 ? 1200 : 960, 235);
                 addClutter(picture, static_cast<std::uint32_t>(random.below(1 << 30)));
                 view.moduleSize = 3 + i % 2;
                 view.degrees = random.uniform(-15, 15);
                 int w = 0, h = 0;
                 // Gives the corners for a picture of the view's own, w by h pixels in size. They
                 // are moved to the chosen place before the projective map is built from them.
                 PaperCorners corners = viewCorners(m, view, w, h);
                 // The view must be smaller than the picture for these ranges to be positive. The
                 // small versions see to that: version 20 has 97 modules, at most 388 pixels
                 // before quiet zone and rotation.
                 const int left = random.below(picture.width - w),
                           top = random.below(picture.height - h);
                 for (PicturePoint& p : corners) {
                     p = {p.x + left, p.y + top};
                 }
                 // Draws straight into the cluttered picture within the box of the view, so the
                 // symbol is sampled once at its final place.
                 drawSymbol(picture, m, view.style,
                            projectiveMap(corners, m.side, view.style.quietZone), Sampling::Area,
                            left, top, left + w, top + h);
                 what = "at " + number(left) + "," + number(top) + ", " + number(view.degrees) +
                        " degrees";
                 return picture;
             },
             {&kSmallVersions});

    list.add("cylinder", 20,
             [](const MatrixSymbol& m, int i, SeededRandom& random, View&, std::string& what) {
                 // From 40 degrees to 135 at index 19. The wider the arc, the more the modules
                 // narrow towards the sides.
                 const double arc = 40 + 5 * i;
                 const double tilt = random.uniform(0.05, 0.3);
                 what = number(arc) + " degrees of the round";
                 return cylinderPicture(m, 4 + i % 2, arc, tilt);
             },
             {&kSmallVersions});

    list.add("jpeg quality 10", 24,
             [](const MatrixSymbol& m, int i, SeededRandom&, View& view, std::string& what) {
                 // From 3 to 8 pixels a module at one fixed quality. JPEG works on blocks of 8 by
                 // 8 pixels, so the number of modules sharing a block falls from several to about
                 // one.
                 view.moduleSize = 3 + i % 6;
                 what = number(view.moduleSize) + " px/module";
                 GreyPicture picture = viewPicture(m, view);
                 jpegRoundTrip(picture, 10);
                 return picture;
             });

    list.add("logo level H", 20,
             [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
                 // From 6% to 22% of the symbol's area, below the roughly 30% of codewords that
                 // level H can restore.
                 const double share = 0.06 + 0.04 * (i % 5);
                 what = number(100 * share) + "% covered";
                 GreyPicture picture = viewPicture(m, view);
                 int w = 0, h = 0;
                 const PicturePoint centre = paperCentre(viewCorners(m, view, w, h));
                 // The share is one of area, so its square root gives the logo's side. For 22% of
                 // a version 1 symbol at 4 pixels a module that is 0.469 * 21 * 4, about 39
                 // pixels.
                 drawLogo(picture, centre.x, centre.y, std::sqrt(share) * m.side * view.moduleSize,
                          static_cast<std::uint32_t>(random.below(1 << 30)));
                 // The 3 after the versions fixes the level to H instead of letting it cycle.
                 return picture;
             },
             {&kAllVersions, 3});

    list.add("round dots", 24,
             [](const MatrixSymbol& m, int i, SeededRandom&, View& view, std::string& what) {
                 static constexpr double kRadii[] = {0.5, 0.45, 0.4, 0.35};
                 view.moduleSize = 5 + i % 2;
                 view.style.dotRadius = kRadii[i % 4];
                 // Changes after each round of the four radii, so every radius is drawn with
                 // square finders and with dotted ones. Picture 6 has radius 0.4 and dotted
                 // finders.
                 view.style.dotFinders = i / 4 % 2 == 1;
                 what = "radius " + number(view.style.dotRadius) +
                        (view.style.dotFinders ? ", finders too" : ", square finders");
                 return viewPicture(m, view);
             });

    // Several of the above at once, moderately, as in a photograph taken by hand.
    list.add(
        "photo-like", 24,
        [](const MatrixSymbol& m, int, SeededRandom& random, View& view, std::string& what) {
            view.moduleSize = random.uniform(2.5, 6);
            view.degrees = random.uniform(0, 360);
            const double most = random.uniform(0, 0.08);
            for (PicturePoint& shift : view.cornerShifts) {
                const double a = random.uniform(0, 2 * M_PI);
                // Unlike in the perspective category, all four corners move by the full distance
                // and differ in direction alone.
                shift = {most * std::cos(a), most * std::sin(a)};
            }
            int w = 0, h = 0;
            PaperCorners corners = viewCorners(m, view, w, h);
            // 20 to 149 pixels of cluttered ground around the view; corners and box below are
            // moved by the same amount.
            const int pad = 20 + random.below(130);
            GreyPicture picture(w + 2 * pad, h + 2 * pad,
                                static_cast<std::uint8_t>(170 + random.below(70)));
            addClutter(picture, static_cast<std::uint32_t>(random.below(1 << 30)));
            for (PicturePoint& p : corners) {
                p = {p.x + pad, p.y + pad};
            }
            drawSymbol(picture, m, view.style, projectiveMap(corners, m.side, view.style.quietZone),
                       Sampling::Area, pad, pad, pad + w, pad + h);
            const double blur = random.uniform(0.1, 0.4);
            const double low = random.uniform(0.5, 0.85);
            const double angle = random.uniform(0, 2 * M_PI);
            const double noise = random.uniform(3, 12);
            const int quality = 35 + random.below(45);
            // The steps from here on follow the order in a camera: the scene's contrast, the lens
            // blur, the light, the sensor's noise, then compression. Blurring after the noise
            // would smooth it away, and compressing earlier would leave out the artefacts that
            // noise causes.
            setLevels(picture, 20 + random.below(40), 200 + random.below(56));
            gaussianBlur(picture, blur * view.moduleSize);
            // The light falls across the whole picture including the padding, so it needs the
            // picture's size and not the w and h of the view.
            const int pw = picture.width, ph = picture.height;
            relight(picture,
                    [=](double x, double y) { return gradientLight(x, y, angle, low, pw, ph); });
            addGaussianNoise(picture, noise, static_cast<std::uint32_t>(random.below(1 << 30)));
            jpegRoundTrip(picture, quality);
            // Rounded for reading: the label is not precise enough to rebuild the picture, which
            // takes the category and the index.
            what = number(std::round(10 * view.moduleSize) / 10) + " px/module, " +
                   number(std::round(view.degrees)) + " degrees, tilt " +
                   number(std::round(100 * most)) + "%, blur " +
                   number(std::round(10 * blur) / 10) + ", light to " +
                   number(std::round(100 * low) / 100) + ", noise " + number(std::round(noise)) +
                   ", jpeg " + number(quality);
            return picture;
        },
        {&kSmallVersions});

    list.addEmpty("no symbol", 6, [](int i, SeededRandom& random, std::string& what) {
        const std::uint32_t seed = static_cast<std::uint32_t>(random.below(1 << 30));
        switch (i % 3) {
            case 0: {
                what = "noise";
                GreyPicture picture(1000, 1000, 128);
                // Sigma 20 for picture 0 and 60 for picture 3.
                addGaussianNoise(picture, 20 + 40 * (i / 3), seed);
                return picture;
            }
            case 1: {
                what = "text and shapes";
                GreyPicture picture(1280, 960, 240);
                addClutter(picture, seed);
                // A second layer from another seed; the same seed would repeat the first layer's
                // shapes.
                addClutter(picture, seed + 1);
                return picture;
            }
            default: {
                // Finder-like squares scattered at many sizes: candidates everywhere, no
                // symbol. (Denser tilings cost zxing-cpp minutes: it tries every triple.)
                what = "finder-like squares";
                GreyPicture picture(1500, 1500);
                for (int k = 0; k < 60; ++k) {
                    // The pixels per module of a seven-module square, so the squares are 7 to 28
                    // pixels wide. Taking 7 * m off the ranges below keeps them inside the
                    // picture.
                    const int m = 1 + random.below(4);
                    drawFinderLike(picture, random.below(picture.width - 7 * m),
                                   random.below(picture.height - 7 * m), m);
                }
                return picture;
            }
        }
    });

    // What photographs show and the categories above do not. A symbol close to the camera
    // and seen strongly from one side fills the frame: the far edge is shorter, and the
    // picture ends a module or two past the symbol.
    list.add("close and tilted", 16,
             [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
                 view.moduleSize = random.uniform(4, 8);
                 view.degrees = random.uniform(-20, 20);
                 view.margin = 0;
                 const double tilt = random.uniform(0.12, 0.25);
                 const int far = i % 4;  // the far edge runs from corner far to the next one
                 // The corners clockwise from the top left, the order that cornerShifts uses as
                 // well.
                 static constexpr PicturePoint kSquare[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                 const PicturePoint a = kSquare[far], b = kSquare[(far + 1) % 4];
                 // The direction along the far edge and the one from it into the symbol. For the
                 // top edge, far = 0, these are (1, 0) and (0, 1); for the right edge (0, 1) and
                 // (-1, 0).
                 const PicturePoint along = {b.x - a.x, b.y - a.y};
                 const PicturePoint inward = {1 - a.x - b.x, 1 - a.y - b.y};
                 for (PicturePoint& shift : view.cornerShifts) {
                     // A little unevenness on all corners. This assigns, so it must come before
                     // the tilt, which is added on top.
                     shift = {random.uniform(-0.02, 0.02), random.uniform(-0.02, 0.02)};
                 }
                 // Both ends of the far edge move towards each other by half the tilt and inward
                 // by a third of it. With a tilt of 0.2 the top edge goes from (0.1, 0.067) to
                 // (0.9, 0.067), 0.8 of its length, before the unevenness.
                 view.cornerShifts[far].x += along.x * tilt / 2 + inward.x * tilt / 3;
                 view.cornerShifts[far].y += along.y * tilt / 2 + inward.y * tilt / 3;
                 view.cornerShifts[(far + 1) % 4].x += -along.x * tilt / 2 + inward.x * tilt / 3;
                 view.cornerShifts[(far + 1) % 4].y += -along.y * tilt / 2 + inward.y * tilt / 3;
                 const GreyPicture picture = viewPicture(m, view);
                 int w = 0, h = 0;
                 const PaperCorners paper = viewCorners(m, view, w, h);
                 // Starts inside out, so that the first corner sets all four bounds.
                 PicturePoint low = {1e9, 1e9}, high = {-1e9, -1e9};
                 for (const PicturePoint& c : kSquare) {
                     // Points are given in modules from the symbol's own corner, so the box
                     // encloses the symbol without its quiet zone.
                     const PicturePoint p = paperPoint(paper, m.side, view.style.quietZone,
                                                       c.x * m.side, c.y * m.side);
                     low = {std::min(low.x, p.x), std::min(low.y, p.y)};
                     high = {std::max(high.x, p.x), std::max(high.y, p.y)};
                 }
                 const double keep = random.uniform(0.8, 2) * view.moduleSize;
                 what = "tilt " + number(std::round(100 * tilt)) + "%, far edge " + number(far) +
                        ", " + number(std::round(view.degrees)) + " degrees, " +
                        number(std::round(10 * keep / view.moduleSize) / 10) + " modules kept";
                 // The crop is measured from the tilted symbol's box, so at the slanted sides more
                 // than the kept width can remain. The + 1 makes up for the fraction that the cast
                 // drops at the right and bottom.
                 return cropped(picture, static_cast<int>(low.x - keep),
                                static_cast<int>(low.y - keep), static_cast<int>(high.x + keep) + 1,
                                static_cast<int>(high.y + keep) + 1);
             },
             {&kSmallVersions});

    // The picture's edge cuts into the quiet zone on one or two sides, down to the symbol.
    list.add("cut quiet zone", 16,
             [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
                 view.moduleSize = 3 + i % 3;
                 view.degrees = random.uniform(-8, 8);
                 const GreyPicture picture = viewPicture(m, view);
                 int w = 0, h = 0;
                 const PaperCorners paper = viewCorners(m, view, w, h);
                 double box[4] = {1e9, 1e9, -1e9, -1e9};  // left, top, right, bottom
                 for (int k = 0; k < 4; ++k) {
                     // k goes round the corners clockwise from the top left: the comparisons give
                     // x = side for 1 and 2, and y = side for 2 and 3.
                     const PicturePoint p =
                         paperPoint(paper, m.side, view.style.quietZone,
                                    (k == 1 || k == 2) * m.side, (k >= 2) * m.side);
                     box[0] = std::min(box[0], p.x);
                     box[1] = std::min(box[1], p.y);
                     box[2] = std::max(box[2], p.x);
                     box[3] = std::max(box[3], p.y);
                 }
                 const double keep = random.uniform(0, 0.6) * view.moduleSize;
                 // Starts as the whole picture; the sides not chosen below keep their full quiet
                 // zone.
                 double cut[4] = {0, 0, static_cast<double>(picture.width),
                                  static_cast<double>(picture.height)};
                 static const char* const kSides[] = {"left", "top", "right", "bottom"};
                 what = "cut to " + number(std::round(10 * keep / view.moduleSize) / 10) +
                        " modules at the";
                 // Even pictures lose one side, left or right, and odd ones two neighbouring
                 // sides: picture 1 the top and the right, picture 3 the bottom and the left. The
                 // -1 stands for no second side.
                 for (int k : {i % 4, i % 2 ? (i + 1) % 4 : -1}) {
                     if (k >= 0) {
                         // Left and top are lower bounds, so what is kept is subtracted there and
                         // added at the right and bottom.
                         cut[k] = k < 2 ? box[k] - keep : box[k] + keep;
                         what += std::string(" ") + kSides[k];
                     }
                 }
                 // Left and top are cut down and right and bottom rounded up, so a fraction of a
                 // pixel widens the crop rather than eating into the symbol.
                 return cropped(picture, static_cast<int>(cut[0]), static_cast<int>(cut[1]),
                                static_cast<int>(std::ceil(cut[2])),
                                static_cast<int>(std::ceil(cut[3])));
             });

    // A bilevel scan at a low resolution: a few pixels per module, the scanner's blur, then
    // its threshold spreads or thins the ink, so modules come out of uneven shapes and sizes.
    list.add("low-resolution scan", 16,
             [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
                 view.moduleSize = random.uniform(1.8, 3.2);
                 view.degrees = random.uniform(-3, 3);
                 view.offset = {random.uniform(0, 1), random.uniform(0, 1)};
                 GreyPicture picture = viewPicture(m, view);
                 // In pixels, unlike the blurs above: it belongs to the scanner and does not grow
                 // with the module size.
                 const double blur = random.uniform(0.3, 0.7);
                 // 70, 100, 130, 160 and 190, on both sides of the middle grey, to get thinned as
                 // well as spread ink. The blur must come first, since it makes the grey edges
                 // that the threshold then moves.
                 const int level = 70 + 30 * (i % 5);
                 gaussianBlur(picture, blur);
                 threshold(picture, level);
                 what = number(std::round(10 * view.moduleSize) / 10) + " px/module, blur " +
                        number(std::round(10 * blur) / 10) + " px, threshold " + number(level);
                 return picture;
             });

    // Paper curved round a bottle in dim light: low levels, the sensor's noise, compression.
    list.add(
        "curved in dim light", 16,
        [](const MatrixSymbol& m, int i, SeededRandom& random, View&, std::string& what) {
            // 50 to 120 degrees in eight steps, each used twice.
            const double arc = 50 + 10 * (i % 8);
            GreyPicture picture = cylinderPicture(m, 4 + i % 3, arc, random.uniform(0.05, 0.25));
            const int dark = 5 + random.below(15);
            // At least 35 and at most 79 levels above the dark one, so the lightest paper is at
            // 98, well under half of full scale.
            const int light = dark + 35 + random.below(45);
            setLevels(picture, dark, light);
            gaussianBlur(picture, random.uniform(0.3, 0.8));
            const double noise = random.uniform(2, 6);
            // Added after the levels are squeezed, so the noise keeps its full strength against
            // the small contrast.
            addGaussianNoise(picture, noise, static_cast<std::uint32_t>(random.below(1 << 30)));
            const int quality = 50 + random.below(40);
            jpegRoundTrip(picture, quality);
            what = number(arc) + " degrees of the round, levels " + number(dark) + " to " +
                   number(light) + ", noise " + number(std::round(noise)) + ", jpeg " +
                   number(quality);
            return picture;
        },
        {&kSmallVersions});

    // Paper seen so obliquely that the symbol is sheared: its corner far from square and each
    // finder a narrow parallelogram whose crossings differ in length well beyond a square's.
    list.add("sheared", 8,
             [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
                 view.moduleSize = random.uniform(4, 7);
                 view.degrees = random.uniform(-30, 30);
                 const double shear = 0.3 + 0.05 * (i % 4);
                 // The top edge climbs and the left edge leans out by the same share.
                 view.cornerShifts[1] = {0, -shear};
                 view.cornerShifts[2] = {-shear, -shear};
                 view.cornerShifts[3] = {-shear, 0};
                 what = "shear " + number(std::round(100 * shear)) + "%, " +
                        number(std::round(view.degrees)) + " degrees";
                 return viewPicture(m, view);
             },
             {&kSmallVersions});

    // New categories belong just before this line: anywhere earlier they would change the salts,
    // and with them the pictures, of those that follow.
    return list.take();
}

}  // namespace glyphor::test
