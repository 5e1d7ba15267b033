// GIF, WebP, TIFF and PNM: what each layout gives, files cut short, and the size limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "image/gif_reader.h"
#include "image/picture_error.h"
#include "image/picture_reader.h"
#include "image/pnm_reader.h"
#include "image/tiff_reader.h"
#include "image/webp_reader.h"
#include "support/more_picture_files.h"
#include "support/picture_files.h"
#include "support/process.h"

namespace glyphor {
namespace {

using test::encodeGif;
using test::encodePnm;
using test::encodeTiff;
using test::encodeWebp;
using test::expectEveryPrefixRefusedOrWhole;
using test::pictureErrorOf;
using test::readPictureBytes;
using namespace std::string_literals;

const RasterPixel kWhite = makePixel(255, 255, 255);
const RasterPixel kBlack = makePixel(0, 0, 0);

// 19 x 13: odd sides catch row padding and interlacing passes; three colours.
Raster colourPicture() {
    // The two rectangles sit in opposite corners: the second starts at column 10 and row 6 and
    // ends at 10 + 9 = 19 and 6 + 7 = 13, so the last column and row hold colour and a lost edge
    // shows.
    Raster r(19, 13, kWhite);
    r.fillRect(0, 0, 9, 7, kBlack);
    r.fillRect(10, 6, 9, 7, makePixel(200, 30, 60));
    return r;
}

Raster greyPicture() {
    Raster r(19, 13, kWhite);
    r.fillRect(0, 0, 9, 7, kBlack);
    // Grey 90 is no multiple of 17, so with a maximum value of 15, whose levels lie 255 / 15 = 17
    // apart, it falls between 85 and 102 and cannot be stored exactly.
    r.fillRect(10, 6, 9, 7, makePixel(90, 90, 90));
    return r;
}

Raster monoPicture() {
    Raster r(19, 13, kWhite);
    r.fillRect(0, 0, 9, 7, kBlack);
    r.fillRect(12, 3, 3, 9, kBlack);
    return r;
}

// An encoded picture and what it must read as. A tolerance of 0 asks for equality and puts the
// case in the cut-short test too; above 0 it is the largest channel difference accepted, and that
// test leaves the case out.
struct Case {
    const char* name;
    std::string file;
    Raster expected;
    int tolerance = 0;
};

// Encodes the whole list afresh at each call, for the two reading tests and the seed writer alike.
// Names serve as trace text, as seed file names and, by their first letters, as the choice of fuzz
// target, so a new GIF, WebP or TIFF case must begin with its kind.
std::vector<Case> everyLayout() {
    const Raster colour = colourPicture(), grey = greyPicture(), mono = monoPicture();
    // With its frame 5 to the right and 3 down, the picture must grow to 24 x 16, with white where
    // the frame does not reach.
    Raster onScreen(19 + 5, 13 + 3, kWhite);
    onScreen.copyFrom(colour, 5, 3, 19, 13, 0, 0);
    Raster seeThrough = colour;  // the transparent index 0 is the first colour, black
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 19; ++x) {
            // A transparent pixel must come out white, not in the colour its index names.
            if (colour.pixel(x, y) == kBlack) {
                seeThrough.setPixel(x, y, kWhite);
            }
        }
    }
    // Each layout gets a picture it can hold: black and white for the PBM kinds, grey for the PGM
    // kinds and the grey TIFF, colour for the rest. Otherwise equality could not be asked for. The
    // 9 of pgm_maximum_15 covers half a step between its levels, 17 / 2 = 8.5.
    return {
        {"gif", encodeGif(colour), colour},
        {"gif_interlaced", encodeGif(colour, {.interlaced = true}), colour},
        {"gif_frame_on_larger_screen", encodeGif(colour, {.left = 5, .top = 3}), onScreen},
        {"gif_transparent", encodeGif(colour, {.transparentIndex = 0}), seeThrough},
        {"gif_first_of_two_frames", encodeGif(colour, {.secondFrame = true}), colour},
        {"webp_lossless", encodeWebp(colour), colour},
        {"webp_lossy", encodeWebp(colour, false), colour, 48},
        {"tiff", encodeTiff(colour), colour},
        {"tiff_lzw_big_endian", encodeTiff(colour, {.compression = 5, .bigEndian = true}), colour},
        {"tiff_deflate_tiled", encodeTiff(colour, {.compression = 8, .tiled = true}), colour},
        {"tiff_packbits_grey", encodeTiff(grey, {.compression = 32773, .grey = true}), grey},
        {"pbm_plain", encodePnm(mono, 1), mono},
        {"pgm_plain", encodePnm(grey, 2), grey},
        {"ppm_plain", encodePnm(colour, 3), colour},
        {"pbm", encodePnm(mono, 4), mono},
        {"pgm", encodePnm(grey, 5), grey},
        {"ppm", encodePnm(colour, 6), colour},
        {"ppm_16bit", encodePnm(colour, 6, 65535), colour},
        {"pgm_maximum_15", encodePnm(grey, 5, 15), grey, 9},
    };
}

TEST(MorePictureFormatsTest, EveryLayoutReadsAsWritten) {
    for (const Case& c : everyLayout()) {
        SCOPED_TRACE(c.name);
        const Raster read = readPictureBytes(c.file);
        if (c.tolerance == 0) {
            EXPECT_EQ(read, c.expected);
        } else {
            EXPECT_LE(test::maxChannelDifference(read, c.expected), c.tolerance);
        }
    }
}

TEST(MorePictureFormatsTest, NoFileCutShortReadsAsAnotherPicture) {
    for (const Case& c : everyLayout()) {
        // The helper is given the expected picture as the whole one, and a lossy file matches that
        // only roughly, so even its full length would fail the comparison.
        if (c.tolerance != 0) {
            continue;
        }
        SCOPED_TRACE(c.name);
        expectEveryPrefixRefusedOrWhole(c.file, c.expected, c.file.size() > 400 ? 7 : 1);
    }
}

TEST(MorePictureFormatsTest, FilesCutShortSaySo) {
    const Raster colour = colourPicture();
    // The cuts leave enough of each start for the kind to be known, so the message comes from that
    // kind's reader. In the binary PPM the samples alone take 19 x 13 x 3 = 741 bytes, so 100
    // bytes hold the header and only part of the data. The last case ends inside the header, and
    // the message must name the field that is lacking.
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {encodeGif(colour).substr(0, 40), "GIF file: file is truncated"},
        {encodeWebp(colour).substr(0, 30), "WebP file: file is truncated"},
        {encodeTiff(colour).substr(0, 200), "TIFF file: file is truncated"},
        {encodePnm(colour, 6).substr(0, 100), "PNM file: pixel data is truncated"},
        {encodePnm(colour, 3).substr(0, 100), "PNM file: pixel data is truncated"},
        {"P5\n19 13\n", "PNM file: file is truncated (maximum value)"},
    };
    for (const auto& c : cases) {
        // Searching backwards from position 0 can match only at the start, so this asks that the
        // error begins with the message; details may follow it.
        EXPECT_EQ(pictureErrorOf(c.file).rfind(c.message, 0), 0u) << pictureErrorOf(c.file);
    }
}

TEST(MorePictureFormatsTest, DamagedHeadersAreRefusedNamingTheFault) {
    // The s suffix keeps the zero bytes inside the GIF, WebP and TIFF literals; a plain literal
    // turned into a string would end at the first one. For WebP and TIFF only the start of the
    // message, which names the kind, is asked for.
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"P6\n19 x\n255\n", "PNM file: height is not a number"},
        {"P5\n2 2\n70000\n", "PNM file: maximum value 70000 is not between 1 and 65535"},
        {"P2\n2 1\n15\n3 16\n", "PNM file: a sample is above the maximum value"},
        {"P1\n2 1\n0 2\n", "PNM file: a pixel is neither 0 nor 1"},
        {"P5\n1 1\n255", "PNM file: header does not end in white space"},
        {"GIF89a\x01\0\x01\0\0\0\0;"s, "GIF file: file holds no picture"},
        {"RIFF\x20\0\0\0WEBPVP8L"s + std::string(16, 0xFF), "WebP file: "},
        {"II*\0\x08\0\0\0\0\0"s, "TIFF file: "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pictureErrorOf(c.file).rfind(c.message, 0), 0u) << pictureErrorOf(c.file);
    }
}

// Headers asking for more than the limits allow are refused before anything is allocated.
TEST(MorePictureFormatsTest, PicturesBeyondTheLimitsAreRefused) {
    // A GIF that stops right after the code size of its first frame, with no pixel data. The size
    // must therefore be refused from the headers alone, or the error would speak of truncation.
    // Sizes go low byte first: 20000 is 0x4E20, written as 0x20, 0x4E.
    const auto gifOfSize = [](int w, int h) {
        std::string gif = "GIF89a";
        gif += {char(w & 0xFF), char(w >> 8), char(h & 0xFF), char(h >> 8), '\x80', 0, 0};
        gif += std::string(6, '\0');  // two colours
        gif += {',', 0, 0, 0, 0, char(w & 0xFF), char(w >> 8), char(h & 0xFF), char(h >> 8), 0, 2};
        return gif;
    };
    // 17000 rows pass the 16384 limit on a side while the picture, one pixel wide, stays cheap to
    // encode.
    Raster tall(1, 17000, kWhite);
    // The two limits are tried apart: 20000 x 10 is few pixels but too wide, while 9000 x 9000 has
    // allowed sides but 81,000,000 pixels. 4000 x 4000 is within both, so its four digits must
    // fail as missing data and not as size.
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"P4\n20000 10\n", "PNM picture of 20000 x 10 pixels is wider or higher than 16384"},
        {"P6\n9000 9000\n255\n", "PNM picture of 9000 x 9000 pixels has more than 64000000"},
        {"P3\n0 5\n255\n", "PNM picture of 0 x 5 pixels is empty"},
        {"P1\n4000 4000\n0101", "PNM file: pixel data is truncated"},
        {gifOfSize(20000, 1), "GIF picture of 20000 x 1 pixels is wider or higher"},
        {gifOfSize(9000, 9000), "GIF picture of 9000 x 9000 pixels has more than"},
        {encodeTiff(tall), "TIFF picture of 1 x 17000 pixels is wider or higher"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(pictureErrorOf(c.file).find(c.message), std::string::npos)
            << pictureErrorOf(c.file);
    }
    // A screen far larger than its frame costs nothing in the file: the frame shows alone.
    const Raster dot(1, 1, kBlack);
    // A picture reaching from the corner to this frame would be 9000 x 9000, above the pixel
    // limit, so the margin kept in gif_frame_on_larger_screen must be dropped here.
    EXPECT_EQ(readPictureBytes(encodeGif(dot, {.left = 8999, .top = 8999})), dot);
}

// Writes the seeds of the four readers' fuzz targets anew: run with
// --gtest_also_run_disabled_tests after a format change.
TEST(MorePictureFormatsTest, DISABLED_WriteSeedCorpora) {
    for (const Case& c : everyLayout()) {
        const std::string name = c.name;
        // Names with none of the three beginnings, the pbm, pgm and ppm ones, fall through to the
        // PNM target.
        const std::string target = name.starts_with("gif")    ? "gif_reader_fuzz"
                                   : name.starts_with("webp") ? "webp_reader_fuzz"
                                   : name.starts_with("tiff") ? "tiff_reader_fuzz"
                                                              : "pnm_reader_fuzz";
        const std::string dir = std::string(GLYPHOR_SOURCE_DIR) + "/fuzz/corpus/" + target;
        // Makes missing parent folders and accepts one that is already there. Nothing is removed,
        // so the seed of a renamed case stays until it is deleted by hand.
        std::filesystem::create_directories(dir);
        test::writeFileBytes(dir + "/" + name, c.file);
    }
}

}  // namespace
}  // namespace glyphor
