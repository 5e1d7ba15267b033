// Rectangular symbols, ours and zint's, read through the whole reader from pictures: every
// size, small and large modules, turned, in perspective, blurred, noisy, light on dark and
// mirrored; never a wrong text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "encoder/rmqr_encoder.h"
#include "encoder/symbol_encoder.h"
#include "glyphor/reading.h"
#include "reader/symbol_reader.h"
#include "support/grey_picture.h"
#include "support/picture_generator.h"
#include "support/process.h"
#include "support/zint_dump.h"
#include "symbology/decode_error.h"

namespace glyphor {
namespace {

// How picture() sees the paper; as it stands, a Shot gives an upright front view at 4 pixels a
// module. The shifts follow the paper's corners in the order top left, top right, bottom right,
// bottom left.
struct Shot {
    double moduleSize = 4;
    double degrees = 0;
    // Each paper corner moved by this share of the paper's height (perspective).
    std::array<test::PicturePoint, 4> shifts{};
    // White modules on each side of the symbol. A 59 x 13 symbol with 2 of them makes paper of 63
    // x 17 modules, 252 x 68 pixels at 4 pixels a module.
    int quiet = 2;
    bool mirrored = false;  // seen from behind the paper
};

// Solves the projective map taking the unit square's corners to q (homography by the
// square-to-quad formula).
struct SquareToQuad {
    // Coefficients of x = (a u + b v + c) / (g u + h v + 1) and y = (d u + e v + f) / (g u + h v +
    // 1). The corners (0,0), (1,0), (1,1), (0,1) go to q[0], q[1], q[2], q[3] in that order, so q
    // must run around the outline and not cross it.
    double a, b, c, d, e, f, g, h;
    explicit SquareToQuad(const std::array<test::PicturePoint, 4>& q) {
        const double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x;
        const double dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y;
        // Both sums are zero when q is a parallelogram. Then g and h are zero too and the map is
        // affine, as in every shot without shifts.
        const double sx = q[0].x - q[1].x + q[2].x - q[3].x;
        const double sy = q[0].y - q[1].y + q[2].y - q[3].y;
        // Zero when q[1], q[2] and q[3] lie on one line, so the caller must pass a real
        // quadrilateral.
        const double det = dx1 * dy2 - dx2 * dy1;
        g = (sx * dy2 - dx2 * sy) / det;
        h = (dx1 * sy - sx * dy1) / det;
        // At u = 1, v = 0 the map gives (a + c) / (g + 1), which this choice of a makes exactly
        // q[1].x; the b, d and e below follow from the corners in the same way.
        a = q[1].x - q[0].x + g * q[1].x;
        b = q[3].x - q[0].x + h * q[3].x;
        c = q[0].x;
        d = q[1].y - q[0].y + g * q[1].y;
        e = q[3].y - q[0].y + h * q[3].y;
        f = q[0].y;
    }
    // Picture point to unit-square coordinates.
    bool inverse(double x, double y, double& u, double& v) const {
        // Solve x = (a u + b v + c) / (g u + h v + 1), y likewise.
        const double A = a - g * x, B = b - h * x, C = x - c;
        const double D = d - g * y, E = e - h * y, F = y - f;
        const double det = A * E - B * D;
        // A point with no single solution returns false and leaves u and v untouched, so the
        // caller must not use them then.
        if (std::abs(det) < 1e-12) {
            return false;
        }
        // Cramer's rule. The results are not clamped: a point off the paper gives a value below 0
        // or above 1, and the caller sorts these out.
        u = (C * E - B * F) / det;
        v = (A * F - C * D) / det;
        return true;
    }
};

// The symbol on white paper with its quiet zone, seen as the shot says, 3 x 3 samples a pixel.
test::GreyPicture picture(const ModuleMatrix& modules, int width, int height, const Shot& shot) {
    // Paper size in pixels, quiet zone included. The margin further down is extra white around the
    // seen paper, in pixels whatever the module size.
    const double pw = (width + 2 * shot.quiet) * shot.moduleSize;
    const double ph = (height + 2 * shot.quiet) * shot.moduleSize;
    const double turn = shot.degrees * std::numbers::pi / 180;
    const double margin = 10;
    std::array<test::PicturePoint, 4> q = {test::PicturePoint{0, 0}, {pw, 0}, {pw, ph}, {0, ph}};
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (int k = 0; k < 4; ++k) {
        // The paper is centred on the origin first so that it turns about its middle. The shifts
        // are added before the turn, so the perspective turns with the paper. Both directions are
        // scaled by the height, which keeps the distortion of a long, low symbol in proportion to
        // its short side.
        const double x = q[k].x - pw / 2 + shot.shifts[k].x * ph;
        const double y = q[k].y - ph / 2 + shot.shifts[k].y * ph;
        // As y grows downwards, positive degrees turn the paper clockwise in the picture.
        q[k] = {x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn)};
        minX = std::min(minX, q[k].x);
        minY = std::min(minY, q[k].y);
        maxX = std::max(maxX, q[k].x);
        maxY = std::max(maxY, q[k].y);
    }
    for (auto& p : q) {
        // Moves the box around the turned corners to (10, 10), so that no part of the paper falls
        // outside the picture.
        p = {p.x - minX + margin, p.y - minY + margin};
    }
    // The cast drops a fraction of a pixel, which comes off the white margin and not off the
    // paper. An upright 59 x 13 symbol at 4 pixels a module gives 272 x 88.
    test::GreyPicture out(static_cast<int>(maxX - minX + 2 * margin),
                          static_cast<int>(maxY - minY + 2 * margin));
    // The map is used backwards, from picture to paper, so every pixel gets a value; drawing the
    // modules forwards could leave gaps between them once turned.
    const SquareToQuad map(q);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int dark = 0;
            for (int sy = 0; sy < 3; ++sy) {
                for (int sx = 0; sx < 3; ++sx) {
                    double u = 0, v = 0;
                    // Samples lie at 1/6, 1/2 and 5/6 of the pixel both ways, never on its edge.
                    // One that has no place on the paper counts as light.
                    if (!map.inverse(x + (sx + 0.5) / 3, y + (sy + 0.5) / 3, u, v)) {
                        continue;
                    }
                    // Flipped on the paper, after the inverse map, so the outline with its turn
                    // and shifts stays as it is and only the content is seen from behind.
                    if (shot.mirrored) {
                        u = 1 - u;
                    }
                    // With a width of 59 and a quiet zone of 2, u = 0.5 gives 31.5, floored to 31,
                    // less 2: column 29, the middle one. Floor and not a plain cast, which would
                    // round -0.3 up to 0 and, without a quiet zone, take a point beside the paper
                    // for the first column.
                    const int mx =
                        static_cast<int>(std::floor(u * (width + 2 * shot.quiet))) - shot.quiet;
                    const int my =
                        static_cast<int>(std::floor(v * (height + 2 * shot.quiet))) - shot.quiet;
                    // The bounds come first because the matrix may be indexed only inside the
                    // symbol. Quiet zone, margin and all that lies beyond stay light.
                    if (mx >= 0 && my >= 0 && mx < width && my < height &&
                        modules[moduleIndex(mx, my)] != 0) {
                        ++dark;
                    }
                }
            }
            // Nine dark samples give 0 and none gives 255; four give 255 - 113 = 142, so edges
            // crossing a pixel come out grey.
            out.at(x, y) = static_cast<std::uint8_t>(255 - dark * 255 / 9);
        }
    }
    return out;
}

// A symbol together with what its reading must say. The size is an index into rmqrSizes, counted
// from 0, and the level uses the encoder's numbers, here 1 or 3.
struct Made {
    std::string text;
    int size;
    int ecLevel;
    ModuleMatrix modules;
};

Made ours(int size, int ecLevel, const std::string& text) {
    auto e = std::make_unique<RmqrEncoder>();
    RmqrEncoder::SizeChoice choice;
    choice.size = size;
    // EXPECT and not ASSERT, which GoogleTest allows only in functions returning void. After a
    // failure the matrix is still returned and the test goes on.
    EXPECT_TRUE(e->encode(ecLevel, choice, text)) << size;
    return {text, size, ecLevel, e->modules};
}

// The reading's text, or what failed.
std::string readText(const test::GreyPicture& p, int& size) {
    // Only a DecodeError becomes text; another exception leaves this function and fails the test
    // that called it.
    try {
        const SymbolReading r = readSymbol(test::toRaster(p));
        // The reader counts versions from 1 and the tables here from 0, so version 1 is size 0. A
        // symbol read as another symbology gives -1, a failed reading -2, and neither can equal an
        // expected size.
        size = r.symbology == Symbology::Rmqr ? r.version - 1 : -1;
        return r.text;
    } catch (const DecodeError& e) {
        size = -2;
        return std::string("failed: ") + e.what();
    }
}

// Even sizes take level 1 and odd ones level 3. The text is short enough for the smallest symbols
// and names its size, so a mix-up of sizes shows in the text as well.
TEST(RmqrReadingTest, ReadsEverySizeUpright) {
    for (int size = 0; size < kRmqrSizeCount; ++size) {
        const Made m = ours(size, size % 2 == 0 ? 1 : 3, "R" + std::to_string(size));
        const RmqrSize& s = rmqrSizes[size];
        int readSize = -1;
        EXPECT_EQ(readText(picture(m.modules, s.width, s.height, Shot{}), readSize), m.text)
            << size;
        EXPECT_EQ(readSize, size);
    }
}

// zint's symbol of the size and level, as its --dump draws it.
Made zints(int size, int ecLevel, const std::string& text,
           const std::vector<std::string>& options = {}) {
    // zint counts versions from 1, so size 0 is asked for as --vers=1. Its levels run from 1 to 4
    // where ours run from 0 to 3: level 1 becomes 2 and level 3 becomes 4.
    std::vector<std::string> argv = {"-b",
                                     "RMQR",
                                     "--vers=" + std::to_string(size + 1),
                                     "--secure=" + std::string(ecLevel == 1 ? "2" : "4"),
                                     "-d",
                                     text};
    argv.insert(argv.end(), options.begin(), options.end());
    const std::vector<std::string> rows = test::zintDumpRows(ZINT, argv);
    EXPECT_FALSE(rows.empty()) << size;
    Made m{text, size, ecLevel, {}};
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // Bounded by the row's own length too, so a dump shorter than expected is never read past
        // its end; the missing modules are simply not set.
        for (int x = 0; x < rmqrSizes[size].width && x < static_cast<int>(rows[y].size()); ++x) {
            m.modules[moduleIndex(x, static_cast<int>(y))] =
                rows[y][static_cast<std::size_t>(x)] == '1';
        }
    }
    return m;
}

// A few sizes of every height and width, both makers.
std::vector<Made> symbols() {
    std::vector<Made> out;
    const int sizes[] = {0, 4, 6, 10, 13, 17, 20, 24, 26, 27, 31};
    int k = 0;
    for (int size : sizes) {
        // The level changes with every symbol and the maker with every third, so both makers
        // appear at both levels: zint makes size 0 at level 1 and size 10 at level 3.
        const int level = k % 2 == 0 ? 1 : 3;
        const std::string text = "RMQR " + std::to_string(size);
        // The table's second index is 0 for level 1 and 1 for level 3, not the level itself.
        const int room = rmqrSizes[size].dataCodewords[level == 1 ? 0 : 1];
        // With fewer than six data codewords the symbol carries just its number: size 4 would hold
        // "4" instead of "RMQR 4".
        const std::string fitted = room < 6 ? std::to_string(size) : text;
        out.push_back(k % 3 == 0 ? zints(size, level, fitted) : ours(size, level, fitted));
        ++k;
    }
    return out;
}

// A failed reading is reported once, with the reader's message, and the comparisons are skipped,
// as they would only repeat it. A reading that succeeds must match in both text and size.
void expectRead(const Made& m, const test::GreyPicture& p, const std::string& what, int& failures) {
    int readSize = -1;
    const std::string text = readText(p, readSize);
    if (text.rfind("failed: ", 0) == 0) {
        ++failures;
        ADD_FAILURE() << what << " size " << m.size << ": " << text;
        return;
    }
    EXPECT_EQ(text, m.text) << what << " size " << m.size;
    EXPECT_EQ(readSize, m.size) << what;
}

// Upright, with whole pixels a module and the paper starting at pixel 10, module edges fall on
// pixel edges. Every pixel is then plain black or white, even at one pixel a module.
TEST(RmqrReadingTest, ReadsFromOneToEightPixelsAModule) {
    int failures = 0;
    for (const Made& m : symbols()) {
        const RmqrSize& s = rmqrSizes[m.size];
        for (double px : {1.0, 2.0, 3.0, 4.0, 6.0, 8.0}) {
            Shot shot;
            shot.moduleSize = px;
            expectRead(m, picture(m.modules, s.width, s.height, shot), std::to_string(px) + " px",
                       failures);
        }
    }
}

// Below three pixels a module the pixels mix neighbouring modules as a sensor does, or take
// one of them, wherever the grid falls on the pixels; each symbol reads, zint's and ours.
TEST(RmqrReadingTest, ReadsSmallModulesWhereverTheyFallOnThePixels) {
    // The offsets are fractions of a pixel, so module edges fall inside pixels, unlike in the
    // pictures of the test above.
    const struct {
        double moduleSize;
        test::Sampling sampling;
        test::PicturePoint offset;
    } cases[] = {
        {2, test::Sampling::Area, {0.5, 0.5}},    {2, test::Sampling::Area, {0.25, 0.75}},
        {2, test::Sampling::Area, {0.9, 0.1}},    {1.75, test::Sampling::Area, {0.5, 0.5}},
        {2, test::Sampling::Nearest, {0.3, 0.6}}, {1, test::Sampling::Nearest, {0.1, 0.8}},
    };
    int failures = 0;
    for (const auto& c : cases) {
        for (const Made& m : symbols()) {
            test::MatrixSymbol symbol;
            symbol.modules = m.modules;
            // For a rectangular symbol side is the width, and rows must be set as well to give the
            // height.
            symbol.side = rmqrSizes[m.size].width;
            symbol.rows = rmqrSizes[m.size].height;
            test::View view;
            view.moduleSize = c.moduleSize;
            view.sampling = c.sampling;
            view.offset = c.offset;
            view.style.quietZone = 2;
            expectRead(m, test::viewPicture(symbol, view),
                       std::to_string(c.moduleSize) +
                           (c.sampling == test::Sampling::Area ? " px area" : " px nearest") +
                           " offset " + std::to_string(c.offset.x) + "," +
                           std::to_string(c.offset.y),
                       failures);
        }
    }
}

TEST(RmqrReadingTest, ReadsTurnedEveryFifteenDegrees) {
    int failures = 0;
    const std::vector<Made> list = symbols();
    for (int degrees = 0; degrees < 360; degrees += 15) {
        // There are 24 angles for 11 symbols, so the list is gone through again and again: 165
        // degrees is step 11 and comes back to the first symbol.
        const Made& m = list[static_cast<std::size_t>(degrees / 15) % list.size()];
        const RmqrSize& s = rmqrSizes[m.size];
        Shot shot;
        shot.moduleSize = 3;
        shot.degrees = degrees;
        expectRead(m, picture(m.modules, s.width, s.height, shot),
                   std::to_string(degrees) + " degrees", failures);
    }
}

TEST(RmqrReadingTest, ReadsInPerspectiveBlurredNoisyLightOnDarkAndMirrored) {
    int failures = 0;
    const std::vector<Made> list = symbols();
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Made& m = list[k];
        const RmqrSize& s = rmqrSizes[m.size];
        Shot tilted;
        tilted.moduleSize = 4;
        tilted.degrees = 20.0 * k;
        // With a 13 module symbol the paper is 68 pixels high, so the first corner moves 10.2
        // pixels right and 6.8 down. The four shifts differ, so the outline is no parallelogram
        // and the map is truly projective.
        tilted.shifts = {test::PicturePoint{0.15, 0.1}, {-0.1, 0.0}, {0.0, -0.15}, {0.1, 0.05}};
        expectRead(m, picture(m.modules, s.width, s.height, tilted), "perspective", failures);

        Shot plain;
        plain.moduleSize = 4;
        // Blur, noise and inversion change the picture in place, so each starts from a newly drawn
        // one and the effects do not add up.
        test::GreyPicture blurred = picture(m.modules, s.width, s.height, plain);
        test::gaussianBlur(blurred, 1.2);
        expectRead(m, blurred, "blur", failures);

        test::GreyPicture noisy = picture(m.modules, s.width, s.height, plain);
        test::addGaussianNoise(noisy, 40, static_cast<std::uint32_t>(k));
        expectRead(m, noisy, "noise", failures);

        test::GreyPicture inverted = picture(m.modules, s.width, s.height, plain);
        test::invert(inverted);
        expectRead(m, inverted, "light on dark", failures);

        Shot mirrored;
        // Modules of 3, 4 and 5 pixels in turn.
        mirrored.moduleSize = 3 + k % 3;
        mirrored.degrees = 33.0 * k;
        mirrored.mirrored = true;
        // These are the symbols with 3 pixel modules, which are also the ones zint made; they are
        // put in perspective besides being mirrored.
        if (k % 3 == 0) {
            mirrored.shifts = {
                test::PicturePoint{0.05, 0.0}, {-0.05, 0.05}, {0.0, -0.05}, {0.05, 0.0}};
        }
        expectRead(m, picture(m.modules, s.width, s.height, mirrored), "mirrored", failures);
    }
}

// Everything a reading says of its data, through the reader and through the library.
std::string whatIsRead(const test::GreyPicture& p) {
    // All goes into one string so that two symbols can be compared at once and a difference shows
    // in full. Version, size and level are left out, since these may differ between symbols of the
    // same content.
    std::string out;
    try {
        const SymbolReading r = readSymbol(test::toRaster(p));
        out = "text '" + r.text + "' eci " + std::to_string(r.content.eci) + " fnc1 " +
              std::to_string(static_cast<int>(r.content.fnc1)) + " " +
              r.content.symbologyIdentifier + (r.content.charsetDeclared ? " declared" : "");
        // The runs carry the bytes with their ECI, so a difference shows here even where the
        // converted text is the same.
        for (const TextRun& run : r.content.runs) {
            out += " run " + std::to_string(run.eci) + " '" + run.bytes + "'";
        }
    } catch (const DecodeError& e) {
        return std::string("failed: ") + e.what();
    }
    const Readings all = readSymbols(p.pixels.data(), p.width, p.height, 1);
    if (all.symbols().empty()) {
        return out + "; the library reads nothing";
    }
    const ReadResult& r = all.symbols().front();
    return out + "; library '" + r.text() + "' eci " + std::to_string(r.eci()) + " " +
           r.symbologyIdentifier() + " " + r.charsetName() +
           (r.charsetFromSymbol() ? " from the symbol" : "");
}

// ECI and GS1 data, ours and zint's: read as a QR Code of the same content reads, text,
// charset, ECI, FNC1 and symbology identifier alike.
TEST(RmqrReadingTest, EciAndGs1ReadAsInQrCode) {
    // One content in two spellings. Our encoders take stored, the bytes as they go into the
    // symbol; zint takes UTF-8 or bracketed GS1 data and converts it itself. In the Latin-1 case
    // the same letter is the byte FC in stored and C3 BC in zintData. An eci of -1 declares none.
    struct Case {
        const char* what;
        int eci;
        bool gs1;
        bool kanji;
        std::string stored;
        std::string zintData;
        std::vector<std::string> zintOptions;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows: "\xAA"
    // directly before "ABC123" would be read as one number. In the GS1 data the 1D byte ends a
    // field of variable length; field 01 has a fixed length and needs none.
    const Case cases[] = {
        {"UTF-8",
         26,
         false,
         false,
         "Gr\xC3\xBC\xC3\x9F \xE2\x9C\x93",
         "Gr\xC3\xBC\xC3\x9F \xE2\x9C\x93",
         {"--eci=26"}},
        {"Latin-1",
         3,
         false,
         false,
         "Gr\xFC\xDF\xE9 42",
         "Gr\xC3\xBC\xC3\x9F\xC3\xA9 42",
         {"--eci=3"}},
        {"Shift JIS Kanji",
         20,
         false,
         true,
         "\x93\x5F\xE4\xAA"
         "ABC123",
         "\xE7\x82\xB9\xE8\x8C\x97"
         "ABC123",
         {"--eci=20"}},
        {"GS1 separated",
         -1,
         true,
         false,
         "10ABC123\x1D"
         "21XYZ",
         "[10]ABC123[21]XYZ",
         {"--gs1"}},
        {"GS1 with a percent sign",
         -1,
         true,
         false,
         "0109501101530003"
         "10AB%12",
         "[01]09501101530003[10]AB%12",
         {"--gs1"}},
    };
    Shot shot;
    shot.moduleSize = 4;
    // The same 77 x 13 must be given to picture() below, as a Made carries no width or height.
    const int zintSize = rmqrSizeIndex(77, 13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SymbolEncoder::Extensions e;
        e.eci = c.eci;
        e.fnc1First = c.gs1;
        e.kanji = c.kanji;
        auto qr = std::make_unique<SymbolEncoder>();
        qr->extensions = e;
        ASSERT_TRUE(qr->encode(1, 0, false, -1, std::string_view(c.stored)));
        const std::string expected = whatIsRead(picture(qr->modules, qr->width, qr->height, shot));
        // Without this, a QR Code that failed to read could match a rectangular symbol failing
        // with the same message, and the case would pass.
        ASSERT_EQ(expected.rfind("failed", 0), std::string::npos) << expected;

        auto rmqr = std::make_unique<RmqrEncoder>();
        rmqr->stream.extensions = e;
        // No size is asked for, so the picture takes width and height from the encoder afterwards.
        // The level differs from the QR Code's, which the compared string does not show.
        ASSERT_TRUE(rmqr->encode(3, {}, c.stored));
        EXPECT_EQ(whatIsRead(picture(rmqr->modules, rmqr->width, rmqr->height, shot)), expected)
            << "ours";
        const Made z = zints(zintSize, 1, c.zintData, c.zintOptions);
        EXPECT_EQ(whatIsRead(picture(z.modules, 77, 13, shot)), expected) << "zint's";
    }
}

// One picture with a QR Code, a Micro QR and a rectangular symbol: reading every symbol gives
// all three, each saying its symbology.
TEST(RmqrReadingTest, EverySymbolOfAPictureWithTheOtherSymbologies) {
    auto qr = std::make_unique<SymbolEncoder>();
    ASSERT_TRUE(qr->encode(1, 0, false, -1, "QR CODE BESIDE"));
    auto micro = std::make_unique<SymbolEncoder>();
    ASSERT_TRUE(micro->encodeMicro(1, 0, false, -1, "MICRO"));
    const Made r = ours(rmqrSizeIndex(59, 13), 1, "RECTANGULAR");
    Shot shot;
    shot.moduleSize = 4;
    const test::GreyPicture a = picture(qr->modules, qr->width, qr->height, shot);
    const test::GreyPicture b = picture(micro->modules, micro->width, micro->height, shot);
    const test::GreyPicture c = picture(r.modules, 59, 13, shot);
    // Wide enough for the two upper pictures with a gap of 10 pixels, or for the lower one if that
    // is wider.
    test::GreyPicture all(std::max(a.width + b.width + 10, c.width), a.height + c.height + 10);
    test::paste(all, a, 0, 0);
    test::paste(all, b, a.width + 10, 0);
    test::paste(all, c, 0, a.height + 10);
    const std::vector<SymbolReading> readings = readAllSymbols(test::toRaster(all));
    // An assertion, because the checks below index three readings. They also rely on the order:
    // the upper row from left to right, then the lower one.
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[0].text, "QR CODE BESIDE");
    EXPECT_EQ(readings[0].symbology, Symbology::QrCode);
    EXPECT_EQ(readings[1].text, "MICRO");
    EXPECT_EQ(readings[1].symbology, Symbology::MicroQr);
    EXPECT_EQ(readings[2].text, "RECTANGULAR");
    EXPECT_EQ(readings[2].symbology, Symbology::Rmqr);
    EXPECT_EQ(readings[2].width, 59);
    EXPECT_EQ(readings[2].height, 13);
}

}  // namespace
}  // namespace glyphor
