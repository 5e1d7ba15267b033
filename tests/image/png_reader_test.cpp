/*
 * Checks PNG reading against pictures whose expected pixels are worked out here, apart from the
 * reader. For each colour type and depth, make builds the raw samples together with the 8-bit
 * colours they must give on white, and the parameterised tests encode the samples, read them back
 * whole and try cut copies. The malformed tests start from one of the same files and damage chosen
 * bytes, with a CRC of their own so that a changed header can still pass as intact.
 */
#include <png.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/picture_error.h"
#include "image/raster.h"
#include "support/picture_files.h"

namespace glyphor {
namespace {

using test::encodePng;
using test::PngImage;
using test::readPictureBytes;

struct PngCase {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
    bool trns;  // a tRNS chunk: per palette entry, or one transparent grey or colour
};

// The malformed tests take entry 8, rgb8, by its index, so new cases belong after it or that index
// must move too.
const PngCase kCases[] = {
    {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
    {"grey2", PNG_COLOR_TYPE_GRAY, 2, false, false},
    {"grey4_interlaced", PNG_COLOR_TYPE_GRAY, 4, true, false},
    {"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
    {"grey8_trns", PNG_COLOR_TYPE_GRAY, 8, false, true},
    {"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
    {"grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
    {"grey_alpha16_interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false},
    {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
    {"rgb8_interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
    {"rgb8_trns", PNG_COLOR_TYPE_RGB, 8, false, true},
    {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, false},
    {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
    {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
    {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false, false},
    {"palette2_trns", PNG_COLOR_TYPE_PALETTE, 2, false, true},
    {"palette4", PNG_COLOR_TYPE_PALETTE, 4, false, false},
    {"palette8_trns_interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
};

// Blends a channel with white, rounding to the nearest level by adding 127, half of 255. Alpha 255
// gives the colour back and alpha 0 gives 255; black at alpha 128 gives (255 x 127 + 127) / 255 =
// 127.
std::uint8_t over(unsigned colour, unsigned alpha) {
    return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

// A 9 x 6 picture (odd sizes leave every interlace pass part-filled) in the case's form,
// and the pixels it must read as: 8-bit colours put on white by their alpha.
struct Made {
    PngImage file;
    Raster expected;
};

Made make(const PngCase& c) {
    // The largest sample of the depth: 1 for one bit, 15 for four, 65535 for sixteen.
    const int w = 9, h = 6, top = (1 << c.bitDepth) - 1;
    Made m{{w, h, c.colorType, c.bitDepth, c.interlaced, {}, {}, {}}, Raster(w, h)};
    // Levels spread over the depth's whole range; 8-bit values scale to 16 bits exactly.
    auto level8 = [](int x, int y, int channel) {
        static const std::uint8_t levels[] = {0, 255, 17, 200, 128, 85, 34, 240, 99};
        // The steps differ by channel so that swapped channels show: at x = 1, y = 0 red, green
        // and blue take entries 2, 3 and 4, which are 17, 200 and 128.
        return levels[(x * (channel + 2) + y * (5 - channel)) % 9];
    };
    auto sample = [&](unsigned v8) {
        // Sixteen bits repeat the byte, 200 x 257 = 0xC8C8, and lose nothing. Lower depths round
        // down: at four bits 200 becomes 200 x 15 / 255 = 11.
        return static_cast<std::uint16_t>(c.bitDepth == 16 ? v8 * 257 : v8 * top / 255);
    };
    // What the stored sample stands for in 8 bits. The 11 from above gives 11 x 255 / 15 = 187,
    // not 200, so expected greys must come from the sample and not from the level it was made
    // from.
    auto back8 = [&](unsigned s) { return c.bitDepth == 16 ? s / 257 : s * 255 / top; };
    static const std::uint8_t alphas[] = {255, 0, 128, 64};
    const bool grey = (c.colorType & PNG_COLOR_MASK_COLOR) == 0;
    const bool alpha = (c.colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
        // Gives 2, 4, 16 and 20 entries for depths 1, 2, 4 and 8; at 8 bits the palette is thus
        // shorter than the depth could address.
        const int entries = std::min(top + 1, 20);
        for (int i = 0; i < entries; ++i) {
            m.file.palette.push_back(makePixel(level8(i, 0, 0), level8(i, 1, 1), level8(i, 2, 2)));
            if (c.trns) {
                m.file.trns.push_back(alphas[i % 4]);
            }
        }
    }
    // Taken from the level of pixel (1, 1), so at least that pixel is transparent.
    const std::uint16_t transparentGrey = sample(level8(1, 1, 0));
    if (c.trns && grey) {
        m.file.trns = {transparentGrey};
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned r, g, b, a = 255;
            if (c.colorType == PNG_COLOR_TYPE_PALETTE) {
                // The remainder keeps the index inside the palette, also where that is shorter
                // than the depth allows.
                const int i = (x + 2 * y) % static_cast<int>(m.file.palette.size());
                m.file.samples.push_back(static_cast<std::uint16_t>(i));
                const RasterPixel p = m.file.palette[i];
                r = pixelRed(p), g = pixelGreen(p), b = pixelBlue(p);
                a = c.trns ? alphas[i % 4] : 255;
            } else if (grey) {
                const std::uint16_t s = sample(level8(x, y, 0));
                m.file.samples.push_back(s);
                r = g = b = back8(s);
                // Compared by sample and not by place, since tRNS names a value: each pixel that
                // has it turns transparent.
                if (c.trns && s == transparentGrey) {
                    a = 0;
                }
            } else {
                r = level8(x, y, 0), g = level8(x, y, 1), b = level8(x, y, 2);
                m.file.samples.insert(m.file.samples.end(), {sample(r), sample(g), sample(b)});
                if (c.trns && x == 4) {
                    a = 0;  // the one transparent colour, set below
                }
            }
            if (alpha) {
                // Alpha follows the colour samples of its pixel, so it is pushed after them. Its
                // 8-bit value scales to 16 bits exactly, so the blend below can use it as it is.
                a = alphas[(x + y) % 4];
                m.file.samples.push_back(sample(a));
            }
            m.expected.setPixel(x, y, makePixel(over(r, a), over(g, a), over(b, a)));
        }
    }
    if (c.trns && c.colorType == PNG_COLOR_TYPE_RGB) {
        // Column 4 gets a colour of its own, which tRNS names.
        for (int y = 0; y < h; ++y) {
            // Three samples per pixel, as this colour type has no alpha. The levels used elsewhere
            // hold no 1, 2 or 3, so no other column becomes transparent by chance.
            std::uint16_t* s = &m.file.samples[(y * w + 4) * 3];
            s[0] = 1, s[1] = 2, s[2] = 3;
        }
        m.file.trns = {1, 2, 3};
    }
    return m;
}

class PngReaderTest : public testing::TestWithParam<PngCase> {};

TEST_P(PngReaderTest, ReadsAsEightBitColourOnWhite) {
    const Made m = make(GetParam());
    EXPECT_EQ(readPictureBytes(encodePng(m.file)), m.expected);
}

TEST_P(PngReaderTest, EveryPrefixIsRefusedOrReadWhole) {
    // The expected raster comes from make and not from a first read, so a full-length file that
    // reads wrongly fails here too.
    const Made m = make(GetParam());
    const std::string file = encodePng(m.file);
    test::expectEveryPrefixRefusedOrWhole(file, m.expected);
}

INSTANTIATE_TEST_SUITE_P(ColourTypes, PngReaderTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The checksum PNG puts after each chunk, taken bit by bit from the lowest. The subtraction makes
// a mask of all ones when the low bit is set and zero when not, so the constant is mixed in only
// then. Bytes are taken as unsigned, or those above 127 would spread ones into the upper bits.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

// PNG stores numbers high byte first: 600 is written as 0, 0, 2, 0x58. Four bytes are overwritten,
// so at + 4 must not pass the end.
void putBig32(std::string& file, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        file[at + k] = static_cast<char>(v >> (24 - 8 * k));
    }
}

// The header chunk starts at byte 8: length, "IHDR", 13 bytes of fields, CRC.
std::string withHeader(std::string file, std::uint32_t width, std::uint32_t height, int depth = -1,
                       int colorType = -1) {
    putBig32(file, 16, width);
    putBig32(file, 20, height);
    // A negative depth keeps both fields of the file; when a depth is given, the colour type must
    // be given too, because its default would be written as a byte.
    if (depth >= 0) {
        file[24] = static_cast<char>(depth);
        file[25] = static_cast<char>(colorType);
    }
    // The sum covers the chunk's name and its fields, 4 + 13 = 17 bytes from 12, and must come
    // after the edits. Without it each altered header would be refused for its CRC and not for its
    // values.
    putBig32(file, 29, crc32(file.substr(12, 17)));
    return file;
}

TEST(PngReaderMalformedTest, IsRefusedNamingTheFault) {
    const std::string good = encodePng(make(kCases[8]).file);  // 8-bit RGB
    std::string badCrc = good;
    // The stored CRC is left alone on purpose, so it no longer fits the header.
    badCrc[27] ^= 1;  // the filter method
    std::string badData = good;
    // The closing chunk takes the last 12 bytes and the CRC of the image data the 4 before them,
    // so 20 from the end still lies in the data.
    badData[good.size() - 20] ^= 0x55;  // inside the image data
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    };
    // 16385 is one above the limit on a side, while 10000 x 10000 has allowed sides but
    // 100,000,000 pixels. RGB allows depths of 8 and 16, so 4 is invalid. The header claiming 600
    // rows is itself valid, but the data holds just six.
    const Case cases[] = {
        {"signature only", good.substr(0, 8), "PNG file: file is truncated"},
        {"header CRC", badCrc, "CRC error"},
        {"damaged image data", badData, "PNG file: IDAT"},
        {"zero width", withHeader(good, 0, 6), "PNG picture of 0 x 6 pixels is empty"},
        {"too wide", withHeader(good, 16385, 6), "wider or higher than 16384 pixels"},
        {"too many pixels", withHeader(good, 10000, 10000), "more than 64000000 pixels"},
        {"bad depth for RGB", withHeader(good, 9, 6, 4, 2), "PNG file: Invalid IHDR data"},
        {"rows missing", withHeader(good, 9, 600), "PNG file: Not enough image data"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(test::pictureErrorOf(c.file), testing::HasSubstr(c.message)) << c.what;
    }
}

}  // namespace
}  // namespace glyphor
