/*
 * Checks the bytes of BMP files and clipboard DIBs made from rasters, and how a file reaches the
 * disk. Most tests build a version 1 sized raster with versionOneOutput, encode it and read fields
 * at fixed offsets with le16 and le32. The layout they share is 14 bytes of file header, 40 of
 * bitmap header, 8 of colour table and then pixels from offset 62. The tests that write files
 * compare the disk with encodeBitmapFile's result and count folder entries to catch leftovers. The
 * clipboard test in turn uses the colour file as its reference.
 */
#include "image/bitmap_file_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>

#include "image/clipboard_dib.h"
#include "image/symbol_image.h"
#include "support/process.h"

namespace glyphor {
namespace {

// Reads four bytes, lowest first, so 7E D2 00 00 gives 53886. The top byte is widened to unsigned
// before the shift, because a byte of 0x80 or more would not fit a signed int at that place. There
// is no bounds check: callers assert the size first.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Version 1 sized: a 21 x 21 matrix, whose content does not matter for the layout.
Raster versionOneOutput(int moduleSize, ColorRef fg = 0x000000, ColorRef bg = 0xFFFFFF) {
    // Dark modules lie on the diagonal and along the top row. The monochrome test relies on this:
    // (0, 0) and (1, 0) are dark while (2, 1) is light.
    ModuleMatrix m{};
    for (int i = 0; i < 21; ++i) {
        m[moduleIndex(i, i)] = 1;
        m[moduleIndex(i, 0)] = 1;
    }
    const Raster image = buildSymbolImage(m, 21, fg, bg);
    // The image is 29 pixels wide, 21 modules and a quiet zone of 4 on either side, so module size
    // 4 gives a side of 116.
    return makeOutputImage(image, outputSide(image.width(), moduleSize, false));
}

TEST(BitmapFileWriterTest, HeaderFieldsAndSizes) {
    struct Case {
        int moduleSize;
        bool monochrome;
        // Rows are padded to 4 bytes. At side 116 a monochrome row needs 14.5 bytes and takes 16,
        // so the pixels take 16 * 116 = 1856 bytes and the file 62 more, 1918. At side 580 the
        // 72.5 bytes become 76.
        std::uint32_t side, fileSize, bitsPerPixel, imageSize;
    };
    const Case cases[] = {
        {4, false, 116, 53886, 32, 53824},
        {4, true, 116, 1918, 1, 1856},
        {1, true, 29, 178, 1, 116},
        {1, false, 29, 3426, 32, 3364},
        {20, true, 580, 62 + 580 * 76, 1, 580 * 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "module size " << c.moduleSize << " mono " << c.monochrome);
        const std::vector<std::uint8_t> f =
            encodeBitmapFile(versionOneOutput(c.moduleSize), c.monochrome);
        // A fatal check, since the reads below would run past the end of a shorter file.
        ASSERT_EQ(f.size(), c.fileSize);
        EXPECT_EQ(f[0], 'B');
        EXPECT_EQ(f[1], 'M');
        EXPECT_EQ(le32(f, 2), c.fileSize);
        EXPECT_EQ(le32(f, 6), 0u);  // both reserved words
        // 14 + 40 + 8, in both depths: the colour file keeps the 8 bytes of the table too, filled
        // with zeros.
        EXPECT_EQ(le32(f, 10), 62u);
        EXPECT_EQ(le32(f, 14), 40u);
        EXPECT_EQ(le32(f, 18), c.side);
        EXPECT_EQ(le32(f, 22), c.side);
        EXPECT_EQ(le16(f, 26), 1);
        EXPECT_EQ(le16(f, 28), c.bitsPerPixel);
        EXPECT_EQ(le32(f, 30), 0u);
        EXPECT_EQ(le32(f, 34), c.imageSize);
        // The four fields here are the two resolutions and the two colour counts. A count of zero
        // in a 1-bit file means the full table of two entries.
        for (std::size_t at = 38; at < 54; at += 4) {
            EXPECT_EQ(le32(f, at), 0u) << at;
        }
        // Entries are blue, green, red and a zero byte. Entry 0 is black and entry 1 white, which
        // is why a set bit stands for white in the pixel data.
        const std::vector<std::uint8_t> table(f.begin() + 54, f.begin() + 62);
        const std::vector<std::uint8_t> expected =
            c.monochrome ? std::vector<std::uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}
                         : std::vector<std::uint8_t>(8, 0);
        EXPECT_EQ(table, expected);
    }
}

// A 3 x 2 image: rows stored bottom-up, pixels as blue, green, red, 0, rows padded; only exact
// white becomes a 1 bit in monochrome.
TEST(BitmapFileWriterTest, PixelBytesBottomUpAndTheExactWhiteRule) {
    Raster image(3, 2);
    image.setPixel(0, 0, makePixel(255, 255, 255));
    image.setPixel(1, 0, makePixel(255, 255, 254));  // nearly white is black
    image.setPixel(2, 0, makePixel(0, 0, 0));
    image.setPixel(0, 1, makePixel(255, 0, 0));
    image.setPixel(1, 1, makePixel(255, 255, 255));
    image.setPixel(2, 1, makePixel(255, 255, 255));

    const std::vector<std::uint8_t> colour = encodeBitmapFile(image, false);
    ASSERT_EQ(colour.size(), 62u + 24u);
    const std::vector<std::uint8_t> colourPixels(colour.begin() + 62, colour.end());
    // The first 12 bytes are the lower row, starting with red as 00 00 FF. The near-white pixel
    // keeps its blue of 254 as FE, so colour output does not round it.
    EXPECT_EQ(colourPixels, (std::vector<std::uint8_t>{0x00, 0x00, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0,
                                                       0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0,
                                                       0xFE, 0xFF, 0xFF, 0, 0x00, 0x00, 0x00, 0}));

    const std::vector<std::uint8_t> mono = encodeBitmapFile(image, true);
    ASSERT_EQ(mono.size(), 62u + 8u);
    const std::vector<std::uint8_t> monoPixels(mono.begin() + 62, mono.end());
    // Bits run from the highest down. The lower row is black, white, white, or 011, which gives
    // 0x60; the upper is white, black, black, or 100, which gives 0x80. Three zero bytes pad each
    // row.
    EXPECT_EQ(monoPixels, (std::vector<std::uint8_t>{0x60, 0, 0, 0, 0x80, 0, 0, 0}));
}

TEST(BitmapFileWriterTest, MonochromeFollowsWhiteWhicheverColourItIs) {
    struct Case {
        ColorRef fg, bg;
        bool modulesWhite, backgroundWhite;
    };
    const Case cases[] = {
        {0x000000, 0xFFFFFF, false, true},   // default: black modules on white
        {0x0000FF, 0xFFEEDD, false, false},  // neither white: all black
        {0xFFFFFF, 0x404040, true, false},   // white modules on black
    };
    for (const Case& c : cases) {
        const Raster output = versionOneOutput(1, c.fg, c.bg);
        const std::vector<std::uint8_t> f = encodeBitmapFile(output, true);
        // Row 0 of the file is the bottom quiet zone; pixel (4, 4) of the image is module (0, 0),
        // dark, stored in file row 29 - 1 - 4.
        auto bit = [&](int x, int y) { return (f[62 + 4 * (28 - y) + x / 8] >> (7 - x % 8)) & 1; };
        // With 29 pixels a row takes 4 bytes, and the highest bit is the leftmost pixel. For (5,
        // 4) the file row is 24, so the byte is at 62 + 96 = 158 and the shift is 2.
        EXPECT_EQ(bit(0, 28), c.backgroundWhite) << std::hex << c.fg;
        EXPECT_EQ(bit(4, 4), c.modulesWhite) << std::hex << c.fg;
        EXPECT_EQ(bit(5, 4), c.modulesWhite) << std::hex << c.fg;
        // Pixel (6, 5) is module (2, 1), which is light and lies inside the symbol, so background
        // is checked there as well as in the quiet zone.
        EXPECT_EQ(bit(6, 5), c.backgroundWhite) << std::hex << c.fg;
    }
}

TEST(BitmapFileWriterTest, FirstRowIsTheBottomQuietZone) {
    // Dark module only in the bottom-right corner of the symbol: file row 4 * 4 (after the
    // quiet zone) holds it, rows 0..15 are all background.
    ModuleMatrix m{};
    m[moduleIndex(20, 20)] = 1;
    const Raster image = buildSymbolImage(m, 21, 0x000000, 0xFFFFFF);
    const std::vector<std::uint8_t> f = encodeBitmapFile(makeOutputImage(image, 116), false);
    for (int row = 0; row < 16; ++row) {
        // A row is 116 pixels of 4 bytes, 464 in all, with no padding needed; each fourth byte is
        // the unused one and stays 0.
        for (int i = 0; i < 464; ++i) {
            ASSERT_EQ(f[62 + row * 464 + i], (i % 4 == 3) ? 0 : 0xFF) << row << " " << i;
        }
    }
    // The module's left edge is at pixel (4 + 20) * 4 = 96, four bytes each. The pixel just before
    // it must still be background, which pins the edge exactly.
    const std::size_t dark = 62 + 16 * 464 + (24 * 4) * 4;
    EXPECT_EQ(f[dark], 0);
    EXPECT_EQ(f[dark - 4], 0xFF);
}

TEST(BitmapFileWriterTest, EmptyImageIsRefused) {
    EXPECT_TRUE(encodeBitmapFile(Raster(), false).empty());
    test::TempDir dir;
    // Refusal has to come before the target is created, so no empty file may be left behind.
    EXPECT_FALSE(writeBitmapFile(dir.file("x.bmp"), Raster(), true));
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.bmp")));
}

// Counts direct entries without descending, so a folder counts as one whatever it holds.
std::size_t entriesIn(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) {
        ++n;
    }
    return n;
}

TEST(BitmapFileWriterTest, WritesTheEncodedBytesAndReplacesAnOldFile) {
    test::TempDir dir;
    const std::string path = dir.file("symbol.bmp");
    test::writeFileBytes(path, "old contents");
    // An unusual mode is set so that the check after the write can tell whether the old file's
    // permissions were kept or new default ones given.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    const Raster output = versionOneOutput(4);
    ASSERT_TRUE(writeBitmapFile(path, output, false));
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    const std::vector<std::uint8_t> expected = encodeBitmapFile(output, false);
    EXPECT_EQ(test::readFileBytes(path), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(entriesIn(dir.path()), 1u);  // no temporary file left
}

TEST(BitmapFileWriterTest, FailedWriteLeavesTheTargetUntouched) {
    test::TempDir dir;
    const std::string path = dir.file("symbol.bmp");
    test::writeFileBytes(path, "the user's file");
    const Raster output = versionOneOutput(20);  // 1.3 MB in colour

    // The disk fills up half-way: a file size limit makes the writes fail.
    struct sigaction ignore {
    }, previous{};
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write beyond the
    // limit fails with an error that the writer can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Just the soft limit is lowered; the hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = writeBitmapFile(path, output, false);
    // Limit and signal handling are put back before any expectation runs, so the checks and the
    // test's own output are not held to 4096 bytes.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(test::readFileBytes(path), "the user's file");
    EXPECT_EQ(entriesIn(dir.path()), 1u);

    // Targets that cannot be written at all.
    std::filesystem::create_directory(dir.file("folder"));
    // The folder is given content so that the next check can show that a refused write neither
    // replaced nor emptied it.
    test::writeFileBytes(dir.file("folder/inside"), "x");
    EXPECT_FALSE(writeBitmapFile(dir.file("folder"), output, true));
    EXPECT_EQ(test::readFileBytes(dir.file("folder/inside")), "x");
    EXPECT_FALSE(writeBitmapFile(dir.file("missing/symbol.bmp"), output, true));
    EXPECT_FALSE(writeBitmapFile("", output, true));
    // The two entries are symbol.bmp and the folder; none of the three refused targets may add
    // another.
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

TEST(ClipboardDibTest, HeaderAndPixelsMatchTheColourFile) {
    for (int moduleSize : {1, 4}) {
        const Raster output = versionOneOutput(moduleSize);
        const std::vector<std::uint8_t> dib = buildClipboardDib(output);
        const std::vector<std::uint8_t> file = encodeBitmapFile(output, false);
        const std::uint32_t d = moduleSize * 29;
        // A DIB has no file header and, unlike the file, no colour table slot, so its pixels start
        // at 40 instead of 62.
        ASSERT_EQ(dib.size(), 40 + d * d * 4);
        EXPECT_EQ(le32(dib, 0), 40u);
        EXPECT_EQ(le32(dib, 4), d);
        EXPECT_EQ(le32(dib, 8), d);
        EXPECT_EQ(le16(dib, 12), 1);
        EXPECT_EQ(le16(dib, 14), 32);
        EXPECT_EQ(le32(dib, 16), 0u);
        EXPECT_EQ(le32(dib, 20), d * d * 4);
        // The file is the file header, then exactly these header bytes, then the colour table
        // gap, then exactly these pixels.
        EXPECT_TRUE(std::equal(dib.begin(), dib.begin() + 40, file.begin() + 14));
        EXPECT_TRUE(std::equal(dib.begin() + 40, dib.end(), file.begin() + 62, file.end()));
    }
    EXPECT_EQ(buildClipboardDib(versionOneOutput(4)).size(), 40u + 53824u);
    EXPECT_TRUE(buildClipboardDib(Raster()).empty());
}

}  // namespace
}  // namespace glyphor
