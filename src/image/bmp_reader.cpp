/*
 * Decodes a bitmap file held in memory into a Raster in two stages. The header stage validates the
 * layout and reduces the header variants to one Header with a positive height, channel masks, a
 * palette and the offset of the pixels. The entry point at the end then chooses the run-length or
 * the uncompressed reader by the compression value. Both readers lean on what the header stage has
 * established, such as the agreement of depth and compression, so it has to run first. Malformed
 * input ends in a PictureError, not in a partial picture.
 */
#include "image/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

#include "image/picture_error.h"
#include "image/picture_limits.h"

namespace glyphor {
namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kJpeg = 4;
constexpr std::uint32_t kPng = 5;
constexpr std::uint32_t kAlphaBitFields = 6;

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;

[[noreturn]] void fail(const std::string& what) {
    throw PictureError("BMP file: " + what);
}

std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// Each byte is widened before its shift, because a byte of 128 or more shifted by 24 would not fit
// a signed int.
std::uint32_t u32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
class Channel {
  public:
    explicit Channel(std::uint32_t mask) : mask_(mask) {
        // A zero mask leaves the width and the table at zero, so the channel reads 0 for every
        // pixel. Without this return the run test below would reject it.
        if (mask == 0) {
            return;
        }
        shift_ = std::countr_zero(mask);
        bits_ = std::popcount(mask);
        // Zeros above, ones and zeros below add up to 32 only when the ones are adjacent. 0x7C00
        // gives 17 + 5 + 10 = 32; 0x5000 gives 17 + 2 + 12 = 31 and is refused.
        if (std::countl_zero(mask) + bits_ + shift_ != 32) {
            fail("bit field mask " + hex(mask) + " is not one run of bits");
        }
        if (bits_ < 8) {
            const std::uint32_t top = (1u << bits_) - 1;
            for (std::uint32_t v = 0; v <= top; ++v) {
                // Rounds to the nearest value, so that full strength reaches 255: with 5 bits top
                // is 31, and 16 becomes (4080 + 15) / 31 = 132.
                scale_[v] = static_cast<std::uint8_t>((v * 255 + top / 2) / top);
            }
        }
    }

    std::uint8_t operator()(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel & mask_) >> shift_;
        // Wide channels keep their top 8 bits, so 10 bits are shifted down by 2; narrower ones go
        // through the table built in the constructor.
        return bits_ >= 8 ? static_cast<std::uint8_t>(v >> (bits_ - 8)) : scale_[v];
    }

  private:
    static std::string hex(std::uint32_t v) {
        static const char digits[] = "0123456789ABCDEF";
        std::string s = "0x";
        for (int i = 28; i >= 0; i -= 4) {
            s += digits[(v >> i) & 15];
        }
        return s;
    }

    std::uint32_t mask_;
    int shift_ = 0;
    int bits_ = 0;
    std::array<std::uint8_t, 256> scale_{};
};

struct Header {
    long long width = 0;
    long long height = 0;  // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t imageSize = 0;
    // Red, green, blue. They stay zero below 16 bits and at 24 bits, where the pixels are not read
    // through masks.
    std::array<std::uint32_t, 3> masks{};
    // Full size at every depth, so that no 8-bit index can fall outside it.
    std::array<RasterPixel, 256> palette{};  // past the stored entries: black
    std::size_t pixelOffset = 0;
};

Header readHeader(const std::uint8_t* data, std::size_t size) {
    // The 4 bytes beyond the file header are the information header's own size, which is read
    // before anything else of it.
    if (size < kFileHeaderSize + 4) {
        fail("file header is truncated");
    }
    if (data[0] != 'B' || data[1] != 'M') {
        fail("signature is not BM");
    }
    const std::uint32_t offBits = u32(data + 10);
    const std::uint32_t headerSize = u32(data + 14);
    if (headerSize != kCoreHeaderSize && headerSize != kInfoHeaderSize && headerSize != 52 &&
        headerSize != 56 && headerSize != 108 && headerSize != 124) {
        fail("unsupported header size " + std::to_string(headerSize));
    }
    if (size - kFileHeaderSize < headerSize) {
        fail("bitmap header is truncated");
    }
    const std::uint8_t* h = data + kFileHeaderSize;
    Header out;
    int planes = 0;
    std::uint32_t colorsUsed = 0;
    if (headerSize == kCoreHeaderSize) {
        out.width = u16(h + 4);
        out.height = u16(h + 6);
        planes = u16(h + 8);
        out.bitCount = u16(h + 10);
    } else {
        // Width and height are signed here, and a negative height marks top-down rows. The height
        // is held in a long long so that negating -2147483648 does not overflow.
        out.width = static_cast<std::int32_t>(u32(h + 4));
        const long long height = static_cast<std::int32_t>(u32(h + 8));
        out.topDown = height < 0;
        out.height = out.topDown ? -height : height;
        planes = u16(h + 12);
        out.bitCount = u16(h + 14);
        out.compression = u32(h + 16);
        out.imageSize = u32(h + 20);
        colorsUsed = u32(h + 32);
    }
    if (planes != 1) {
        fail("plane count is " + std::to_string(planes) + ", not 1");
    }
    checkPictureSize(out.width, out.height, "BMP");

    const int bpp = out.bitCount;
    const std::string depth = std::to_string(bpp) + "-bit";
    switch (out.compression) {
        case kRgb:
            if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
                fail("unsupported bit count " + std::to_string(bpp));
            }
            if (headerSize == kCoreHeaderSize && (bpp == 16 || bpp == 32)) {
                fail(depth + " pixels need an info header");
            }
            break;
        case kRle8:
        case kRle4:
            if (bpp != (out.compression == kRle8 ? 8 : 4)) {
                fail(std::string(out.compression == kRle8 ? "RLE8" : "RLE4") +
                     " compression with " + depth + " pixels");
            }
            // readRunLength counts its rows from the bottom and does not look at topDown.
            if (out.topDown) {
                fail("RLE compression with top-down rows");
            }
            break;
        case kBitFields:
        case kAlphaBitFields:
            if (bpp != 16 && bpp != 32) {
                fail("bit fields with " + depth + " pixels");
            }
            break;
        case kJpeg:
        case kPng:
            fail("embedded JPEG or PNG data is not supported");
        default:
            fail("unknown compression " + std::to_string(out.compression));
    }

    // Tracks the first byte after everything header-like; the palette starts here, and the pixels
    // may not start earlier.
    std::size_t headerEnd = kFileHeaderSize + headerSize;
    // Defaults for plain pixels, 5 bits a channel at 16 bits and 8 at 32; explicit bit fields
    // replace them below.
    if (bpp == 16) {
        out.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (bpp == 32) {
        out.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    if (out.compression == kBitFields || out.compression == kAlphaBitFields) {
        // After a 40-byte header the masks follow it; later headers hold them.
        const std::uint8_t* m = h + kInfoHeaderSize;
        if (headerSize == kInfoHeaderSize) {
            // The alpha variant stores a fourth mask, which is not used but has to be counted so
            // that headerEnd lands behind it.
            const std::size_t maskBytes = out.compression == kAlphaBitFields ? 16 : 12;
            if (size - headerEnd < maskBytes) {
                fail("bit field masks are truncated");
            }
            headerEnd += maskBytes;
        }
        // The next larger header accepted, 52 bytes, ends exactly after these three masks, so this
        // read stays within bytes already checked in either case.
        out.masks = {u32(m), u32(m + 4), u32(m + 8)};
    }

    // Together with the next check this keeps the later unsigned subtractions, offBits - headerEnd
    // and size - pixelOffset, from wrapping round. An offset equal to the file size passes, and
    // the readers then report the missing pixels.
    if (offBits < headerEnd) {
        fail("pixel data offset " + std::to_string(offBits) + " lies inside the header");
    }
    if (offBits > size) {
        fail("pixel data offset " + std::to_string(offBits) + " lies past the end of the file");
    }
    out.pixelOffset = offBits;

    if (bpp <= 8) {
        // Writers are not always right about the count; what lies before the pixels is used.
        const std::size_t entrySize = headerSize == kCoreHeaderSize ? 3 : 4;
        std::size_t entries = std::size_t(1) << bpp;
        if (colorsUsed != 0 && colorsUsed < entries) {
            entries = colorsUsed;
        }
        // With 4-bit pixels, a 40-byte header, no stated count and pixels at offset 94, the 16
        // possible entries shrink to (94 - 54) / 4 = 10.
        entries = std::min(entries, (offBits - headerEnd) / entrySize);
        if (entries == 0) {
            fail("palette is missing");
        }
        const std::uint8_t* p = data + headerEnd;
        for (std::size_t i = 0; i < entries; ++i, p += entrySize) {
            // Entries are stored blue, green, red; the fourth byte of the longer form is skipped.
            out.palette[i] = makePixel(p[2], p[1], p[0]);
        }
    }
    return out;
}

Raster readUncompressed(const Header& header, const std::uint8_t* pixels, std::size_t available) {
    const long long width = header.width;
    const long long height = header.height;
    const long long bits = width * header.bitCount;
    // Rows are padded to 4 bytes: three 24-bit pixels are 72 bits, hence 12 bytes.
    const long long stride = (bits + 31) / 32 * 4;
    // The last row may lack its padding, so two such rows need 12 + 9 = 21 bytes, not 24.
    const long long needed = stride * (height - 1) + (bits + 7) / 8;
    if (static_cast<unsigned long long>(needed) > available) {
        fail("pixel data is truncated (" + std::to_string(available) + " of " +
             std::to_string(needed) + " bytes)");
    }
    // Only now: a short file claiming a huge picture costs no allocation.
    Raster out(static_cast<int>(width), static_cast<int>(height));
    // Built at every depth, which works because an all-zero mask is accepted.
    const Channel red(header.masks[0]), green(header.masks[1]), blue(header.masks[2]);
    // With the usual masks the bytes can be taken directly, giving the same colours as the
    // channels would.
    const bool plain32 = header.masks == std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    const auto& palette = header.palette;
    for (long long i = 0; i < height; ++i) {
        const std::uint8_t* src = pixels + i * stride;
        RasterPixel* dst = out.row(static_cast<int>(header.topDown ? i : height - 1 - i));
        switch (header.bitCount) {
            case 1:
                for (long long x = 0; x < width; ++x) {
                    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by
                    // 5.
                    dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
                }
                break;
            case 4:
                for (long long x = 0; x < width; ++x) {
                    // An even x takes the high half of the byte, an odd x the low half.
                    dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                }
                break;
            case 8:
                for (long long x = 0; x < width; ++x) {
                    dst[x] = palette[src[x]];
                }
                break;
            case 16:
                for (long long x = 0; x < width; ++x, src += 2) {
                    const std::uint32_t v = u16(src);
                    dst[x] = makePixel(red(v), green(v), blue(v));
                }
                break;
            case 24:
                for (long long x = 0; x < width; ++x, src += 3) {
                    dst[x] = makePixel(src[2], src[1], src[0]);
                }
                break;
            case 32:
                for (long long x = 0; x < width; ++x, src += 4) {
                    if (plain32) {
                        dst[x] = makePixel(src[2], src[1], src[0]);
                    } else {
                        const std::uint32_t v = u32(src);
                        dst[x] = makePixel(red(v), green(v), blue(v));
                    }
                }
                break;
        }
    }
    return out;
}

// Runs past the right edge are clipped, and the stream ends once it has left the top row;
// x only grows within a row and rows only advance, so every pixel is written at most once.
Raster readRunLength(const Header& header, const std::uint8_t* data, std::size_t size) {
    const bool rle4 = header.compression == kRle4;
    const long long width = header.width;
    const long long height = header.height;
    // Starting at 0 is what gives pixels skipped by the stream palette entry 0.
    std::vector<std::uint8_t> index(static_cast<std::size_t>(width * height), 0);
    long long x = 0, y = 0;  // y counts rows from the bottom
    std::size_t pos = 0;
    // Does no bounds check: callers clip i to width - x, and the loop condition keeps y inside the
    // picture.
    auto put = [&](int i, std::uint8_t value) {
        index[static_cast<std::size_t>(y * width + x + i)] = value;
    };
    while (y < height) {
        if (size - pos < 2) {
            fail("compressed pixel data ends before the end-of-bitmap mark");
        }
        const std::uint8_t count = data[pos], value = data[pos + 1];
        pos += 2;
        // An encoded run. In RLE4 the two halves of value alternate: count 5 with value 0x12 gives
        // 1, 2, 1, 2, 1.
        if (count > 0) {
            const int n = static_cast<int>(std::min<long long>(count, width - x));
            for (int i = 0; i < n; ++i) {
                put(i, rle4 ? ((i & 1) ? value & 15 : value >> 4) : value);
            }
            // Stopping at width keeps width - x from going negative, so further runs in this row
            // write nothing until x is reset.
            x = std::min<long long>(x + count, width);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (size - pos < 2) {
                fail("compressed pixel data ends inside a delta");
            }
            // A delta moves right and up from the current position without resetting x; a jump
            // beyond the top row ends the loop.
            x = std::min<long long>(x + data[pos], width);
            y += data[pos + 1];
            pos += 2;
        } else {
            // An absolute run of value literal pixels, 3 or more. Five RLE4 pixels take 3 bytes,
            // and the pad to an even count makes it 4.
            const std::size_t bytes = rle4 ? (value + 1u) / 2 : value;
            if (size - pos < bytes) {
                fail("compressed pixel data ends inside an absolute run");
            }
            const std::uint8_t* run = data + pos;
            const int n = static_cast<int>(std::min<long long>(value, width - x));
            for (int i = 0; i < n; ++i) {
                put(i, rle4 ? ((i & 1) ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i]);
            }
            x = std::min<long long>(x + value, width);
            // The pad byte may be absent at the very end; the minimum keeps pos from passing size,
            // which would make size - pos wrap to a huge number in the next check.
            pos += std::min(size - pos, bytes + (bytes & 1));
        }
    }
    Raster out(static_cast<int>(width), static_cast<int>(height));
    // The indexes lie bottom row first, so the rows are turned over while they are coloured.
    for (long long row = 0; row < height; ++row) {
        const std::uint8_t* src = index.data() + row * width;
        RasterPixel* dst = out.row(static_cast<int>(height - 1 - row));
        for (long long i = 0; i < width; ++i) {
            dst[i] = header.palette[src[i]];
        }
    }
    return out;
}

}  // namespace

Raster readBmp(const std::uint8_t* data, std::size_t size) {
    const Header header = readHeader(data, size);
    const std::uint8_t* pixels = data + header.pixelOffset;
    std::size_t available = size - header.pixelOffset;
    if (header.compression == kRle8 || header.compression == kRle4) {
        // The stated size can only shorten the stream, cutting off trailing bytes; zero or a size
        // beyond the file's end is ignored.
        if (header.imageSize != 0 && header.imageSize < available) {
            available = header.imageSize;
        }
        return readRunLength(header, pixels, available);
    }
    return readUncompressed(header, pixels, available);
}

}  // namespace glyphor
