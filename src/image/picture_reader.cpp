#include "image/picture_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "image/bmp_reader.h"
#include "image/jpeg_reader.h"
#include "image/picture_error.h"
#include "image/picture_limits.h"
#include "image/png_reader.h"

namespace glyphor {
namespace {

bool startsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t n) {
    return size >= n && std::memcmp(data, magic, n) == 0;
}

std::string tooLarge(const std::string& path) {
    return path + " is larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB";
}

}  // namespace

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
    throw PictureError("the file is not a BMP, PNG or JPEG picture");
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
    // Pipes and devices tell no size: they are read in growing pieces up to the same limit.
    std::vector<std::uint8_t> bytes(S_ISREG(info.st_mode) ? std::size_t(info.st_size) + 1 : 65536);
    std::size_t used = 0;
    while (true) {
        if (used == bytes.size()) {
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, kMaxPictureFileBytes + 1));
        }
        const std::size_t n = std::fread(bytes.data() + used, 1, bytes.size() - used, file.get());
        used += n;
        if (used > kMaxPictureFileBytes) {
            throw PictureError(tooLarge(path));
        }
        if (n == 0) {
            if (std::ferror(file.get())) {
                throw PictureError("cannot read " + path + ": " + std::strerror(errno));
            }
            break;
        }
    }
    return readPicture(bytes.data(), used);
}

}  // namespace glyphor
