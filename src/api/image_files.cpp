/*
 * Reads, binarises, draws, encodes and writes pictures by passing them between the public image
 * types and the core's Raster. Reading goes from file or bytes to Raster to Image; writing goes
 * from view to Raster to encoded bytes, and only then to the file. Core failures met while reading
 * or binarising are rethrown as Error, while an encoder's empty result is turned into a Write
 * error.
 */
#include <new>
#include <string>
#include <vector>

#include "api/image_raster.h"
#include "api/image_view_grey.h"
#include "api/module_layout.h"
#include "api/symbol_drawing.h"
#include "glyphor/error.h"
#include "glyphor/image.h"
#include "image/bitmap_file_writer.h"
#include "image/clipboard_dib.h"
#include "image/file_replacer.h"
#include "image/picture_error.h"
#include "image/picture_reader.h"
#include "image/png_file_writer.h"
#include "locate/binariser.h"

namespace glyphor {
namespace {

// The core's picture failures in the library's own kind.
template <typename Step>
auto asPictureError(Step step) {
    // An Error thrown inside the step, such as the Usage errors of checkView, matches neither
    // handler and passes through with its own kind.
    try {
        return step();
    } catch (const PictureError& e) {
        throw Error(ErrorKind::Picture, e.what());
    } catch (const std::bad_alloc&) {
        throw Error(ErrorKind::Picture, "not enough memory for the picture");
    }
}

}  // namespace

Image readImage(const std::string& path) {
    checkPath(path);
    return asPictureError([&] { return imageOf(readPictureFile(path)); });
}

Image readImageFromBytes(const void* data, std::size_t size) {
    // Null with size 0 gets past this test and is left to the reader to judge.
    if (data == nullptr && size != 0) {
        throw Error(ErrorKind::Usage, "no bytes to read the picture from");
    }
    return asPictureError(
        [&] { return imageOf(readPicture(static_cast<const std::uint8_t*>(data), size)); });
}

Image drawSymbol(const Symbol& symbol, const DrawOptions& options) {
    return imageOf(drawOutputImage(symbol, options));
}

Image binarise(const ImageView& image) {
    const BinaryPixels bits = asPictureError([&] { return adaptiveBinary(greyOfView(image)); });
    Image out(bits.width(), bits.height());
    for (int y = 0; y < bits.height(); ++y) {
        const std::uint8_t* in = bits.row(y);
        std::uint8_t* row = out.pixels() + y * out.rowStride();
        for (int x = 0; x < bits.width(); ++x, row += 4) {
            // Only nonzero entries are written, as black; the others keep the colour the image was
            // made with, and alpha stays 255 throughout.
            if (in[x] != 0) {
                row[0] = row[1] = row[2] = 0;
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> encodeImage(const ImageView& image, FileType type) {
    // Refused before the view is converted, so a wrong type costs no copy of the pixels.
    if (type != FileType::Bmp && type != FileType::MonoBmp && type != FileType::Png) {
        throw Error(ErrorKind::Usage, "a picture is written as BMP or PNG only");
    }
    const Raster raster = rasterOf(image);
    const std::vector<std::uint8_t> data =
        type == FileType::Png ? encodePngFile(raster)
                              : encodeBitmapFile(raster, type == FileType::MonoBmp, kWhitePixel);
    if (data.empty()) {
        throw Error(ErrorKind::Write, "cannot build the output image");
    }
    return data;
}

void writeImageFile(const std::string& path, const ImageView& image, FileType type) {
    checkPath(path);
    // The whole file is built in memory first, so a picture that cannot be encoded throws before
    // the existing file is touched.
    const std::vector<std::uint8_t> data = encodeImage(image, type);
    std::string reason;
    if (!replaceFileContents(path, data.data(), data.size(), &reason)) {
        throw Error(ErrorKind::Write, "cannot write '" + path + "': " + reason);
    }
}

std::vector<std::uint8_t> encodeDib(const ImageView& image) {
    const std::vector<std::uint8_t> data = buildClipboardDib(rasterOf(image));
    if (data.empty()) {
        throw Error(ErrorKind::Write, "cannot build the output image");
    }
    return data;
}

}  // namespace glyphor
