/*
 * Renders a symbol into the bytes of a picture or text file and puts them on disk. Drawing options
 * are checked first, then the type decides the path: bitmaps and PNG go through a raster of one
 * pixel per module that is scaled up, while SVG and terminal text are built straight from the
 * module matrix. The writing functions render everything before they replace a file, so a
 * rendering error leaves the targets as they were.
 */
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "api/module_layout.h"
#include "api/symbol_drawing.h"
#include "glyphor/drawing.h"
#include "glyphor/error.h"
#include "image/bitmap_file_writer.h"
#include "image/file_replacer.h"
#include "image/picture_limits.h"
#include "image/png_file_writer.h"
#include "image/svg_file_writer.h"
#include "image/symbol_image.h"
#include "image/terminal_renderer.h"

namespace glyphor {
namespace {

// The dialog keeps colours as 0x00BBGGRR.
ColorRef colorRefFromRgb(std::uint32_t rgb) {
    // Swaps red and blue and leaves green in place: 0x112233 becomes 0x332211.
    return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
}

// Guards every drawing entry point. The module count has to equal width times height because the
// matrix is filled from that flat list.
void checkDrawing(const Symbol& symbol, const DrawOptions& o) {
    // The range tests come first, so the cast and the product are reached only with small positive
    // sides.
    if (symbol.width() < 1 || symbol.width() > kMatrixStride || symbol.height() < 1 ||
        symbol.height() > kMatrixStride ||
        symbol.modules().size() != static_cast<std::size_t>(symbol.width()) * symbol.height()) {
        throw Error(ErrorKind::Usage, "the symbol has no modules, or not width x height of them");
    }
    if (o.moduleSize() < kMinModuleSize || o.moduleSize() > kMaxModuleSize) {
        throw Error(ErrorKind::Usage, "the module size must be " + std::to_string(kMinModuleSize) +
                                          " to " + std::to_string(kMaxModuleSize));
    }
    // Higher bits would otherwise vanish without notice in colorRefFromRgb, which masks them off.
    if (o.foreground() > 0xFFFFFFu || o.background() > 0xFFFFFFu) {
        throw Error(ErrorKind::Usage, "a colour must be 0xRRGGBB");
    }
    if (o.quietZone() < 0 || o.quietZone() > kMaxQuietZone) {
        throw Error(ErrorKind::Usage,
                    "the quiet zone must be 0 to " + std::to_string(kMaxQuietZone) + " modules");
    }
}

}  // namespace

Raster drawSymbolImage(const Symbol& symbol, const DrawOptions& o) {
    checkDrawing(symbol, o);
    return buildSymbolImage(moduleMatrixFrom(symbol.modules(), symbol.width(), symbol.height()),
                            symbol.width(), symbol.height(), colorRefFromRgb(o.foreground()),
                            colorRefFromRgb(o.background()), o.quietZone());
}

// Options are checked before the side is computed, and checked again inside drawSymbolImage, which
// can also be called alone.
Raster drawOutputImage(const Symbol& symbol, const DrawOptions& o) {
    checkDrawing(symbol, o);
    // Drawn whole in memory: held to the side a picture reader takes.
    const long long pixels =
        (static_cast<long long>(std::max(symbol.width(), symbol.height())) + 2LL * o.quietZone()) *
        o.moduleSize();
    // The longer side decides. A symbol 177 wide with a quiet zone of 4 and module size 10 gives
    // (177 + 8) * 10 = 1850 pixels. Testing here refuses an oversized picture before any raster is
    // built.
    if (pixels > kMaxPictureSide) {
        throw Error(ErrorKind::Usage, "the picture would be " + std::to_string(pixels) +
                                          " pixels a side, more than " +
                                          std::to_string(kMaxPictureSide) +
                                          ": take a smaller module size or quiet zone");
    }
    const Raster image = drawSymbolImage(symbol, o);
    return scaleSymbolImage(image, o.moduleSize());
}

// Goes by the extension alone and never returns MonoBmp: a caller who wants monochrome has to pass
// that type itself.
FileType fileTypeForPath(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    std::string extension;
    // A dot counts only after the last slash, so "out.d/code" has no extension and is refused,
    // while "a.b.PNG" gives "PNG".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = path.substr(dot + 1);
    }
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF, which bytes above 0x7F can be as plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "bmp") {
        return FileType::Bmp;
    }
    if (extension == "png") {
        return FileType::Png;
    }
    if (extension == "svg") {
        return FileType::Svg;
    }
    if (extension == "txt") {
        return FileType::Text;
    }
    throw Error(ErrorKind::Usage, "cannot tell the file type of '" + path +
                                      "': the name must end in .bmp, .png, .svg or .txt");
}

// Raster types fill data directly; SVG and text fill the string, which is copied into data after
// the switch.
std::vector<std::uint8_t> renderFile(const Symbol& symbol, FileType type, const DrawOptions& o) {
    checkDrawing(symbol, o);
    const ModuleMatrix matrix = moduleMatrixFrom(symbol.modules(), symbol.width(), symbol.height());
    const ColorRef foreground = colorRefFromRgb(o.foreground());
    const ColorRef background = colorRefFromRgb(o.background());
    std::vector<std::uint8_t> data;
    std::string text;
    switch (type) {
        case FileType::Bmp:
        case FileType::MonoBmp:
            // The background is the light colour, so that a symbol in any two colours stays
            // readable in monochrome; black on white gives the same bytes as exactly white.
            data = encodeBitmapFile(drawOutputImage(symbol, o), type == FileType::MonoBmp,
                                    o.background());
            break;
        case FileType::Png:
            data = encodePngFile(drawOutputImage(symbol, o));
            break;
        // The module size goes to the SVG writer as a number and no raster is drawn, so the
        // kMaxPictureSide limit does not apply here.
        case FileType::Svg:
            text = buildSymbolSvg(matrix, symbol.width(), symbol.height(), o.moduleSize(),
                                  foreground, background, o.quietZone());
            break;
        // Colours and module size play no part in this output, yet checkDrawing has still refused
        // bad ones.
        case FileType::Text:
            text = renderSymbolForTerminal(matrix, symbol.width(), symbol.height(), o.quietZone());
            break;
        default:
            throw Error(ErrorKind::Usage, "unknown file type");
    }
    if (!text.empty()) {
        data.assign(text.begin(), text.end());
    }
    // An empty result from any of the builders counts as failure, so no caller replaces a file
    // with nothing.
    if (data.empty()) {
        throw Error(ErrorKind::Write, "cannot build the output image");
    }
    return data;
}

void writeFile(const std::string& path, const Symbol& symbol, FileType type,
               const DrawOptions& options) {
    // A bad path is refused before the work of rendering.
    checkPath(path);
    const std::vector<std::uint8_t> data = renderFile(symbol, type, options);
    std::string reason;
    if (!replaceFileContents(path, data.data(), data.size(), &reason)) {
        throw Error(ErrorKind::Write, "cannot write '" + path + "': " + reason);
    }
}

// paths[k] is the target of symbols[k], with one type and one set of options for the whole set.
void writeFileSet(const std::vector<std::string>& paths, const std::vector<Symbol>& symbols,
                  FileType type, const DrawOptions& options) {
    if (paths.size() != symbols.size()) {
        throw Error(ErrorKind::Usage, "a set of " + std::to_string(symbols.size()) +
                                          " symbols needs as many file names, not " +
                                          std::to_string(paths.size()));
    }
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<FileContents> files;
    // All symbols are rendered before the first file is replaced, so an error in the last one
    // stops the whole set.
    for (std::size_t k = 0; k < paths.size(); ++k) {
        checkPath(paths[k]);
        data.push_back(renderFile(symbols[k], type, options));
    }
    for (std::size_t k = 0; k < paths.size(); ++k) {
        // The entries are given pointers into data, which must stay alive and unchanged until
        // replaceFilesContents has returned.
        files.push_back({paths[k], data[k].data(), data[k].size()});
    }
    std::string reason;
    std::size_t failed = 0;
    if (!replaceFilesContents(files, &reason, &failed)) {
        // files was filled in the order of paths, so the index reported for one also names the
        // other.
        throw Error(ErrorKind::Write, "cannot write '" + paths[failed] + "': " + reason);
    }
}

}  // namespace glyphor
