/*
 * Loads picture and text pairs from a folder as grey images, turns such images by quarters, and
 * compares decoded bytes with the expected text. The comparison tries a list of charsets and
 * normalises line ends on both sides. A missing folder is no error: it gives an empty path, and
 * loading from it gives an empty list.
 */
#include "support/photographs.h"

#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "image/picture_reader.h"

namespace glyphor::test {
namespace {

// Line ends as LF, none at the end: some texts were written down on another system.
std::string withoutTrailingNewline(std::string text) {
    // After the erase the position is that of the LF, so the search goes on from there without
    // rescanning.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// The bytes converted to UTF-8; false when they are not valid in the charset.
bool toUtf8(const std::string& bytes, const char* charset, std::string& out) {
    const iconv_t cd = iconv_open("UTF-8", charset);
    // A charset this iconv does not know counts as not matching.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    // A character takes at most four bytes in UTF-8, so this leaves ample room and a failure
    // points to the input, not to the space.
    out.assign(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    // The second call, without input, flushes what the converter still holds back.
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &o, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return ok;
}

}  // namespace

std::string photographFolder() {
    const std::filesystem::path folder =
        std::filesystem::path(GLYPHOR_SOURCE_DIR) / ".." / "shared" / "realworld-dev";
    std::error_code error;
    return std::filesystem::is_directory(folder, error) ? folder.lexically_normal().string() : "";
}

std::vector<Photograph> loadPhotographs(const std::string& folder) {
    std::vector<Photograph> photographs;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives the end iterator instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path path = entry.path();
        std::filesystem::path textPath = path;
        textPath.replace_extension(".txt");
        if (path.extension() != ".png" || !std::filesystem::exists(textPath)) {
            continue;
        }
        std::ifstream in(textPath, std::ios::binary);
        Photograph p;
        p.name = path.stem().string();
        p.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const Raster raster = readPictureFile(path.string());
        p.picture = GreyPicture(raster.width(), raster.height());
        for (int y = 0; y < raster.height(); ++y) {
            const RasterPixel* row = raster.row(y);
            for (int x = 0; x < raster.width(); ++x) {
                const RasterPixel c = row[x];
                // The weights add up to 100, and 5243 / 2^19 stands in for dividing by 100. White
                // gives 25500 * 5243 >> 19 = 255.
                const unsigned weighted =
                    30 * ((c >> 16) & 0xFF) + 59 * ((c >> 8) & 0xFF) + 11 * (c & 0xFF);
                p.picture.at(x, y) = static_cast<std::uint8_t>((weighted * 5243) >> 19);
            }
        }
        photographs.push_back(std::move(p));
    }
    // Directory order is unspecified; sorting keeps runs comparable.
    std::sort(photographs.begin(), photographs.end(),
              [](const Photograph& a, const Photograph& b) { return a.name < b.name; });
    return photographs;
}

GreyPicture turned(const GreyPicture& picture, int quarterTurns) {
    // Keeps the turn in 0 to 3, negative ones included: -1 becomes 3, a quarter anticlockwise.
    quarterTurns &= 3;
    if (quarterTurns == 0) {
        return picture;
    }
    const int w = picture.width;
    const int h = picture.height;
    GreyPicture out = quarterTurns == 2 ? GreyPicture(w, h) : GreyPicture(h, w);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t level = picture.at(x, y);
            if (quarterTurns == 1) {
                // The top left pixel lands at the top right, x = h - 1, in a picture h wide.
                out.at(h - 1 - y, x) = level;
            } else if (quarterTurns == 2) {
                out.at(w - 1 - x, h - 1 - y) = level;
            } else {
                out.at(y, w - 1 - x) = level;
            }
        }
    }
    return out;
}

bool sameText(const std::string& stored, const std::string& expected) {
    const std::string want = withoutTrailingNewline(expected);
    // ISO-8859-1 accepts any bytes, so a successful conversion proves nothing; the comparison with
    // the expected text decides.
    for (const char* charset : {"UTF-8", "CP932", "SHIFT_JIS", "GB18030", "ISO-8859-1", "CP1252"}) {
        std::string text;
        if (toUtf8(stored, charset, text) && withoutTrailingNewline(text) == want) {
            return true;
        }
    }
    return false;
}

}  // namespace glyphor::test
