/*
 * Reads the six PNM kinds, P1 to P6. readPnm takes the header's numbers from a PnmScanner, checks
 * the size and that enough bytes are left, and only then allocates. Plain pixels keep coming from
 * the scanner, number by number or bit by bit; raw ones are read through rest(), which is right
 * only after endHeader has stepped over the separator. Grey and colour samples are scaled to 0 to
 * 255.
 */
#include "image/pnm_reader.h"

#include <string>

#include "image/picture_error.h"
#include "image/picture_limits.h"

namespace glyphor {
namespace {

[[noreturn]] void fail(const std::string& message) {
    throw PictureError("PNM file: " + message);
}

bool isSpace(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

class PnmScanner {
  public:
    PnmScanner(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // A header number or a plain-format sample: white space and comments before it.
    long long number(const char* what) {
        skipSpace();
        if (pos_ == size_) {
            fail(std::string("file is truncated (") + what + ")");
        }
        // A sign is refused here too, so the result is never negative.
        if (data_[pos_] < '0' || data_[pos_] > '9') {
            fail(std::string(what) + " is not a number");
        }
        long long value = 0;
        while (pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '9') {
            value = value * 10 + (data_[pos_++] - '0');
            // Tested after each digit, so value never passes 10,000,000,009 and cannot overflow,
            // however many digits follow.
            if (value > 1'000'000'000) {
                fail(std::string(what) + " is too large");
            }
        }
        return value;
    }

    // A plain PBM bit: one digit, with or without white space between.
    int bit() {
        skipSpace();
        if (pos_ == size_) {
            fail("pixel data is truncated");
        }
        // Takes one digit only: 101 is three bits here, where number would read one value.
        const std::uint8_t c = data_[pos_++];
        if (c != '0' && c != '1') {
            fail("a pixel is neither 0 nor 1");
        }
        return c - '0';
    }

    // The single white space character between the header and raw samples.
    void endHeader() {
        if (pos_ == size_ || !isSpace(data_[pos_])) {
            fail("header does not end in white space");
        }
        // Just one byte, as the first sample may itself have the value of a space or line feed.
        ++pos_;
    }

    const std::uint8_t* rest() const { return data_ + pos_; }
    std::size_t left() const { return size_ - pos_; }

  private:
    void skipSpace() {
        while (pos_ < size_) {
            if (data_[pos_] == '#') {
                // Stops on the line end, which the outer loop then skips as white space.
                while (pos_ < size_ && data_[pos_] != '\n' && data_[pos_] != '\r') {
                    ++pos_;
                }
            } else if (isSpace(data_[pos_])) {
                ++pos_;
            } else {
                break;
            }
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    // Starts after P and the digit. readPnm has refused anything shorter, and pos_ stops at size_,
    // so left cannot wrap.
    std::size_t pos_ = 2;
};

}  // namespace

Raster readPnm(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6') {
        fail("not a PBM, PGM or PPM file");
    }
    const int kind = data[1] - '0';
    const bool bitmap = kind == 1 || kind == 4;
    const bool colour = kind == 3 || kind == 6;
    const bool plain = kind <= 3;
    PnmScanner scan(data, size);
    const long long width = scan.number("width");
    const long long height = scan.number("height");
    // A bitmap's header has no maximum value; asking for one would eat its first pixels.
    const long long maxValue = bitmap ? 1 : scan.number("maximum value");
    if (maxValue < 1 || maxValue > 65535) {
        fail("maximum value " + std::to_string(maxValue) + " is not between 1 and 65535");
    }
    checkPictureSize(width, height, "PNM");
    const int channels = colour ? 3 : 1;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const std::size_t samples = static_cast<std::size_t>(w) * h * channels;
    // A file too short for its pixels is refused before they are allocated: a plain sample
    // takes a digit and a separator (a plain bit at least its digit).
    if (plain && scan.left() < (bitmap ? samples : 2 * samples - 1)) {
        fail("pixel data is truncated");
    }
    std::size_t rowBytes = 0;
    std::size_t sampleBytes = 1;
    if (!plain) {
        scan.endHeader();
        sampleBytes = maxValue > 255 ? 2 : 1;
        // Bitmap rows are padded to whole bytes: 10 pixels take 2.
        rowBytes = bitmap ? (static_cast<std::size_t>(w) + 7) / 8
                          : static_cast<std::size_t>(w) * channels * sampleBytes;
        const std::size_t need = rowBytes * static_cast<std::size_t>(h);
        if (scan.left() < need) {
            fail("pixel data is truncated (" + std::to_string(scan.left()) + " of " +
                 std::to_string(need) + " bytes)");
        }
    }
    Raster out(w, h);
    const auto level = [&](long long v) {
        if (v > maxValue) {
            fail("a sample is above the maximum value");
        }
        // Half of maxValue is added to round to nearest: 3 of 31 gives (765 + 15) / 31 = 25, where
        // it would be 24 without.
        return static_cast<std::uint8_t>((v * 255 + maxValue / 2) / maxValue);
    };
    if (plain) {
        for (int y = 0; y < h; ++y) {
            RasterPixel* row = out.row(y);
            for (int x = 0; x < w; ++x) {
                if (bitmap) {
                    row[x] = scan.bit() ? makePixel(0, 0, 0) : makePixel(255, 255, 255);
                    continue;
                }
                // Grey sets only c[0], and only c[0] is read for it.
                std::uint8_t c[3];
                for (int k = 0; k < channels; ++k) {
                    c[k] = level(scan.number("sample"));
                }
                row[x] = colour ? makePixel(c[0], c[1], c[2]) : makePixel(c[0], c[0], c[0]);
            }
        }
        return out;
    }
    const std::uint8_t* p = scan.rest();
    for (int y = 0; y < h; ++y, p += rowBytes) {
        RasterPixel* row = out.row(y);
        for (int x = 0; x < w; ++x) {
            if (bitmap) {
                // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
                const bool dark = (p[x / 8] >> (7 - x % 8)) & 1;
                row[x] = dark ? makePixel(0, 0, 0) : makePixel(255, 255, 255);
                continue;
            }
            std::uint8_t c[3];
            for (int k = 0; k < channels; ++k) {
                const std::uint8_t* s =
                    p + (static_cast<std::size_t>(x) * channels + k) * sampleBytes;
                // Two-byte samples have the high byte first: 1 and 4 make 260.
                c[k] = level(sampleBytes == 2 ? (s[0] << 8) | s[1] : s[0]);
            }
            row[x] = colour ? makePixel(c[0], c[1], c[2]) : makePixel(c[0], c[0], c[0]);
        }
    }
    return out;
}

}  // namespace glyphor
