/*
 * Encodes a raster in memory as GIF, WebP, TIFF or PNM and returns the file's bytes as a string.
 * GIF and TIFF go through library callbacks that write into a string, WebP comes back in a library
 * buffer that is copied and released, and PNM is put together by hand. The GIF and TIFF bytes are
 * complete once the library handle is closed, so the result is taken after that call.
 */
#include "support/more_picture_files.h"

#include <gif_lib.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace glyphor::test {
namespace {

// giflib compares the returned count with the length it asked for; any other value counts as a
// failed write.
int gifWrite(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// A growing file in memory. The position is kept apart from the size because libtiff seeks back to
// fill in offsets after the data they point to.
struct TiffSink {
    std::string bytes;
    std::size_t pos = 0;
};

tmsize_t tiffRead(thandle_t, void*, tmsize_t) {
    return 0;
}
tmsize_t tiffWrite(thandle_t h, void* data, tmsize_t n) {
    auto* sink = static_cast<TiffSink*>(h);
    // Grows only when the write passes the end, so a write after seeking back replaces bytes in
    // place and keeps what follows.
    if (sink->bytes.size() < sink->pos + n) {
        sink->bytes.resize(sink->pos + n);
    }
    std::memcpy(sink->bytes.data() + sink->pos, data, n);
    sink->pos += n;
    return n;
}
toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* sink = static_cast<TiffSink*>(h);
    // toff_t is unsigned, so a negative offset arrives wrapped; the addition wraps back and still
    // lands on the intended position.
    sink->pos = whence == SEEK_CUR   ? sink->pos + off
                : whence == SEEK_END ? sink->bytes.size() + off
                                     : off;
    return sink->pos;
}
int tiffClose(thandle_t) {
    return 0;
}
toff_t tiffSize(thandle_t h) {
    return static_cast<TiffSink*>(h)->bytes.size();
}
// Zero tells libtiff that there is no memory mapping, so it keeps to the read and write callbacks.
int tiffMap(thandle_t, void**, toff_t*) {
    return 0;
}
void tiffUnmap(thandle_t, void*, toff_t) {}

}  // namespace

std::string encodeGif(const Raster& picture, const GifLayout& layout) {
    std::vector<RasterPixel> colours;
    for (RasterPixel p : picture.pixels()) {
        if (std::find(colours.begin(), colours.end(), p) == colours.end()) {
            colours.push_back(p);
        }
    }
    if (colours.size() > 256) {
        throw std::invalid_argument("a GIF holds 256 colours at most");
    }
    // A GIF colour table has a power of two entries, and giflib refuses other sizes. Three colours
    // give 2 bits and four entries, five give 3 bits and eight; a single colour still takes 1 bit.
    int bits = 1;
    while ((1u << bits) < colours.size()) {
        ++bits;
    }
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        map->Colors[i] = {pixelRed(colours[i]), pixelGreen(colours[i]), pixelBlue(colours[i])};
    }
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    // Selects GIF89a, which the graphic control extension belongs to. It must come before the
    // screen descriptor, because that call writes the signature.
    EGifSetGifVersion(gif, true);
    const int w = picture.width(), h = picture.height();
    EGifPutScreenDesc(gif, w + layout.left, h + layout.top, bits, 0, map);
    if (layout.transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = layout.transparentIndex;
        GifByteType block[4];
        const std::size_t n = EGifGCBToExtension(&control, block);
        // A graphic control extension applies to the image that follows it, so it goes out before
        // the image descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), block);
    }
    EGifPutImageDesc(gif, layout.left, layout.top, w, h, layout.interlaced, nullptr);
    std::vector<GifPixelType> line(w);
    std::vector<int> rows;
    if (layout.interlaced) {
        // giflib stores lines in the order they are given, so the four interlace passes are laid
        // out here. A height of 10 gives rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = start; y < h; y += step) {
                rows.push_back(y);
            }
        }
    } else {
        for (int y = 0; y < h; ++y) {
            rows.push_back(y);
        }
    }
    for (int y : rows) {
        for (int x = 0; x < w; ++x) {
            // The palette was built from this same picture, so the search always finds the colour.
            line[x] = static_cast<GifPixelType>(
                std::find(colours.begin(), colours.end(), picture.pixel(x, y)) - colours.begin());
        }
        EGifPutLine(gif, line.data(), w);
    }
    if (layout.secondFrame) {
        EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
        const std::size_t black =
            std::find(colours.begin(), colours.end(), makePixel(0, 0, 0)) - colours.begin();
        std::fill(line.begin(), line.end(), static_cast<GifPixelType>(black % (1 << bits)));
        for (int y = 0; y < h; ++y) {
            EGifPutLine(gif, line.data(), w);
        }
    }
    EGifCloseFile(gif, &error);
    // The screen descriptor took its own copy of the map, so this one is freed separately.
    GifFreeMapObject(map);
    return out;
}

std::string encodeWebp(const Raster& picture, bool lossless) {
    std::vector<std::uint8_t> rgb;
    for (RasterPixel p : picture.pixels()) {
        rgb.insert(rgb.end(), {pixelRed(p), pixelGreen(p), pixelBlue(p)});
    }
    std::uint8_t* output = nullptr;
    const int w = picture.width(), h = picture.height();
    const std::size_t n = lossless ? WebPEncodeLosslessRGB(rgb.data(), w, h, w * 3, &output)
                                   : WebPEncodeRGB(rgb.data(), w, h, w * 3, 95, &output);
    // The bytes are copied and the library's buffer released before the size is checked, so the
    // throw leaks nothing. A size of 0 is how the encoder reports failure.
    std::string out(reinterpret_cast<const char*>(output), n);
    WebPFree(output);
    if (n == 0) {
        throw std::runtime_error("WebP encoding failed");
    }
    return out;
}

std::string encodeTiff(const Raster& picture, const TiffLayout& layout) {
    TiffSink sink;
    // The mode letters b and l fix the byte order whatever the host's. The sink must outlive the
    // handle, since closing it still writes.
    TIFF* tiff = TIFFClientOpen("memory", layout.bigEndian ? "wb" : "wl", &sink, tiffRead,
                                tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap);
    const std::uint32_t w = picture.width(), h = picture.height();
    const int channels = layout.grey ? 1 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    const auto sample = [&](std::uint32_t x, std::uint32_t y, int c) {
        const RasterPixel p = picture.pixel(x, y);
        return layout.grey ? pixelGreen(p)
               : c == 0    ? pixelRed(p)
               : c == 1    ? pixelGreen(p)
                           : pixelBlue(p);
    };
    if (layout.tiled) {
        // TIFF tile sides must be multiples of 16, so this is the smallest tile.
        const std::uint32_t tile = 16;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
        std::vector<std::uint8_t> buffer(tile * tile * channels);
        for (std::uint32_t ty = 0; ty < h; ty += tile) {
            for (std::uint32_t tx = 0; tx < w; tx += tile) {
                // Edge tiles are stored whole, so what lies beyond the picture stays white. At
                // width 20 the second tile holds 4 picture columns and 12 of filler.
                std::fill(buffer.begin(), buffer.end(), 0xFF);
                for (std::uint32_t y = 0; y < tile && ty + y < h; ++y) {
                    for (std::uint32_t x = 0; x < tile && tx + x < w; ++x) {
                        for (int c = 0; c < channels; ++c) {
                            buffer[(y * tile + x) * channels + c] = sample(tx + x, ty + y, c);
                        }
                    }
                }
                TIFFWriteTile(tiff, buffer.data(), tx, ty, 0, 0);
            }
        }
    } else {
        // Splits the picture into several strips once it is taller than 8 rows: a height of 20
        // gives strips of 8, 8 and 4.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
        std::vector<std::uint8_t> row(w * channels);
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                for (int c = 0; c < channels; ++c) {
                    row[x * channels + c] = sample(x, y, c);
                }
            }
            TIFFWriteScanline(tiff, row.data(), y, 0);
        }
    }
    // Flushes the remaining data and writes the directory; before this the sink holds no complete
    // file.
    TIFFClose(tiff);
    return sink.bytes;
}

std::string encodePnm(const Raster& picture, int kind, int maxValue) {
    const int w = picture.width(), h = picture.height();
    std::string out = "P" + std::to_string(kind) + "\n# made by the tests\n" + std::to_string(w) +
                      " " + std::to_string(h) + "\n";
    const bool bitmap = kind == 1 || kind == 4;
    // Bitmaps have no maximum value in their header; writing one would be read as pixel data.
    if (!bitmap) {
        out += std::to_string(maxValue) + "\n";
    }
    // Rounds to the nearest level: 128 with a maximum of 15 gives (1920 + 127) / 255 = 8.
    const auto scaled = [&](int v) { return (v * maxValue + 127) / 255; };
    const auto putSample = [&](int v) {
        if (kind <= 3) {
            out += std::to_string(v) + " ";
        } else if (maxValue > 255) {
            // Samples above 255 take two bytes, high byte first: 1023 becomes 03 FF.
            out += static_cast<char>(v >> 8);
            out += static_cast<char>(v & 0xFF);
        } else {
            out += static_cast<char>(v);
        }
    };
    for (int y = 0; y < h; ++y) {
        std::uint8_t bits = 0;
        for (int x = 0; x < w; ++x) {
            const RasterPixel p = picture.pixel(x, y);
            if (bitmap) {
                const bool dark = pixelGreen(p) < 128;
                if (kind == 1) {
                    out += dark ? '1' : '0';
                } else {
                    bits |= (dark ? 1 : 0) << (7 - x % 8);
                    // The leftmost pixel is the top bit, and a row's last byte goes out even when
                    // partly filled. A width of 10 gives two bytes, the second with two pixels in
                    // its top bits.
                    if (x % 8 == 7 || x == w - 1) {
                        out += static_cast<char>(bits);
                        bits = 0;
                    }
                }
            } else if (kind == 2 || kind == 5) {
                putSample(scaled(pixelGreen(p)));
            } else {
                putSample(scaled(pixelRed(p)));
                putSample(scaled(pixelGreen(p)));
                putSample(scaled(pixelBlue(p)));
            }
        }
        if (kind <= 3) {
            out += '\n';
        }
    }
    return out;
}

}  // namespace glyphor::test
