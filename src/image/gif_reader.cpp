#include "image/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/picture_error.h"
#include "image/picture_limits.h"

namespace glyphor {
namespace {

// Up to this many pixels a screen is drawn around its frame whatever their sizes.
constexpr long long kMaxScreenOnlyPixels = 1 << 20;

struct GifSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    bool shortRead;
};

int onRead(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const std::size_t want = std::max(length, 0);
    const std::size_t n = std::min(want, source->size - source->pos);
    source->shortRead = source->shortRead || n < want;
    std::memcpy(out, source->data + source->pos, n);
    source->pos += n;
    return static_cast<int>(n);
}

struct GifHandle {
    GifFileType* gif = nullptr;
    ~GifHandle() {
        if (gif) {
            int ignored = 0;
            DGifCloseFile(gif, &ignored);
        }
    }
};

[[noreturn]] void fail(const std::string& message) {
    throw PictureError("GIF file: " + message);
}

// giflib tells data that ends early in several ways ("Failed to read from given file", "No
// screen descriptor detected", or no code at all); the short read says it plainly.
[[noreturn]] void failWith(const GifSource& source, int code) {
    if (source.shortRead || code == D_GIF_SUCCEEDED || code == D_GIF_ERR_READ_FAILED ||
        code == D_GIF_ERR_EOF_TOO_SOON) {
        fail("file is truncated");
    }
    const char* message = GifErrorString(code);
    fail(message ? message : "cannot be decoded");
}

}  // namespace

Raster readGif(const std::uint8_t* data, std::size_t size) {
    GifSource source{data, size, 0, false};
    int error = 0;
    GifHandle handle;
    handle.gif = DGifOpen(&source, onRead, &error);
    if (!handle.gif) {
        failWith(source, error);
    }
    GifFileType* gif = handle.gif;
    int transparent = -1;
    while (true) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            failWith(source, gif->Error);
        }
        if (record == TERMINATE_RECORD_TYPE) {
            fail("file holds no picture");
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                failWith(source, gif->Error);
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock control{};
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                    transparent = control.TransparentColor;
                }
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    failWith(source, gif->Error);
                }
            }
            continue;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) {
            break;
        }
        fail("unexpected record");
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) {
        failWith(source, gif->Error);
    }
    const GifImageDesc& frame = gif->Image;
    checkPictureSize(frame.Width, frame.Height, "GIF");
    // The frame is shown on its screen, but a screen costs nothing in the file: one far larger
    // than the frame is dropped rather than allocated, and the frame shown alone. Screens
    // smaller than their first frame are common in files cut by hand: the frame wins.
    const long long framePixels = static_cast<long long>(frame.Width) * frame.Height;
    long long width =
        std::max<long long>(gif->SWidth, static_cast<long long>(frame.Left) + frame.Width);
    long long height =
        std::max<long long>(gif->SHeight, static_cast<long long>(frame.Top) + frame.Height);
    int left = frame.Left, top = frame.Top;
    if (width * height > std::max(4 * framePixels, kMaxScreenOnlyPixels)) {
        width = frame.Width;
        height = frame.Height;
        left = top = 0;
    }
    checkPictureSize(width, height, "GIF");
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) {
        fail("the picture has no colour table");
    }
    const RasterPixel white = makePixel(255, 255, 255);
    std::vector<RasterPixel> palette(256, white);
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
        const GifColorType& c = map->Colors[i];
        palette[i] = makePixel(c.Red, c.Green, c.Blue);
    }
    if (transparent >= 0 && transparent < 256) {
        palette[transparent] = white;
    }

    Raster out(static_cast<int>(width), static_cast<int>(height), white);
    std::vector<GifPixelType> line(frame.Width);
    // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th from
    // 2, every 2nd from 1.
    std::vector<int> rows;
    rows.reserve(frame.Height);
    if (frame.Interlace) {
        for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = start; y < frame.Height; y += step) {
                rows.push_back(y);
            }
        }
    } else {
        for (int y = 0; y < frame.Height; ++y) {
            rows.push_back(y);
        }
    }
    for (const int y : rows) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) {
            failWith(source, gif->Error);
        }
        RasterPixel* dst = out.row(top + y) + left;
        for (int x = 0; x < frame.Width; ++x) {
            dst[x] = palette[line[x]];
        }
    }
    return out;
}

}  // namespace glyphor
