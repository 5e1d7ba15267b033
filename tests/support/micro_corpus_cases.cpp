/*
 * Generates reading tests for small symbols: each category pairs a symbol kind with one way of
 * spoiling its picture. For a picture index, a maker first turns random text into a symbol, with
 * the text cut until it fits the wanted size, and then the category's change draws it. The random
 * choices come from seeds computed from the category number and the index, so a picture can be
 * made again alone and in any order. Nothing is drawn until a category's make function is called.
 */
#include "support/micro_corpus_cases.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>

#include "encoder/rmqr_encoder.h"
#include "encoder/symbol_encoder.h"
#include "support/micro_peers.h"
#include "support/picture_generator.h"
#include "support/process.h"
#include "support/seeded_random.h"
#include "symbology/micro_tables.h"
#include "symbology/rmqr_tables.h"

namespace glyphor::test {
namespace {

// The text is exactly what went into the symbol, and so what a reader must give back. A default
// Made, with empty text, stands for a symbol that could not be made.
struct Made {
    MatrixSymbol symbol;
    std::string text;
    std::string label;
};

// Characters a symbol of the kind holds: digits (M1), upper-case codes (M2), or words,
// numbers and codes mixed, so that makers switch modes.
enum class Characters { Digits, Codes, Mixed };

std::string textOf(Characters kind, int length, SeededRandom& random) {
    // The 45 characters of QR's alphanumeric mode; below(45) must match their count.
    static const char kCodes[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $%*+-./:";
    std::string text;
    while (static_cast<int>(text.size()) < length) {
        // Only mixed text draws a number here; the other kinds always take the same case.
        const int pick = kind == Characters::Mixed   ? random.below(3)
                         : kind == Characters::Codes ? 1
                                                     : 0;
        switch (pick) {
            case 0:
                text += static_cast<char>('0' + random.below(10));
                break;
            case 1:
                text += kCodes[random.below(45)];
                break;
            default:
                // A word of one to six letters and a space. Lower case is outside the alphanumeric
                // set, so it pushes the makers into byte mode.
                for (int n = 1 + random.below(6); n > 0; --n) {
                    text += static_cast<char>('a' + random.below(26));
                }
                text += ' ';
        }
    }
    // The last word can overshoot the length, so the text is cut back to it.
    text.resize(length);
    return text;
}

// The longest prefix of the text, from `length` down, that the maker puts into a symbol of
// exactly the wanted width; an empty text when none fits in a few tries.
Made fitted(const std::string& text, int length,
            const std::function<MatrixSymbol(const std::string&)>& make, int width) {
    // Each try drops about a tenth: from 20 the lengths go 18, 16, 14, 12, 10, 9 and on to 4 at
    // the twelfth try. A length of 1 becomes 0 and ends the loop.
    for (int tries = 0; length > 0 && tries < 12; ++tries, length = length * 9 / 10) {
        Made made;
        made.text = text.substr(0, length);
        made.symbol = make(made.text);
        // A failed make has side 0, which never equals a wanted width, so failures need no check
        // of their own.
        if (made.symbol.side == width) {
            return made;
        }
    }
    return {};
}

// Indexed by level: 0 is L, 1 is M, 2 is Q.
constexpr const char* kMicroLevelNames = "LMQ";

// Micro QR picture i: M1 to M4 in turn, each version's levels in turn, and the makers in turn.
Made microSymbol(const std::string& qrencode, const std::string& zint, int i, std::uint32_t seed) {
    SeededRandom random(seed);
    const int version = 1 + i % 4;
    const int levels = version == 1 ? 1 : version == 4 ? 3 : 2;
    // The level moves on once per round of four versions: pictures 3, 7 and 11 are all M4, at
    // levels 0, 1 and 2.
    const int level = i / 4 % levels;
    const Characters kind = version == 1   ? Characters::Digits
                            : version == 2 ? Characters::Codes
                                           : Characters::Mixed;
    const int side = microSide(version);
    auto encoder = std::make_unique<SymbolEncoder>();
    auto oursOf = [&](const std::string& text) {
        MatrixSymbol s;
        // When the text doesn't fit, the symbol stays empty and fitted tries a shorter one.
        if (encoder->encodeMicro(level, version, false, -1, text)) {
            s.modules = encoder->modules;
            s.side = encoder->width;
        }
        return s;
    };
    // The most characters our encoder fits, then somewhat fewer for the maker.
    const std::string text = textOf(kind, microDataBits(version, level) / 3, random);
    // The starting length is a bound no text can pass, since even digits, the densest characters
    // here, take more than three bits each.
    const Made most = fitted(text, static_cast<int>(text.size()), oursOf, side);
    // Between half and all of what fits, rounded: 9 characters at a factor of 0.5 give 5. If
    // nothing fitted, the length is 0 and the result is an empty Made.
    const int length = static_cast<int>(most.text.size() * random.uniform(0.5, 1.0) + 0.5);
    // Pictures 0 to 7 get makers 0, 1, 2, 0, 2, 0, 1, 2, so a version meets a different maker in
    // its second round.
    const int maker = (i + i / 4) % 3;
    Made made;
    std::string by = "ours";
    if (maker == 1 && !qrencode.empty()) {
        by = "qrencode";
        made = fitted(
            text, length,
            [&](const std::string& t) { return qrencodeMicroWith(qrencode, t, version, level); },
            side);
    } else if (maker == 2 && !zint.empty()) {
        by = "zint";
        made = fitted(
            text, length,
            [&](const std::string& t) { return zintMicroWith(zint, t, version, level, -1, false); },
            side);
    } else {
        made = fitted(text, length, oursOf, side);
    }
    made.label = "M" + std::to_string(version) +
                 (version == 1 ? std::string() : std::string("-") + kMicroLevelNames[level]) + " " +
                 by;
    return made;
}

// zint's rectangular symbol of the size (0..31) and level (M 0, H 1), read from its dump.
MatrixSymbol zintRmqr(const std::string& zint, const std::string& text, int size, int level) {
    MatrixSymbol symbol;
    // zint counts sizes from 1, so size 0 is asked for as --vers=1.
    const ProcessResult r = runProcess({zint, "-b", "RMQR", "--vers=" + std::to_string(size + 1),
                                        "--secure=" + std::string(level == kRmqrLevelM ? "2" : "4"),
                                        "--dump", "-d", text});
    if (r.exitCode != 0) {
        return symbol;
    }
    const RmqrSize& s = rmqrSizes[size];
    std::istringstream lines(r.out);
    std::string line;
    int y = 0;
    while (std::getline(lines, line) && y < s.height) {
        int x = 0;
        for (char c : line) {
            if (c == ' ') {
                continue;
            }
            const int nibble = std::stoi(std::string(1, c), nullptr, 16);
            // Each hex digit holds four modules, leftmost in the high bit: 9 is dark, light,
            // light, dark. The width test drops padding bits, so 43 modules take 11 digits and the
            // 44th bit is ignored.
            for (int b = 3; b >= 0 && x < s.width; --b, ++x) {
                symbol.modules[moduleIndex(x, y)] = (nibble >> b) & 1;
            }
        }
        ++y;
    }
    // The size is set only when all rows came; a short dump keeps side 0 and counts as failed.
    if (y == s.height) {
        symbol.side = s.width;
        symbol.rows = s.height;
    }
    return symbol;
}

// Sizes of every height and width, spread so that each category meets other ones.
constexpr int kRmqrSizes[] = {0, 6, 12, 19, 25, 31, 10, 3, 16, 23, 28, 8, 14, 21, 5, 27};

// rMQR picture i: a size of the list (shifted by the category), levels M and H in turn, our
// encoder and zint in turn.
Made rmqrSymbol(const std::string& zint, int i, int salt, std::uint32_t seed) {
    SeededRandom random(seed);
    constexpr int kSizes = sizeof kRmqrSizes / sizeof kRmqrSizes[0];
    // Categories start three entries apart: salt 6 begins at entry 18 % 16 = 2, size 12, and salt
    // 7 at entry 5, size 31.
    const int size = kRmqrSizes[(i + 3 * salt) % kSizes];
    // Levels change every two pictures and makers every one, so four pictures in a row cover both
    // levels with both makers.
    const int level = i / 2 % 2 == 0 ? kRmqrLevelM : kRmqrLevelH;
    const RmqrSize& s = rmqrSizes[size];
    auto encoder = std::make_unique<RmqrEncoder>();
    auto oursOf = [&](const std::string& text) {
        MatrixSymbol m;
        RmqrEncoder::SizeChoice choice;
        choice.size = size;
        // The encoder's level numbers are 1 for M and 3 for H, not the 0 and 1 that index the size
        // table.
        if (encoder->encode(level == kRmqrLevelM ? 1 : 3, choice, text)) {
            m.modules = encoder->modules;
            m.side = encoder->width;
            m.rows = encoder->height;
        }
        return m;
    };
    // Two characters per codeword leave four bits for each, a generous start that fitted then cuts
    // down.
    const std::string text = textOf(Characters::Mixed, s.dataCodewords[level] * 2, random);
    const Made most = fitted(text, static_cast<int>(text.size()), oursOf, s.width);
    const int length = static_cast<int>(most.text.size() * random.uniform(0.5, 1.0) + 0.5);
    const bool byZint = i % 2 == 1 && !zint.empty();
    Made made =
        byZint ? fitted(
                     text, length,
                     [&](const std::string& t) { return zintRmqr(zint, t, size, level); }, s.width)
               : fitted(text, length, oursOf, s.width);
    made.label = "R" + std::to_string(s.height) + "x" + std::to_string(s.width) +
                 (level == kRmqrLevelM ? "-M" : "-H") + (byZint ? " zint" : " ours");
    return made;
}

std::string number(double v) {
    char buffer[32];
    // %g drops trailing zeros, so labels read 3 or 2.5.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// What a category does to its symbol's view: the picture, and a word on how it was made.
using Change =
    std::function<GreyPicture(const MatrixSymbol&, int index, SeededRandom&, View&, std::string&)>;

struct NamedChange {
    const char* name;
    Change change;
};

std::vector<NamedChange> changes() {
    return {
        {"small modules",
         [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
             static constexpr double kSizes[] = {1.5, 2, 2.5, 3};
             // Sizes change with each picture and sampling every four, so eight pictures cover all
             // eight pairs: picture 5 has 2 pixels per module, nearest.
             view.moduleSize = kSizes[i % 4];
             view.sampling = i / 4 % 2 == 0 ? Sampling::Area : Sampling::Nearest;
             view.offset = {random.uniform(0, 1), random.uniform(0, 1)};
             what = number(view.moduleSize) + " px/module" +
                    (view.sampling == Sampling::Area ? " area" : " nearest");
             return viewPicture(m, view);
         }},
        {"turned",
         [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
             view.moduleSize = 3 + i % 3;
             // The angle stays at least 5 degrees away from every multiple of 45, so no picture is
             // upright or exactly diagonal. Picture 3 lies between 140 and 175 degrees.
             view.degrees = 45 * i + random.uniform(5, 40);
             what = number(std::round(view.degrees)) + " degrees";
             return viewPicture(m, view);
         }},
        {"perspective",
         [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
             // The limit goes from 0.03 to 0.12. Each corner moves in its own direction by at
             // least half of it: picture 2 has a limit of 0.09 and shifts of 0.045 to 0.09.
             const double most = 0.03 * (1 + i % 4);
             for (PicturePoint& shift : view.cornerShifts) {
                 const double a = random.uniform(0, 2 * M_PI);
                 const double r = most * random.uniform(0.5, 1.0);
                 shift = {r * std::cos(a), r * std::sin(a)};
             }
             view.degrees = random.uniform(-20, 20);
             what = "corners moved up to " + number(100 * most) + "%, " +
                    number(std::round(view.degrees)) + " degrees";
             return viewPicture(m, view);
         }},
        {"noise",
         [](const MatrixSymbol& m, int i, SeededRandom& random, View& view, std::string& what) {
             view.moduleSize = 3 + i % 3;
             // Sigma climbs from 10 to 45 grey levels in steps of 5.
             const double sigma = 10 + 5 * (i % 8);
             what = "sigma " + number(sigma);
             GreyPicture picture = viewPicture(m, view);
             // The noise seed comes from the picture's own generator, so the same index gives the
             // same noise.
             addGaussianNoise(picture, sigma, static_cast<std::uint32_t>(random.below(1 << 30)));
             return picture;
         }},
        {"blur",
         [](const MatrixSymbol& m, int i, SeededRandom&, View& view, std::string& what) {
             view.moduleSize = 4 + i % 3;
             const double sigma = 0.1 + 0.05 * (i % 8);
             what = "sigma " + number(sigma) + " module";
             GreyPicture picture = viewPicture(m, view);
             // Sigma is chosen in modules but applied in pixels: picture 7 has 0.45 module at 5
             // pixels each, so 2.25 pixels.
             gaussianBlur(picture, sigma * view.moduleSize);
             return picture;
         }},
    };
}

std::uint32_t seedOf(int salt, int index) {
    // Salts here run from 1 to 10, and 9 * 6361 is less than 92821, so no two pictures share a
    // seed. Salt 2 with index 3 gives 291190.
    return static_cast<std::uint32_t>(salt * 6361 + index * 92821 + 5);
}

}  // namespace

std::vector<CorpusCategory> microCorpusCategories(const std::string& qrencodeTool,
                                                  const std::string& zintTool) {
    constexpr int kPictures = 8;
    std::vector<CorpusCategory> out;
    int salt = 0;
    for (Symbology symbology : {Symbology::MicroQr, Symbology::Rmqr}) {
        for (const NamedChange& c : changes()) {
            // Salt numbers the categories in loop order, so adding or moving a change gives every
            // later category new pictures.
            ++salt;
            const bool micro = symbology == Symbology::MicroQr;
            // All captures are copies, because make is called after this function has returned and
            // the list from changes() is gone.
            auto make = [qrencodeTool, zintTool, micro, salt, change = c.change](int i) {
                const Made s = micro ? microSymbol(qrencodeTool, zintTool, i, seedOf(salt, i))
                                     : rmqrSymbol(zintTool, i, salt, seedOf(salt, i));
                // The changed seed keeps the view's random numbers apart from those that chose the
                // text.
                SeededRandom random(seedOf(salt, i) ^ 0x2545f491u);
                View view;
                view.style.quietZone = 2;
                std::string what;
                // This must run before the label is put together, since change fills in what.
                GreyPicture picture = change(s.symbol, i, random, view, what);
                return CorpusPicture{s.label + ", " + what, std::move(picture), s.text};
            };
            out.push_back({std::string(micro ? "Micro QR " : "rMQR ") + c.name, kPictures,
                           std::move(make), symbology});
        }
    }
    return out;
}

}  // namespace glyphor::test
