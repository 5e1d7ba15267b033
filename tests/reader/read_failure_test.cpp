// A reading that fails says how far it got: the furthest stage any path reached, its message
// as the stage words it, and the kind the library gives that stage.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <glyphor/glyphor.h>

#include "reader/symbol_reader.h"
#include "support/grey_picture.h"
#include "support/made_symbols.h"
#include "support/picture_generator.h"
#include "support/seeded_random.h"
#include "symbology/decode_error.h"
#include "symbology/symbol_tables.h"

namespace glyphor {
namespace {

// The version is fixed at 2, 25 modules a side, because damaged() and badFormat() change modules
// by position.
test::MatrixSymbol madeSymbol(const std::string& text, Level level) {
    MakeOptions o;
    o.setText(text);
    o.setLevel(level);
    o.setVersion(2);
    return test::matrixOf(makeSymbol(o));
}

// A block of data modules inverted, more codewords than the level corrects.
test::MatrixSymbol damaged() {
    // Level L has the least error correction, so a modest block of damage is enough.
    test::MatrixSymbol s = madeSymbol("damaged beyond correction", Level::L);
    // Columns 9 to 24 and rows 9 to 15 miss the finder patterns, the timing lines, the format
    // information in row and column 8, and the alignment pattern that starts at row 16. The symbol
    // is still located and its format read, so correction is the stage that fails.
    for (int x = 9; x < s.side; ++x) {
        for (int y = 9; y < 16; ++y) {
            // Two of every three modules flip: at y = 9, x = 9 stays (18 % 3 is 0) while 10 and 11
            // change.
            s.modules[moduleIndex(x, y)] ^= (x + y) % 3 != 0;
        }
    }
    return s;
}

// Both copies of the format information more than three bits from every code.
test::MatrixSymbol badFormat() {
    test::MatrixSymbol s = madeSymbol("bad format information", Level::M);
    std::uint32_t stored = 0;
    // The search has no upper bound but must end: each of the 32 codes has 576 words within three
    // bits, at most 18432 of the 32768 possible 15-bit words.
    for (;; ++stored) {
        bool far = true;
        for (std::uint32_t code : formatInfoCodes) {
            // The mask is taken off before comparing, since the codes are held unmasked. Three
            // wrong bits is the most this code can correct.
            far = far && std::popcount((stored ^ formatMask) ^ code) > 3;
        }
        if (far) {
            break;
        }
    }
    // Places of bits 0 to 14 around the top left finder pattern. The list jumps over (8, 6) and
    // (6, 8), which belong to the timing lines.
    static constexpr int kFirst[15][2] = {{8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4},
                                          {8, 5}, {8, 7}, {8, 8}, {7, 8}, {5, 8},
                                          {4, 8}, {3, 8}, {2, 8}, {1, 8}, {0, 8}};
    for (int k = 0; k < 15; ++k) {
        const std::uint8_t bit = (stored >> k) & 1;
        s.modules[moduleIndex(kFirst[k][0], kFirst[k][1])] = bit;
        // The second copy is split: bits 0 to 7 run leftwards from the right edge of row 8, bits 8
        // to 14 run down column 8 from row 18 to row 24. Leaving this copy intact would let the
        // format be recovered from it.
        if (k < 8) {
            s.modules[moduleIndex(s.side - 1 - k, 8)] = bit;
        } else {
            s.modules[moduleIndex(8, s.side - 15 + k)] = bit;
        }
    }
    return s;
}

// Mode indicator 0110 names no mode; the data correct.
test::MatrixSymbol unknownMode() {
    // Each pair is a value and its width in bits. A complete byte segment holding one 'a' comes
    // first, so decoding starts normally and fails at the second mode indicator.
    return test::symbolOfBits(2, 1, {{4, 4}, {1, 8}, {'a', 8}, {6, 4}, {0, 12}});
}

test::GreyPicture lightOnDark(test::GreyPicture picture) {
    test::invert(picture);
    return picture;
}

test::GreyPicture noise() {
    test::GreyPicture p;
    p.width = p.height = 400;
    p.pixels.resize(400 * 400);
    // The fixed seed gives the same noise in every run.
    test::SeededRandom random(7);
    for (std::uint8_t& px : p.pixels) {
        px = random.below(2) == 0 ? 0 : 255;
    }
    return p;
}

TEST(ReadFailure, FurthestStageAndItsKind) {
    test::View upright;
    test::View turned;
    turned.degrees = 40;
    test::View tilted;
    // Three corners move by unequal amounts and one stays, so the outline is no longer a
    // parallelogram and a plain rotation cannot explain it.
    tilted.cornerShifts = {test::PicturePoint{0.06, 0.04}, test::PicturePoint{-0.05, 0.07},
                           test::PicturePoint{0, 0}, test::PicturePoint{0.07, -0.05}};
    test::GreyPicture blank;
    blank.width = blank.height = 200;
    blank.pixels.assign(200 * 200, 255);
    struct Case {
        const char* name;
        test::GreyPicture picture;
        ReadStage stage;
        std::string message;
    };
    // The messages are compared whole, so rewording one in the reader means changing it here too.
    const Case cases[] = {
        {"damaged upright", test::viewPicture(damaged(), upright), ReadStage::Correction,
         "数据纠错失败"},
        {"damaged turned", test::viewPicture(damaged(), turned), ReadStage::Correction,
         "数据纠错失败"},
        {"damaged in perspective", test::viewPicture(damaged(), tilted), ReadStage::Correction,
         "数据纠错失败"},
        {"damaged light on dark", lightOnDark(test::viewPicture(damaged(), upright)),
         ReadStage::Correction, "数据纠错失败"},
        {"bad format information", test::viewPicture(badFormat(), upright), ReadStage::Format,
         "格式信息纠错失败"},
        {"unknown mode upright", test::viewPicture(unknownMode(), upright), ReadStage::Content,
         "不支持的字符集"},
        {"unknown mode turned", test::viewPicture(unknownMode(), turned), ReadStage::Content,
         "不支持的字符集"},
        {"no symbol", blank, ReadStage::Locate, "Invalid number of Finder Pattern detected"},
        {"noise", noise(), ReadStage::Locate, "Invalid number of Finder Pattern detected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Raster raster = test::toRaster(c.picture);
        for (bool all : {false, true}) {
            SCOPED_TRACE(all ? "every symbol" : "one symbol");
            try {
                // The two calls return different types; casting both to void lets them share one
                // conditional expression.
                all ? (void)readAllSymbols(raster) : (void)readSymbol(raster);
                ADD_FAILURE() << "read";
            } catch (const DecodeError& e) {
                EXPECT_EQ(e.stage(), c.stage);
                EXPECT_EQ(std::string(e.what()), c.message);
            }
            // The library gives no symbol, and why, without an exception.
            ReadOptions o;
            o.setAll(all);
            const Readings r =
                readSymbols(c.picture.pixels.data(), c.picture.width, c.picture.height, 1, o);
            EXPECT_TRUE(r.empty());
            EXPECT_EQ(r.failureStage(), c.stage);
            EXPECT_EQ(r.failureMessage(), c.message);
            // Asked for, a symbol found comes back once with its failure; no symbol, none.
            o.setIncludeFailures(true);
            const Readings failures =
                readSymbols(c.picture.pixels.data(), c.picture.width, c.picture.height, 1, o);
            // A failure entry needs a symbol that was at least found, so a picture that fails at
            // Locate has none to give.
            if (c.stage == ReadStage::Locate) {
                EXPECT_TRUE(failures.empty());
            } else {
                // Stops the test here if the count is wrong, as the lines below index the first
                // entry.
                ASSERT_EQ(failures.size(), 1u);
                EXPECT_FALSE(failures[0].ok());
                EXPECT_EQ(failures[0].failureStage(), c.stage);
                EXPECT_EQ(failures[0].failureMessage(), c.message);
            }
        }
    }
    try {
        // An empty raster fails at the Picture stage, before any search for finder patterns.
        readSymbol(Raster());
        ADD_FAILURE() << "read";
    } catch (const DecodeError& e) {
        EXPECT_EQ(e.stage(), ReadStage::Picture);
        EXPECT_EQ(std::string(e.what()), "The picture has no pixels");
    }
}

}  // namespace
}  // namespace glyphor
