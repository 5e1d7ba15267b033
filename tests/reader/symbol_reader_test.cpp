// The whole path through files: encoder, output image, bitmap file, picture reader, picture
// pipeline, data decoder.
#include <gtest/gtest.h>

#include <string>

#include "symbology/decode_error.h"
#include "symbology/decoder_tables.h"
#include "reader/symbol_reader.h"
#include "image/bitmap_file_writer.h"
#include "image/picture_error.h"
#include "image/png_file_writer.h"
#include "support/process.h"
#include "support/test_symbols.h"
#include "text/charset_conversion.h"

namespace glyphor {
namespace {

// One content to write and read back. The levels 0 to 3 stand for L, M, Q and H.
struct Payload {
    const char* name;
    std::string bytes;
    int ecLevel;
    int version;  // 0: automatic
};

// The dialog's ANSI text of a Chinese business card.
const std::string kGbkCard =
    "MECARD:N:\xD5\xC5\xC8\xFD;TEL:13800138000;"
    "ORG:\xB9\xE2\xD2\xED;EMAIL:zhang@example.cn;;";

// The text with a NUL is given its length, as a plain literal would end at the first NUL; the
// count of 15 takes in the literal's closing NUL too. The cards must come after kGbkCard, which
// has to be initialised before AnsiToUtf8 uses it here.
const Payload kPayloads[] = {
    {"digits", "0123456789876543210", 1, 0},
    {"alphanumeric", "HELLO WORLD $%*+-./:", 2, 0},
    {"8-bit with NUL and high bytes", std::string("bytes\0\x01\x7F\x80\xFF end", 15), 3, 0},
    {"UTF-8 Chinese", AnsiToUtf8("\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4"), 1, 0},
    {"ANSI Chinese", "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4", 1, 0},
    {"MECARD in ANSI", kGbkCard, 1, 0},
    {"MECARD in UTF-8", AnsiToUtf8(kGbkCard), 0, 0},
    {"digits to the last bit of 1-L", test::fillingDigits(1, 0), 0, 1},
    {"digits to the last bit of 7-H", test::fillingDigits(7, 3), 3, 7},
    {"25 letters in 1-L", "ABCDEFGHIJKLMNOPQRSTUVWXY", 0, 1},
    {"mixed modes at version 15", std::string(300, 'x') + "0123456789012345" + "ABCDEF", 1, 15},
};

// The parameter is the module size in pixels.
class FileRoundTrip : public testing::TestWithParam<int> {};

TEST_P(FileRoundTrip, EveryPayload) {
    const int moduleSize = GetParam();
    test::TempDir dir;
    for (const Payload& p : kPayloads) {
        for (bool mono : {false, true}) {
            SCOPED_TRACE(std::string(p.name) + (mono ? ", monochrome" : ", colour"));
            const test::MadeSymbol made =
                test::makeSymbolImage(p.bytes, p.ecLevel, p.version, -1, moduleSize);
            ASSERT_TRUE(made.ok);
            const std::string path = dir.file("symbol.bmp");
            ASSERT_TRUE(writeBitmapFile(path, made.image, mono));
            SymbolReading reading;
            try {
                reading = readSymbolFile(path);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                continue;
            }
            // The bytes must come back unchanged, so ANSI text stays ANSI and is not turned into
            // UTF-8.
            EXPECT_EQ(reading.text, p.bytes);
            EXPECT_EQ(reading.ecLevel, p.ecLevel);
            // Compared with the version made, not the one asked for, which may be 0. The side
            // follows from it: version 1 has 21 modules, version 7 has 45.
            EXPECT_EQ(reading.version, made.version);
            EXPECT_EQ(reading.maskPattern, made.maskPattern);
            EXPECT_EQ(reading.side, 17 + 4 * made.version);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ModuleSizes, FileRoundTrip, testing::Values(3, 4, 7),
                         [](const testing::TestParamInfo<int>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, such as "3px".
                             return std::to_string(info.param) + "px";
                         });

TEST(SymbolReader, FailuresCarryTheStageMessage) {
    test::TempDir dir;
    const std::string text = dir.file("text.bmp");
    // A file that exists but holds no picture and one that is missing must both give a
    // PictureError.
    test::writeFileBytes(text, "this is not a picture");
    EXPECT_THROW(readSymbolFile(text), PictureError);
    EXPECT_THROW(readSymbolFile(dir.file("missing.bmp")), PictureError);

    Raster blank(120, 120, makePixel(255, 255, 255));
    EXPECT_EQ(test::thrownMessage([&] { readSymbol(blank); }),
              "Invalid number of Finder Pattern detected");

    // Both copies of the format information scratched out (light): the data decoder says so.
    test::MadeSymbol made = test::makeSymbolImage("format gone", 1, 2, -1, 4);
    ASSERT_TRUE(made.ok);
    // The side of version 2, 17 + 4 * 2, so it must change with the version asked for above.
    const int side = 25;
    auto paintModule = [&](int x, int y) {
        // Skips the quiet zone of 4 modules at 4 pixels each: module (8, 0) starts at pixel (48,
        // 16).
        made.image.fillRect((x + 4) * 4, (y + 4) * 4, 4, 4, makePixel(255, 255, 255));
    };
    // The copy around the top left finder pattern, in column 8 and row 8. Index 6 is left alone
    // because the timing patterns cross there.
    for (int k = 0; k < 9; ++k) {
        if (k != 6) {
            paintModule(8, k);
            paintModule(k, 8);
        }
    }
    // The second copy, in the last eight modules of row 8 and of column 8, from 24 back to 17. The
    // finder patterns stay whole, so the symbol is still found and the failure comes from the
    // decoder.
    for (int k = 0; k < 8; ++k) {
        paintModule(side - 1 - k, 8);
        paintModule(8, side - 1 - k);
    }
    EXPECT_EQ(test::thrownMessage([&] { readSymbol(made.image); }), "格式信息纠错失败");
}

}  // namespace
}  // namespace glyphor
