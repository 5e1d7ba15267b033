#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "image/raster.h"

namespace glyphor {

// Shows a failed comparison of pictures as rows of hexadecimal pixels.
void PrintTo(const Raster& raster, std::ostream* out);

}  // namespace glyphor

namespace glyphor::test {

// How encodeBmp lays out a Windows bitmap file.
struct BmpLayout {
    int headerSize = 40;            // 12, 40, 108 or 124
    int bitCount = 24;              // 1, 4, 8, 16, 24 or 32
    std::uint32_t compression = 0;  // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields, 6 with alpha mask
    bool topDown = false;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha (bit fields only)
    std::uint32_t gap = 0;                 // bytes between palette and pixels
    bool shortPalette = false;             // only the used colours, with colours-used set
};

// Writes picture as a bitmap file. Palettes list the picture's colours in reverse order of
// first appearance (so an index is never simply its colour). Bytes that the reader must
// ignore (fourth byte of plain 32-bit pixels, alpha bits, row padding) are not zero.
std::string encodeBmp(const Raster& picture, const BmpLayout& layout);

// A PNG from raw samples: channels per pixel as the colour type says, each sample
// 0..2^bitDepth-1, rows top first. palette holds RGB entries, trns the tRNS chunk's values
// (alphas per palette entry, or one grey, or one red, green, blue).
struct PngImage {
    int width = 0;
    int height = 0;
    int colorType = 2;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint16_t> samples;
    std::vector<RasterPixel> palette;
    std::vector<std::uint16_t> trns;
};
std::string encodePng(const PngImage& image);
std::string encodePng(const Raster& picture);  // 8-bit RGB

struct JpegLayout {
    enum Colours { kRgb, kGrey, kCmyk } colours = kRgb;  // CMYK stored inverted, Adobe-marked
    bool progressive = false;
    int quality = 100;
    // Progressive in exactly this many scans, 65 to 128 (grey only): the DC and every AC
    // coefficient in scans of their own, the first scans - 65 of them in two steps.
    int scans = 0;
};
std::string encodeJpeg(const Raster& picture, const JpegLayout& layout = {});

// A copy in a buffer of exactly the file's size, so that a read past its end is caught.
Raster readPictureBytes(const std::string& bytes);

// What readPicture says about the bytes: the PictureError's text, or "(read)".
std::string pictureErrorOf(const std::string& bytes);

// No prefix of a file (every step-th one) is read as a different picture: it is refused, or
// read as whole (when only padding or closing marks are missing).
void expectEveryPrefixRefusedOrWhole(const std::string& file, const Raster& whole,
                                     std::size_t step = 1);

// Largest difference of any channel between two pictures of the same size.
int maxChannelDifference(const Raster& a, const Raster& b);

}  // namespace glyphor::test
