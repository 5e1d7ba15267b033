/*
 * Builds BMP, PNG and JPEG files in memory from rasters or explicit samples, and offers helpers
 * that read them back and compare the result. BMP is assembled byte by byte: the info header,
 * masks and palette go into one string and the pixels into another, and the file header comes last
 * because it needs both sizes. PNG and JPEG go through libpng and libjpeg, writing to memory. The
 * reading helpers pass bytes to the picture reader and turn its errors into text or tolerate them,
 * while other exceptions reach the test.
 */
#include "support/picture_files.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include "image/picture_error.h"
#include "image/picture_reader.h"

namespace glyphor {

// GoogleTest finds this by argument-dependent lookup when it prints a failed comparison, which is
// why it sits outside the test namespace.
void PrintTo(const Raster& raster, std::ostream* out) {
    *out << raster.width() << " x " << raster.height();
    // A 20 x 20 picture is still printed in full; a 21 x 20 one shows its size alone.
    if (raster.width() * raster.height() > 400) {
        return;
    }
    // Exactly a space, six hex digits and the terminator.
    char cell[8];
    for (int y = 0; y < raster.height(); ++y) {
        *out << "\n ";
        for (int x = 0; x < raster.width(); ++x) {
            std::snprintf(cell, sizeof cell, " %06X", raster.pixel(x, y));
            *out << cell;
        }
    }
}

}  // namespace glyphor

namespace glyphor::test {
namespace {

// Little-endian whatever the host, as BMP wants it: 0x1234 becomes 34 12. Bits above the low 16
// are dropped.
void put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// Scales a channel byte to the width of a mask and moves it into place. The mask's bits must be
// adjacent, since the shifted mask serves as the largest value.
std::uint32_t scaleToMask(std::uint8_t value, std::uint32_t mask) {
    // Without this the search for the lowest set bit would find none and never end.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    // Mask 0x3E0 has shift 5 and top 31, so 128 becomes (3968 + 127) / 255 = 16, stored as 0x200.
    // The 64-bit type keeps the product from overflowing with wide masks.
    const std::uint64_t top = mask >> shift;
    return static_cast<std::uint32_t>((value * top + 127) / 255) << shift;
}

// BMP rows fill whole groups of four bytes, counted from the row's own start: a 10-byte row gets 2
// more. The filler is not zero, so a reader that took it for pixels would show it.
void padRow(std::string& s, std::size_t rowStart) {
    while ((s.size() - rowStart) % 4 != 0) {
        s += '\xA5';
    }
}

// RLE runs of one row of palette indexes: repeats as encoded runs, the rest as absolute runs
// (of 3 or more; shorter ones as runs of 1).
void encodeRunLengthRow(std::string& s, const std::vector<int>& idx, bool rle4) {
    const std::size_t n = idx.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        // The count is stored in one byte, hence the limit of 255.
        while (i + run < n && run < 255 && idx[i + run] == idx[i]) {
            ++run;
        }
        if (run >= 2) {
            s += static_cast<char>(run);
            // A 4-bit run alternates between the two halves of the byte, so both hold the same
            // index.
            s += static_cast<char>(rle4 ? idx[i] << 4 | idx[i] : idx[i]);
            i += run;
            continue;
        }
        std::size_t lit = 1;
        // Collects pixels until the next two are equal, leaving those to an encoded run. For 1 2 3
        // 3 it stops at two literals, and the 3s become a run of 2.
        while (i + lit < n && lit < 255 && !(i + lit + 1 < n && idx[i + lit] == idx[i + lit + 1])) {
            ++lit;
        }
        // After a zero byte, the counts 0, 1 and 2 mean end of line, end of bitmap and a jump, so
        // an absolute run needs at least 3 pixels.
        if (lit < 3) {
            for (std::size_t k = 0; k < lit; ++k) {
                s += '\x01';
                s += static_cast<char>(rle4 ? idx[i + k] << 4 | idx[i + k] : idx[i + k]);
            }
        } else {
            s += '\0';
            // The count is in pixels, not bytes, in the 4-bit form too.
            s += static_cast<char>(lit);
            std::string bytes;
            for (std::size_t k = 0; k < lit; ++k) {
                if (!rle4) {
                    bytes += static_cast<char>(idx[i + k]);
                } else if (k % 2 == 0) {
                    bytes += static_cast<char>(idx[i + k] << 4);
                } else {
                    bytes.back() = static_cast<char>(bytes.back() | idx[i + k]);
                }
            }
            // Absolute runs end on a 16-bit boundary. Five 4-bit pixels take 3 bytes and get one
            // of padding.
            if (bytes.size() % 2) {
                bytes += '\0';
            }
            s += bytes;
        }
        i += lit;
    }
}

}  // namespace

std::string encodeBmp(const Raster& picture, const BmpLayout& layout) {
    const int w = picture.width(), h = picture.height(), bpp = layout.bitCount;
    // The 12-byte header has 16-bit dimensions, three-byte palette entries and no compression
    // field.
    const bool core = layout.headerSize == 12;
    std::vector<RasterPixel> palette;
    if (bpp <= 8) {
        for (RasterPixel p : picture.pixels()) {
            if (std::find(palette.begin(), palette.end(), p) == palette.end()) {
                palette.push_back(p);
            }
        }
        if (palette.size() > (1u << bpp)) {
            throw std::invalid_argument("too many colours for the palette");
        }
        // Reversed, so indexes do not follow first appearance: in a two-colour picture that starts
        // with white, white is index 1.
        std::reverse(palette.begin(), palette.end());
        if (!layout.shortPalette) {
            // The filler goes after the reversal and at the end, so the indexes of the real
            // colours stay as they are.
            palette.resize(1u << bpp, makePixel(1, 2, 3));
        }
    }
    const bool fields = layout.compression == 3 || layout.compression == 6;
    // Only the 40-byte header has its masks behind it, three or four of them; longer headers carry
    // them inside and add nothing to the offset.
    const std::size_t maskBytes =
        fields && layout.headerSize == 40 ? (layout.compression == 6 ? 16 : 12) : 0;
    const std::size_t paletteBytes = palette.size() * (core ? 3 : 4);
    // The 14 are the file header's bytes. A 24-bit picture with a 40-byte header and no gap starts
    // its pixels at 54.
    const std::uint32_t offBits =
        static_cast<std::uint32_t>(14 + layout.headerSize + maskBytes + paletteBytes + layout.gap);

    std::string header;
    put32(header, layout.headerSize);
    if (core) {
        put16(header, w);
        put16(header, h);
        put16(header, 1);
        put16(header, bpp);
    } else {
        put32(header, w);
        // A negative height marks rows stored from the top down.
        put32(header, layout.topDown ? -h : h);
        put16(header, 1);
        put16(header, bpp);
        put32(header, layout.compression);
        put32(header, 0);  // image size: may be 0 for plain pixels; set below for RLE
        put32(header, 2835);
        put32(header, 2835);
        // Zero stands for a full palette of 2^bpp entries, so a shortened one must state its size.
        put32(header, layout.shortPalette ? static_cast<std::uint32_t>(palette.size()) : 0);
        put32(header, 0);
        std::string extra;
        for (std::uint32_t m : layout.masks) {
            put32(extra, m);
        }
        if (layout.headerSize == 40) {
            header += extra.substr(0, maskBytes);
        } else {
            header += extra;
            // The 40 bytes and four masks make 56, and the rest of the header is zeroed. The four
            // writes below need a header size of at least 60.
            header.resize(layout.headerSize, '\0');
            header[56] = 'B';  // colour space "sRGB" in the later headers, stored backwards
            header[57] = 'G';
            header[58] = 'R';
            header[59] = 's';
        }
    }
    for (RasterPixel p : palette) {
        header += static_cast<char>(pixelBlue(p));
        header += static_cast<char>(pixelGreen(p));
        header += static_cast<char>(pixelRed(p));
        if (!core) {
            header += '\0';
        }
    }
    header.append(layout.gap, '\x5A');

    auto index = [&](int x, int y) {
        return static_cast<int>(std::find(palette.begin(), palette.end(), picture.pixel(x, y)) -
                                palette.begin());
    };
    std::string pixels;
    for (int i = 0; i < h; ++i) {
        const int y = layout.topDown ? i : h - 1 - i;
        const std::size_t rowStart = pixels.size();
        if (layout.compression == 1 || layout.compression == 2) {
            std::vector<int> idx;
            for (int x = 0; x < w; ++x) {
                idx.push_back(index(x, y));
            }
            encodeRunLengthRow(pixels, idx, layout.compression == 2);
            // End-of-line marker. The explicit length is needed because a plain literal would end
            // at its first zero. Run-length rows skip the padding to four bytes.
            pixels += std::string("\0\0", 2);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const RasterPixel p = picture.pixel(x, y);
            switch (bpp) {
                case 1:
                case 4: {
                    // The leftmost pixel takes the highest bits. At 4 bits, slots 0 and 1 shift by
                    // 4 and 0; at 1 bit, slot 0 shifts by 7.
                    const int perByte = 8 / bpp, slot = x % perByte;
                    if (slot == 0) {
                        pixels += '\0';
                    }
                    pixels.back() =
                        static_cast<char>(pixels.back() | index(x, y) << (8 - bpp * (slot + 1)));
                    break;
                }
                case 8:
                    pixels += static_cast<char>(index(x, y));
                    break;
                case 24:
                    pixels += static_cast<char>(pixelBlue(p));
                    pixels += static_cast<char>(pixelGreen(p));
                    pixels += static_cast<char>(pixelRed(p));
                    break;
                case 16:
                case 32: {
                    std::array<std::uint32_t, 4> m = layout.masks;
                    // Without stored masks a reader assumes these: 5 bits a channel at 16 bits, 8
                    // at 32.
                    if (!fields) {
                        m = bpp == 16
                                ? std::array<std::uint32_t, 4>{0x7C00, 0x3E0, 0x1F, 0x8000}
                                : std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
                    }
                    // The fourth mask's bits get a fixed pattern that is neither empty nor full,
                    // so a reader that mixed them into the colours would give itself away.
                    const std::uint32_t v = scaleToMask(pixelRed(p), m[0]) |
                                            scaleToMask(pixelGreen(p), m[1]) |
                                            scaleToMask(pixelBlue(p), m[2]) | (0x5A5A5A5Au & m[3]);
                    if (bpp == 16) {
                        put16(pixels, v);
                    } else {
                        put32(pixels, v);
                    }
                    break;
                }
            }
        }
        padRow(pixels, rowStart);
    }
    if (layout.compression == 1 || layout.compression == 2) {
        // End-of-bitmap marker; it comes before the size is taken because it counts as pixel data.
        pixels += std::string("\0\1", 2);
        const std::uint32_t size = static_cast<std::uint32_t>(pixels.size());
        for (int k = 0; k < 4; ++k) {
            // The image size field is at offset 20 of the info header, which this string starts
            // with; the file header is not in it.
            header[20 + k] = static_cast<char>(size >> (8 * k));
        }
    }
    std::string file = "BM";
    put32(file, static_cast<std::uint32_t>(offBits + pixels.size()));
    put32(file, 0);
    put32(file, offBits);
    return file + header + pixels;
}

namespace {

void appendToString(png_structp png, png_bytep data, std::size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

int channelsOf(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE:
            return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        default:
            return 4;
    }
}

}  // namespace

// The samples are row by row, channels interleaved, in values that fit the bit depth; larger ones
// would spill into neighbouring pixels when packed.
std::string encodePng(const PngImage& image) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here.
    if (setjmp(png_jmpbuf(png))) {
        std::abort();  // a fault of the test's own image description
    }
    png_set_write_fn(png, &out, appendToString, nullptr);
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colorType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (RasterPixel p : image.palette) {
        palette.push_back({pixelRed(p), pixelGreen(p), pixelBlue(p)});
    }
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    std::vector<png_byte> alphas;
    png_color_16 colour{};
    if (!image.trns.empty()) {
        // The transparency chunk has three forms: a list of alphas by palette index, one grey
        // level, or one colour, which needs three entries.
        if (image.colorType == PNG_COLOR_TYPE_PALETTE) {
            alphas.assign(image.trns.begin(), image.trns.end());
        } else if (image.colorType == PNG_COLOR_TYPE_GRAY) {
            colour.gray = image.trns[0];
        } else {
            colour.red = image.trns[0];
            colour.green = image.trns[1];
            colour.blue = image.trns[2];
        }
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), &colour);
    }
    const int channels = channelsOf(image.colorType);
    // Rounds up to whole bytes: 10 one-bit pixels take (10 + 7) / 8 = 2.
    const std::size_t rowBytes = (std::size_t(image.width) * channels * image.bitDepth + 7) / 8;
    // The rows start at zero because packed samples are ORed in.
    std::vector<std::vector<png_byte>> rows(image.height, std::vector<png_byte>(rowBytes));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < image.height; ++y) {
        for (int i = 0; i < image.width * channels; ++i) {
            const unsigned v = image.samples[std::size_t(y) * image.width * channels + i];
            if (image.bitDepth == 16) {
                rows[y][2 * i] = static_cast<png_byte>(v >> 8);
                rows[y][2 * i + 1] = static_cast<png_byte>(v);
            } else {
                const int bit = i * image.bitDepth;
                // Fills from the top bits down. At depth 2, sample 5 starts at bit 10, so it goes
                // into byte 1 shifted left by 4. At depth 8 the shift is 0.
                rows[y][bit / 8] |= static_cast<png_byte>(v << (8 - image.bitDepth - bit % 8));
            }
        }
        rowPointers.push_back(rows[y].data());
    }
    // libpng keeps these pointers, so the rows must live until the picture is written.
    png_set_rows(png, info, rowPointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string encodePng(const Raster& picture) {
    PngImage image{picture.width(), picture.height(), PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {}};
    for (RasterPixel p : picture.pixels()) {
        image.samples.insert(image.samples.end(), {pixelRed(p), pixelGreen(p), pixelBlue(p)});
    }
    return encodePng(image);
}

std::string encodeJpeg(const Raster& picture, const JpegLayout& layout) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and enlarges this buffer itself; pointer and size are final after the
    // compressor finishes.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = picture.width();
    cinfo.image_height = picture.height();
    const int components = layout.colours == JpegLayout::kGrey   ? 1
                           : layout.colours == JpegLayout::kCmyk ? 4
                                                                 : 3;
    cinfo.input_components = components;
    cinfo.in_color_space = layout.colours == JpegLayout::kGrey   ? JCS_GRAYSCALE
                           : layout.colours == JpegLayout::kCmyk ? JCS_CMYK
                                                                 : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    // Turns off chroma subsampling, so colour edges are not blurred across pixels. It must follow
    // the defaults, which set these factors.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (layout.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    std::vector<jpeg_scan_info> script;
    if (layout.scans > 0) {
        // Two scans for DC, 63 for AC and one more for each refined coefficient make 65 + refined.
        // Asking for 70 refines 5; the script fits values from 65 to 128.
        const int refined = layout.scans - 65;  // AC coefficients sent in two steps
        const auto scan = [&](int k, int ah, int al) {
            // The scans name component 0 alone, so the script suits grey pictures. Its fields
            // after the components are the first and last coefficient, then the previous and the
            // current bit position.
            script.push_back({1, {0, 0, 0, 0}, k, k, ah, al});
        };
        // The DC value goes out without its lowest bit, which the second scan adds. The AC loops
        // do the same for the first coefficients, since a refinement must follow its first scan.
        scan(0, 0, 1);
        scan(0, 1, 0);
        for (int k = 1; k < 64; ++k) {
            scan(k, 0, k <= refined ? 1 : 0);
        }
        for (int k = 1; k <= refined; ++k) {
            scan(k, 1, 0);
        }
        // The compressor keeps this pointer, so the script has to outlive the compression.
        cinfo.scan_info = script.data();
        cinfo.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> line(std::size_t(picture.width()) * components);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const RasterPixel p = picture.pixel(x, y);
            JSAMPLE* s = &line[std::size_t(x) * components];
            const unsigned r = pixelRed(p), g = pixelGreen(p), b = pixelBlue(p);
            if (components == 1) {
                s[0] = static_cast<JSAMPLE>(r);
            } else if (components == 3) {
                s[0] = static_cast<JSAMPLE>(r);
                s[1] = static_cast<JSAMPLE>(g);
                s[2] = static_cast<JSAMPLE>(b);
            } else {
                // Inverted CMYK: 255 - C and so on, with as much black as possible.
                const unsigned top = std::max({r, g, b});
                // Colour (200, 100, 50) gives 255, 127, 63 with 200 as black; multiplying back by
                // 200 / 255 returns it within rounding. Black has a top of 0 and takes 255 to
                // avoid dividing by zero.
                s[0] = static_cast<JSAMPLE>(top ? r * 255 / top : 255);
                s[1] = static_cast<JSAMPLE>(top ? g * 255 / top : 255);
                s[2] = static_cast<JSAMPLE>(top ? b * 255 / top : 255);
                s[3] = static_cast<JSAMPLE>(top);
            }
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    // Destroying the compressor leaves the output buffer to the caller; it came from malloc.
    std::free(buffer);
    return out;
}

Raster readPictureBytes(const std::string& bytes) {
    // A copy of exactly this length: a string has a readable zero behind its last byte, which
    // could hide a read past the end from a memory checker.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    return readPicture(exact.data(), exact.size());
}

std::string pictureErrorOf(const std::string& bytes) {
    try {
        readPictureBytes(bytes);
    } catch (const PictureError& e) {
        return e.what();
    }
    // Returned when no error was thrown, so a test can compare one string in both cases.
    return "(read)";
}

// A cut file may be refused with a picture error, but if it reads, it must equal the whole
// picture, as when the missing bytes carry no pixels. The full length is not tried, and the step
// must not be 0.
void expectEveryPrefixRefusedOrWhole(const std::string& file, const Raster& whole,
                                     std::size_t step) {
    for (std::size_t n = 0; n < file.size(); n += step) {
        try {
            EXPECT_EQ(readPictureBytes(file.substr(0, n)), whole) << "prefix " << n;
        } catch (const PictureError&) {
        }
    }
}

// The largest gap in a single channel over all pixels: 102030 against 10252E gives 5, from green.
// Empty pictures of equal size give 0.
int maxChannelDifference(const Raster& a, const Raster& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        throw std::invalid_argument("pictures differ in size");
    }
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels().size(); ++i) {
        const RasterPixel p = a.pixels()[i], q = b.pixels()[i];
        // The channels are bytes and widen to int, so a negative difference survives until its
        // absolute value is taken.
        worst = std::max({worst, std::abs(pixelRed(p) - pixelRed(q)),
                          std::abs(pixelGreen(p) - pixelGreen(q)),
                          std::abs(pixelBlue(p) - pixelBlue(q))});
    }
    return worst;
}

}  // namespace glyphor::test
