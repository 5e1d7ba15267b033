/*
 * Takes a picture from a path or from memory and hands its bytes to the decoder whose signature
 * they begin with. readPictureFile loads the whole file into one growing buffer and passes it to
 * readPicture, which tests the signatures in turn; the decoder chosen throws its own errors. The
 * buffer is freed when readPicture returns or throws.
 */
#include "image/picture_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "image/bmp_reader.h"
#include "image/gif_reader.h"
#include "image/jpeg_reader.h"
#include "image/picture_error.h"
#include "image/picture_limits.h"
#include "image/png_reader.h"
#include "image/pnm_reader.h"
#include "image/tiff_reader.h"
#include "image/webp_reader.h"

namespace glyphor {
namespace {

// The length is tested first, so memcmp never reads past a short file. n is passed in because the
// TIFF signatures hold a zero byte, where strlen would stop.
bool startsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t n) {
    return size >= n && std::memcmp(data, magic, n) == 0;
}

std::string tooLarge(const std::string& path) {
    return path + " is larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB";
}

}  // namespace

const char* const kUnknownPictureMessage =
    "the file is not a BMP, PNG, JPEG, GIF, WebP, TIFF or PNM picture";

Raster readPicture(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        throw PictureError("the file is empty");
    }
    if (startsWith(data, size, "BM", 2)) {
        return readBmp(data, size);
    }
    if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) {
        return readPng(data, size);
    }
    if (startsWith(data, size, "\xFF\xD8\xFF", 3)) {
        return readJpeg(data, size);
    }
    if (startsWith(data, size, "GIF87a", 6) || startsWith(data, size, "GIF89a", 6)) {
        return readGif(data, size);
    }
    // RIFF opens other kinds of file too; what it holds is named at offset 8, after a four-byte
    // length.
    if (startsWith(data, size, "RIFF", 4) && size >= 12 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return readWebp(data, size);
    }
    // Classic and big TIFF, in either byte order.
    if (startsWith(data, size, "II*\0", 4) || startsWith(data, size, "MM\0*", 4) ||
        startsWith(data, size, "II+\0", 4) || startsWith(data, size, "MM\0+", 4)) {
        return readTiff(data, size);
    }
    // P and a digit could begin ordinary text, so the third byte must be white space or open a
    // comment: P5 and a line feed pass, P5x does not.
    if (size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' &&
        (data[2] == '#' || data[2] == ' ' || (data[2] >= '\t' && data[2] <= '\r'))) {
        return readPnm(data, size);
    }
    throw PictureError(kUnknownPictureMessage);
}

Raster readPictureFile(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
        throw PictureError("cannot open " + path + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0) {
        throw PictureError("cannot open " + path + ": " + std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        throw PictureError("cannot open " + path + ": it is a folder");
    }
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > kMaxPictureFileBytes) {
        throw PictureError(tooLarge(path));
    }
    // Pipes and devices tell no size: they are read into a buffer that doubles up to the
    // limit and one byte past it, to tell a stream at the limit from a longer one. realloc
    // rather than a vector: a large block grows in place, without a second copy beside it.
    const std::size_t limit = kMaxPictureFileBytes + 1;
    // The byte beyond the file's size leaves room for the read that returns 0, so a file that
    // keeps its size is read without growing the buffer.
    std::size_t capacity = S_ISREG(info.st_mode) ? std::size_t(info.st_size) + 1 : 65536;
    std::unique_ptr<std::uint8_t, decltype(&std::free)> bytes(nullptr, std::free);
    std::size_t used = 0;
    while (true) {
        if (used == capacity || !bytes) {
            capacity = bytes ? std::min(capacity * 2, limit) : capacity;
            auto* grown = static_cast<std::uint8_t*>(std::realloc(bytes.get(), capacity));
            // A failed realloc leaves the old block as it was; bytes still owns it and frees it.
            if (grown == nullptr) {
                throw std::bad_alloc();
            }
            // realloc has already dealt with the old block, so the owner lets go of it without
            // freeing.
            bytes.release();
            bytes.reset(grown);
        }
        const std::size_t n = std::fread(bytes.get() + used, 1, capacity - used, file.get());
        used += n;
        if (used > kMaxPictureFileBytes) {
            throw PictureError(tooLarge(path));
        }
        // A short count does not end the loop, only a count of 0, which means either the end or an
        // error.
        if (n == 0) {
            if (std::ferror(file.get())) {
                throw PictureError("cannot read " + path + ": " + std::strerror(errno));
            }
            break;
        }
    }
    return readPicture(bytes.get(), used);
}

}  // namespace glyphor
