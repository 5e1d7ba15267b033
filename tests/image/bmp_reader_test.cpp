/*
 * Checks the BMP reader by writing known pictures with encodeBmp, reading them back and comparing
 * pixels. The table of variants drives two parametrised tests, one for whole files and one for
 * files cut at any length. For refusals, withField overwrites single header fields of a good file
 * and the error text is matched in part. Run-length streams and bit field values that a plain
 * round trip does not reach are put into files by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/picture_error.h"
#include "image/raster.h"
#include "support/picture_files.h"

namespace glyphor {
namespace {

using test::BmpLayout;
using test::encodeBmp;
using test::readPictureBytes;

// 13 x 7: an odd width leaves part-filled bytes and row padding in every depth. The colours
// use channels 0 and 255 only, which every depth down to 5-5-5 holds exactly; red and blue
// tell a swapped channel order apart.
Raster colourPicture(int colours) {
    // Order matters: a picture of n colours uses the first n, so 5 gives black, white, red, green
    // and blue. The argument must lie between 1 and 8.
    static const RasterPixel corners[] = {makePixel(0, 0, 0),     makePixel(255, 255, 255),
                                          makePixel(255, 0, 0),   makePixel(0, 255, 0),
                                          makePixel(0, 0, 255),   makePixel(255, 255, 0),
                                          makePixel(0, 255, 255), makePixel(255, 0, 255)};
    Raster r(13, 7);
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            // Stretches of one colour (for the RLE runs) next to single pixels.
            const int k = x < 5 ? y : (x * 3 + y * 5) / 2;
            // The first five pixels of a row share one colour, the row number's. From there the
            // value steps by 1 or 2 for each pixel: in row 0, x = 5 to 8 give 7, 9, 10 and 12,
            // which with 8 colours become 7, 1, 2 and 4.
            r.setPixel(x, y, corners[k % colours]);
        }
    }
    return r;
}

// Two colours that are neither black nor white: the palette, not the bit, decides.
Raster twoColourPicture() {
    Raster r(13, 7, makePixel(20, 40, 200));
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            // The last column is forced to the second colour. Pixel 13 sits in the part-filled
            // second byte of a 1-bit row, so a reader that dropped it would be caught in each row.
            if ((x + y) % 3 == 0 || x == 12) {
                r.setPixel(x, y, makePixel(250, 240, 10));
            }
        }
    }
    return r;
}

// One row of the table: the layout to write, with unnamed fields left at BmpLayout's defaults, and
// the picture to write in it.
struct Variant {
    const char* name;
    BmpLayout layout;
    // Also limits the colours of the other picture: 5 makes the palette shorter than the bit depth
    // allows.
    int colours;  // 2: the two-colour picture
};

// Header sizes 12, 108 and 124 are named; the rest use the default. Compression 1 is RLE8, 2 RLE4,
// 3 bit fields and 6 bit fields with alpha. Masks stand in the order red, green, blue, alpha, so
// the one starting with 0xFF keeps red in the low byte. A gap of 8 after the 54 header bytes puts
// the pixels at 62.
const Variant kVariants[] = {
    {"core_1bit", {.headerSize = 12, .bitCount = 1}, 2},
    {"core_4bit", {.headerSize = 12, .bitCount = 4}, 8},
    {"core_8bit", {.headerSize = 12, .bitCount = 8}, 8},
    {"core_24bit", {.headerSize = 12, .bitCount = 24}, 8},
    {"info_1bit", {.bitCount = 1}, 2},
    {"info_32bit_offset_62", {.bitCount = 32, .gap = 8}, 8},
    {"info_4bit", {.bitCount = 4}, 8},
    {"info_4bit_short_palette", {.bitCount = 4, .shortPalette = true}, 5},
    {"info_8bit", {.bitCount = 8}, 8},
    {"info_8bit_short_palette_gap", {.bitCount = 8, .gap = 6, .shortPalette = true}, 8},
    {"info_8bit_top_down", {.bitCount = 8, .topDown = true}, 8},
    {"info_16bit_555", {.bitCount = 16}, 8},
    {"info_16bit_565", {.bitCount = 16, .compression = 3, .masks = {0xF800, 0x7E0, 0x1F}}, 8},
    {"info_16bit_444_alpha",
     {.bitCount = 16, .compression = 6, .masks = {0xF00, 0xF0, 0xF, 0xF000}},
     8},
    {"info_24bit_top_down", {.topDown = true}, 8},
    {"info_24bit_offset_62", {.gap = 8}, 8},
    {"info_32bit", {.bitCount = 32}, 8},
    {"info_32bit_top_down", {.bitCount = 32, .topDown = true}, 8},
    {"info_32bit_fields_bgr",
     {.bitCount = 32, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000}},
     8},
    {"info_32bit_fields_10bit",
     {.bitCount = 32, .compression = 3, .masks = {0x3FF00000, 0xFFC00, 0x3FF}},
     8},
    {"info_rle8", {.bitCount = 8, .compression = 1}, 8},
    {"info_rle8_short_palette", {.bitCount = 8, .compression = 1, .shortPalette = true}, 5},
    {"info_rle4", {.bitCount = 4, .compression = 2}, 8},
    {"v4_8bit", {.headerSize = 108, .bitCount = 8}, 8},
    {"v4_16bit_fields",
     {.headerSize = 108, .bitCount = 16, .compression = 3, .masks = {0xF800, 0x7E0, 0x1F}},
     8},
    {"v4_24bit_top_down", {.headerSize = 108, .topDown = true}, 8},
    {"v4_32bit_fields_alpha",
     {.headerSize = 108,
      .bitCount = 32,
      .compression = 3,
      .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
     8},
    {"v5_1bit", {.headerSize = 124, .bitCount = 1}, 2},
    {"v5_rle4", {.headerSize = 124, .bitCount = 4, .compression = 2}, 8},
    {"v5_32bit_fields",
     {.headerSize = 124, .bitCount = 32, .compression = 3, .masks = {0xFF00, 0xFF0000, 0xFF}},
     8},
};

// Holds no state; it exists to tie the parameter type to the tests, so that both run for each row
// of kVariants.
class BmpVariantTest : public testing::TestWithParam<Variant> {};

TEST_P(BmpVariantTest, ReadsToTheSamePixelsAsItsTwentyFourBitTwin) {
    const Variant& v = GetParam();
    const Raster picture = v.colours == 2 ? twoColourPicture() : colourPicture(v.colours);
    const Raster twin = readPictureBytes(encodeBmp(picture, {}));
    // Fatal, so that a failure in the plain 24-bit path is reported as such and not blamed on the
    // variant's layout.
    ASSERT_EQ(twin, picture);
    EXPECT_EQ(readPictureBytes(encodeBmp(picture, v.layout)), twin);
}

TEST_P(BmpVariantTest, EveryPrefixIsRefusedOrReadWhole) {
    const Variant& v = GetParam();
    const Raster picture = v.colours == 2 ? twoColourPicture() : colourPicture(v.colours);
    const std::string file = encodeBmp(picture, v.layout);
    // A shortened file that is still accepted has to give the same picture, so a cut may not pass
    // as a partly filled one.
    test::expectEveryPrefixRefusedOrWhole(file, picture);
}

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, BmpVariantTest, testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// Overwrites bytes of a copy, lowest first, and leaves the length alone: 10000 at offset 18
// becomes 10 27 00 00. The field must lie inside the file and be at most 4 bytes, the width of the
// value.
std::string withField(std::string file, std::size_t offset, std::uint32_t value, int bytes) {
    std::string field;
    for (int k = 0; k < bytes; ++k) {
        field += static_cast<char>(value >> (8 * k));
    }
    return file.replace(offset, bytes, field);
}

TEST(BmpReaderTest, MalformedFilesAreRefusedNamingTheFault) {
    const Raster picture = colourPicture(8);
    const std::string plain = encodeBmp(picture, {});
    const std::string pal8 = encodeBmp(picture, {.bitCount = 8});
    const std::string rle8 = encodeBmp(picture, {.bitCount = 8, .compression = 1});
    const std::string fields =
        encodeBmp(picture, {.bitCount = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}});
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    };
    // Offsets used are 10 for the pixel offset, 14 header size, 18 width, 22 height, 26 planes, 28
    // bit count, 30 compression and 54 the first mask. 0xFFFFFFF3 is -13, and 0x80000000 is the
    // height whose negation does not fit 32 bits. 10000 x 10000 keeps both sides within the limit,
    // so the pixel count must refuse it. The split mask has a hole at bits 16 to 19.
    const Case cases[] = {
        {"only the signature", "BM", "file header is truncated"},
        {"bad header size", withField(plain, 14, 64, 4), "unsupported header size 64"},
        {"header cut short", plain.substr(0, 30), "bitmap header is truncated"},
        {"two planes", withField(plain, 26, 2, 2), "plane count is 2"},
        {"zero width", withField(plain, 18, 0, 4), "is empty"},
        {"negative width", withField(plain, 18, 0xFFFFFFF3, 4), "is empty"},
        {"zero height", withField(plain, 22, 0, 4), "is empty"},
        {"most negative height", withField(plain, 22, 0x80000000, 4), "wider or higher"},
        {"too wide", withField(plain, 18, 16385, 4), "wider or higher than 16384"},
        {"too many pixels", withField(withField(plain, 18, 10000, 4), 22, 10000, 4),
         "more than 64000000 pixels"},
        {"odd bit count", withField(plain, 28, 7, 2), "unsupported bit count 7"},
        {"64-bit pixels", withField(plain, 28, 64, 2), "unsupported bit count 64"},
        {"embedded JPEG", withField(plain, 30, 4, 4), "embedded JPEG or PNG"},
        {"unknown compression", withField(plain, 30, 9, 4), "unknown compression 9"},
        {"RLE8 on 24-bit pixels", withField(plain, 30, 1, 4), "RLE8 compression with 24-bit"},
        {"RLE4 on 8-bit pixels", withField(pal8, 30, 2, 4), "RLE4 compression with 8-bit"},
        {"top-down RLE", withField(rle8, 22, static_cast<std::uint32_t>(-7), 4),
         "RLE compression with top-down rows"},
        {"bit fields on 24-bit", withField(plain, 30, 3, 4), "bit fields with 24-bit"},
        {"split mask", withField(fields, 54, 0xF0F000, 4), "mask 0x00F0F000 is not one run"},
        {"offset in header", withField(plain, 10, 40, 4), "offset 40 lies inside the header"},
        {"offset past end", withField(plain, 10, 100000, 4), "lies past the end of the file"},
        {"pixels cut short", plain.substr(0, plain.size() - 40), "pixel data is truncated"},
        {"no palette room", withField(pal8, 10, 54, 4), "palette is missing"},
        {"RLE without end", rle8.substr(0, rle8.size() - 20), "compressed pixel data ends"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(test::pictureErrorOf(c.file), testing::HasSubstr(c.message)) << c.what;
    }
}

// Hand-made streams for what our writer never emits: deltas, runs of two alternating
// nibbles, runs past the edge, and pixels the stream leaves alone.
TEST(BmpReaderTest, RunLengthEscapesAndClipping) {
    // Entry 0 is a dark grey and not black, so pixels that the stream skips must really take the
    // palette's first colour; a raster left at zero would not pass.
    const RasterPixel p0 = makePixel(9, 9, 9), p1 = makePixel(255, 0, 0), p2 = makePixel(0, 0, 255);
    // Builds a whole file around a stream: 14 zeroed bytes of file header including the signature,
    // 40 of bitmap header, three palette entries, then the stream.
    auto file = [&](int bpp, int w, int h, const std::string& stream) {
        std::string f = "BM" + std::string(12, '\0');
        f += withField(std::string(40, '\0'), 0, 40, 4);
        f = withField(f, 18, w, 4);
        f = withField(f, 22, h, 4);
        f = withField(f, 26, 1, 2);
        f = withField(f, 28, bpp, 2);
        f = withField(f, 30, bpp == 8 ? 1 : 2, 4);
        // Three colours used; the default of zero would announce a full palette and the stream
        // would be taken for part of it.
        f = withField(f, 46, 3, 4);
        for (RasterPixel p : {p0, p1, p2}) {
            f += std::string{static_cast<char>(pixelBlue(p)), static_cast<char>(pixelGreen(p)),
                             static_cast<char>(pixelRed(p)), 0};
        }
        // Written last because the offset is known once the palette is on: 14 + 40 + 12 = 66.
        f = withField(f, 10, static_cast<std::uint32_t>(f.size()), 4);
        return f + stream;
    };
    // Rows are given from the top, one digit per palette index, and a question mark marks a colour
    // outside the palette. In the first case below the delta lands on x = 3 of the middle row; the
    // run of two that follows draws one pixel there and loses the other, giving "0002". In the
    // RLE4 case the bytes 21 20 hold the nibbles 2, 1, 2 and one unused.
    auto expect = [&](const std::string& f, const std::vector<std::string>& rows) {
        const Raster r = readPictureBytes(f);
        ASSERT_EQ(r.height(), static_cast<int>(rows.size()));
        for (int y = 0; y < r.height(); ++y) {
            std::string got;
            for (int x = 0; x < r.width(); ++x) {
                const RasterPixel p = r.pixel(x, y);
                got += p == p0 ? '0' : p == p1 ? '1' : p == p2 ? '2' : '?';
            }
            EXPECT_EQ(got, rows[y]) << "row " << y;
        }
    };
    using namespace std::string_literals;
    // Delta right 2 and up 1 from (1, bottom): rows count from the bottom.
    expect(file(8, 4, 3, "\x01\x01\0\x02\x02\x01\x02\x02\0\x01"s), {"0000", "0002", "1000"});
    // A run of 5 and an absolute run of 3 on a 4-wide row are clipped at the edge.
    expect(file(8, 4, 2, "\x05\x02\0\0\0\x03\x01\x02\x01\0\0\x01"s), {"1210", "2222"});
    // RLE4: a run alternates its two nibbles; an absolute run of 3 takes 2 bytes + padding.
    expect(file(4, 5, 2, "\x05\x12\0\0\0\x03\x21\x20\0\x01"s), {"21200", "12121"});
    // End of bitmap straight away: everything is palette entry 0.
    expect(file(8, 3, 2, "\0\x01"s), {"000", "000"});
    // A delta past the top ends the stream without a mark.
    expect(file(8, 2, 2, "\x02\x01\0\x02\0\x05"s), {"00", "11"});
}

TEST(BmpReaderTest, BitFieldChannelsAreScaledToFullRange) {
    struct Case {
        std::array<std::uint32_t, 4> masks;
        std::uint32_t value;
        RasterPixel expected;
    };
    // Values are scaled by 255 over the channel's maximum and rounded: 16 of 31 gives 131.6, so
    // 132, and 32 of 63 gives 129.5, so 130. A channel without a mask reads as 0, and one wider
    // than 8 bits is scaled down.
    const Case cases[] = {
        {{0x7C00, 0x3E0, 0x1F}, 0x7FFF, makePixel(255, 255, 255)},
        {{0x7C00, 0x3E0, 0x1F}, 0x4210, makePixel(132, 132, 132)},  // 16 of 31
        {{0xF800, 0x7E0, 0x1F}, 0x0400, makePixel(0, 130, 0)},      // 32 of 63
        {{0x0, 0x1, 0x0}, 0x1, makePixel(0, 255, 0)},               // no red, 1-bit green
        {{0xFFF00000, 0xFFC00, 0x3FF}, 0xFFF00000, makePixel(255, 0, 0)},
    };
    for (const Case& c : cases) {
        Raster one(1, 1);
        std::string f = encodeBmp(one, {.bitCount = 32, .compression = 3, .masks = c.masks});
        // The picture is a single 32-bit pixel, so the last four bytes of the file are that pixel
        // and can be replaced by the raw value.
        f = withField(f, f.size() - 4, c.value, 4);
        EXPECT_EQ(readPictureBytes(f).pixel(0, 0), c.expected) << std::hex << c.value;
    }
}

TEST(BmpReaderTest, SideLimitIsInclusive) {
    Raster widest(16384, 2, makePixel(255, 255, 255));
    // The one black pixel sits in the last column of the bottom row, so the widest row has to be
    // read to its very end.
    widest.setPixel(16383, 1, makePixel(0, 0, 0));
    EXPECT_EQ(readPictureBytes(encodeBmp(widest, {.bitCount = 1})), widest);
    // One past the limit in height, with a pixel count far below the other limit, so the side
    // check is what has to refuse it.
    const Raster high(1, 16385);
    EXPECT_THAT(test::pictureErrorOf(encodeBmp(high, {.bitCount = 1})),
                testing::HasSubstr("1 x 16385 pixels is wider or higher than 16384 pixels"));
}

}  // namespace
}  // namespace glyphor
