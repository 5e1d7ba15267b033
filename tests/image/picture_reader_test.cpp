/*
 * Checks the reading of pictures by path, from opening the file to the finished raster. The tests
 * write encoded pictures into a temporary folder or a pipe, read them back and compare either the
 * raster or the error text. The fuzz corpus is checked in the same way, but from the source tree.
 * There the disabled writer at the end and the test that reads each seed meet only through the
 * folder kCorpus, so after a change of the writer it has to be run before the reading test sees
 * the new seeds.
 */
#include "image/picture_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "image/picture_error.h"
#include "support/picture_files.h"
#include "support/process.h"

namespace glyphor {
namespace {

using test::BmpLayout;
using test::encodeBmp;
using test::encodeJpeg;
using test::encodePng;
using test::TempDir;
using test::writeFileBytes;

// The squares line up with the 8 x 8 blocks JPEG works in, so the edges do not run through a block
// and the lossy copy stays close. Three colours also fit the 4-bit BMP sent through the pipe.
Raster smallPicture() {
    Raster r(16, 16, makePixel(255, 255, 255));
    r.fillRect(0, 0, 8, 8, makePixel(0, 0, 0));
    r.fillRect(8, 8, 8, 8, makePixel(255, 0, 0));
    return r;
}

// Gives the error text, or "(read)" when the file was read, which matches none of the expected
// messages and so fails the test. Other exceptions than PictureError are let through and fail it
// as well.
std::string fileErrorOf(const std::string& path) {
    try {
        readPictureFile(path);
    } catch (const PictureError& e) {
        return e.what();
    }
    return "(read)";
}

// Three of the names carry another kind's extension and one has none, so a reader that went by the
// name would pick the wrong decoder.
TEST(PictureReaderTest, KindIsToldByContentNotName) {
    TempDir dir;
    const Raster picture = smallPicture();
    writeFileBytes(dir.file("bmp.png"), encodeBmp(picture, {}));
    writeFileBytes(dir.file("png.jpg"), encodePng(picture));
    writeFileBytes(dir.file("jpeg.bmp"), encodeJpeg(picture));
    writeFileBytes(dir.file("noext"), encodePng(picture));
    EXPECT_EQ(readPictureFile(dir.file("bmp.png")), picture);
    EXPECT_EQ(readPictureFile(dir.file("png.jpg")), picture);
    EXPECT_EQ(readPictureFile(dir.file("noext")), picture);
    EXPECT_LE(test::maxChannelDifference(readPictureFile(dir.file("jpeg.bmp")), picture), 8);
}

TEST(PictureReaderTest, UnreadableFilesAreRefusedNamingTheFault) {
    TempDir dir;
    writeFileBytes(dir.file("empty.bmp"), "");
    writeFileBytes(dir.file("text.bmp"), "hello, this is no picture");
    writeFileBytes(dir.file("gif.bmp"), "GIF89a\x01\0\x01\0");
    {
        // Sparse: claims its size without taking the disk.
        std::ofstream big(dir.file("big.bmp"), std::ios::binary);
        // The stream is closed at the end of this block, so that these two bytes are in the file
        // before it is resized.
        big << "BM";
    }
    // 512 MiB is 536,870,912 bytes, and the file is one byte longer: the smallest size that must
    // be refused.
    std::filesystem::resize_file(dir.file("big.bmp"), (512ull << 20) + 1);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.file("missing.bmp"), "cannot open " + dir.file("missing.bmp") + ": No such file"},
        {dir.path().string(), "cannot open " + dir.path().string() + ": it is a folder"},
        {dir.file("empty.bmp"), "the file is empty"},
        {dir.file("text.bmp"), "the file is not a BMP, PNG, JPEG, GIF, WebP, TIFF or PNM picture"},
        {dir.file("gif.bmp"), "GIF file: file is truncated"},
        {dir.file("big.bmp"), dir.file("big.bmp") + " is larger than 512 MiB"},
    };
    for (const auto& c : cases) {
        // The message may stand anywhere in the error, as some cases give only the part after the
        // path.
        EXPECT_NE(fileErrorOf(c.path).find(c.message), std::string::npos)
            << c.path << ": " << fileErrorOf(c.path);
    }
}

TEST(PictureReaderTest, ReadsFromAPipe) {
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Raster picture = smallPicture();
    const std::string bytes = encodeBmp(picture, {.bitCount = 4});
    // Opening a pipe waits for the other end, so writing and reading in one thread would hang. The
    // writer uses fifo and bytes by reference, so both must live until the join.
    std::thread writer([&] { writeFileBytes(fifo, bytes); });
    // A pipe has no size to ask for and cannot be rewound, so the reader must tell the kind and
    // decode from bytes it takes just once.
    const Raster read = readPictureFile(fifo);
    writer.join();
    EXPECT_EQ(read, picture);
}

// The fuzz target's seeds must be valid pictures of every kind, or the fuzzer starts blind.
// Those named costly_ start it at the limits on work instead: small files that ask for much,
// which are refused.
const std::string kCorpus = std::string(GLYPHOR_SOURCE_DIR) + "/fuzz/corpus/picture_reader_fuzz";

// A missing folder makes the iterator throw, and a nearly empty one fails the count at the end, so
// the test cannot pass for want of seeds.
TEST(PictureReaderTest, EverySeedOfTheFuzzCorpusReads) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        // Costly seeds must fail with PictureError; running out of memory would throw another type
        // and fail here. They may be larger, and they do not count towards the seeds. The writer
        // below makes none, so they have to be kept when the folder is cleared.
        if (name.starts_with("costly_")) {
            EXPECT_THROW(readPictureFile(entry.path().string()), PictureError);
            EXPECT_LE(entry.file_size(), 4096u) << "seeds stay small";
            continue;
        }
        EXPECT_NO_THROW(readPictureFile(entry.path().string()));
        EXPECT_LE(entry.file_size(), 1024u) << "seeds stay small";
        ++seeds;
    }
    // The writer below makes 18 BMP, 5 PNG and 4 JPEG seeds, 27 in all, so a few may go before
    // this fails.
    EXPECT_GE(seeds, 20);
}

// Writes the seeds anew: run with --gtest_also_run_disabled_tests after a format change.
TEST(PictureReaderTest, DISABLED_WriteSeedCorpus) {
    // Four colours on 6 x 5 pixels: few enough for the palette layouts, and small enough to keep
    // each seed under the 1024 bytes that the reading test allows.
    Raster picture(6, 5, makePixel(255, 255, 255));
    picture.fillRect(0, 0, 3, 3, makePixel(0, 0, 0));
    picture.setPixel(4, 1, makePixel(255, 0, 0));
    picture.setPixel(5, 4, makePixel(0, 0, 255));
    Raster mono(6, 5, makePixel(255, 255, 255));
    mono.fillRect(0, 0, 3, 3, makePixel(0, 0, 0));
    // The offset in info_24bit_top_down_offset_62 comes from the gap: 14 bytes of file header + 40
    // of info header + 8 = 62.
    const struct {
        const char* name;
        BmpLayout layout;
    } bmps[] = {
        {"core_1bit", {.headerSize = 12, .bitCount = 1}},
        {"core_8bit", {.headerSize = 12, .bitCount = 8}},
        {"core_24bit", {.headerSize = 12}},
        {"info_1bit", {.bitCount = 1}},
        {"info_4bit", {.bitCount = 4, .shortPalette = true}},
        {"info_8bit_top_down", {.bitCount = 8, .topDown = true, .shortPalette = true}},
        {"info_16bit_555", {.bitCount = 16}},
        {"info_16bit_565", {.bitCount = 16, .compression = 3, .masks = {0xF800, 0x7E0, 0x1F}}},
        {"info_24bit", {}},
        {"info_24bit_top_down_offset_62", {.topDown = true, .gap = 8}},
        {"info_32bit", {.bitCount = 32}},
        {"info_32bit_fields",
         {.bitCount = 32, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000}}},
        {"info_32bit_alpha_fields",
         {.bitCount = 32, .compression = 6, .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}},
        {"info_rle8", {.bitCount = 8, .compression = 1, .shortPalette = true}},
        {"info_rle4", {.bitCount = 4, .compression = 2, .shortPalette = true}},
        {"v4_16bit_fields",
         {.headerSize = 108, .bitCount = 16, .compression = 3, .masks = {0xF00, 0xF0, 0xF}}},
        {"v5_8bit", {.headerSize = 124, .bitCount = 8, .shortPalette = true}},
        {"v5_32bit", {.headerSize = 124, .bitCount = 32}},
    };
    std::filesystem::create_directories(kCorpus);
    for (const auto& b : bmps) {
        // One bit per pixel tells only two colours apart, so those layouts take the black and
        // white picture.
        writeFileBytes(kCorpus + "/" + b.name + ".bmp",
                       encodeBmp(b.layout.bitCount == 1 ? mono : picture, b.layout));
    }
    // PNG: palette, grey, RGB with alpha, 16-bit, interlaced.
    test::PngImage png{6, 5, 3, 4, false, {}, {}, {}};
    png.palette = {makePixel(0, 0, 0), makePixel(255, 255, 255), makePixel(255, 0, 0)};
    // Two alphas for three palette entries: PNG lets the list be shorter than the palette, and the
    // entries beyond it are opaque.
    png.trns = {255, 128};
    for (int i = 0; i < 30; ++i) {
        // Thirty samples for 6 x 5 pixels; the remainder keeps each index within the three palette
        // entries.
        png.samples.push_back(static_cast<std::uint16_t>(i % 3));
    }
    writeFileBytes(kCorpus + "/palette4_trns.png", encodePng(png));
    // Assigning the whole struct also empties the samples, palette and transparency of the seed
    // before, which would otherwise be carried over.
    png = {6, 5, 0, 1, false, {}, {}, {}};
    for (int i = 0; i < 30; ++i) {
        png.samples.push_back(static_cast<std::uint16_t>(i % 7 < 3));
    }
    writeFileBytes(kCorpus + "/grey1.png", encodePng(png));
    png = {6, 5, 6, 16, true, {}, {}, {}};
    for (int i = 0; i < 30 * 4; ++i) {
        // Four samples per pixel. The cast keeps the low 16 bits, so the values wrap and spread:
        // 16 x 4099 = 65584 becomes 48.
        png.samples.push_back(static_cast<std::uint16_t>(i * 4099));
    }
    writeFileBytes(kCorpus + "/rgba16_interlaced.png", encodePng(png));
    png = {6, 5, 4, 8, false, {}, {}, {}};
    for (int i = 0; i < 30 * 2; ++i) {
        // Grey and alpha take turns; the remainder keeps them within 8 bits, as in 7 x 37 = 259,
        // which becomes 3.
        png.samples.push_back(static_cast<std::uint16_t>(i * 37 % 256));
    }
    writeFileBytes(kCorpus + "/grey_alpha8.png", encodePng(png));
    writeFileBytes(kCorpus + "/rgb8.png", encodePng(picture));
    // JPEG: baseline, progressive, grey, CMYK; small quality keeps them small.
    writeFileBytes(kCorpus + "/baseline.jpg", encodeJpeg(picture, {.quality = 50}));
    writeFileBytes(kCorpus + "/progressive.jpg",
                   encodeJpeg(picture, {.progressive = true, .quality = 50}));
    writeFileBytes(kCorpus + "/grey.jpg",
                   encodeJpeg(picture, {.colours = test::JpegLayout::kGrey, .quality = 50}));
    writeFileBytes(kCorpus + "/cmyk.jpg",
                   encodeJpeg(picture, {.colours = test::JpegLayout::kCmyk, .quality = 50}));
}

}  // namespace
}  // namespace glyphor
