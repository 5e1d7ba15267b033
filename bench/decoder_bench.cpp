// The whole decode, from grey pixels in memory to text, against zbar and zxing-cpp on the
// same pictures. Each case checks once that every reader gets the text before timing it.
#include <benchmark/benchmark.h>
#include <zbar.h>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "decoder/content_decoder.h"
#include "decoder/symbol_reader.h"
#include "encoder/symbol_encoder.h"
#include "image/symbol_image.h"

namespace {

struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::string text;
};

std::string payload(int length) {
    std::string text;
    for (int i = 0; static_cast<int>(text.size()) < length; ++i) {
        text += "Glyphor decode benchmark " + std::to_string(i) + ". ";
    }
    text.resize(length);
    return text;
}

// A symbol of the version at level M, moduleSize pixels per module with its quiet zone,
// placed at (left, top) on a white canvas of the given size (0: just the symbol).
GreyPicture makePicture(int version, int moduleSize, int canvasWidth = 0, int canvasHeight = 0,
                        int left = 0, int top = 0) {
    auto encoder = std::make_unique<glyphor::SymbolEncoder>();
    const int capacity = glyphor::encoderVersionTable[version].dataCodewords[1];
    GreyPicture picture;
    picture.text = payload(capacity * 2 / 3);
    if (!encoder->encode(1, version, false, -1, std::string_view(picture.text)) ||
        encoder->version != version) {
        std::fprintf(stderr, "cannot make the version %d picture\n", version);
        std::exit(1);
    }
    const glyphor::Raster image =
        glyphor::buildSymbolImage(encoder->modules, encoder->side, 0x000000, 0xFFFFFF);
    const glyphor::Raster symbol = glyphor::makeOutputImage(image, image.width() * moduleSize);
    picture.width = canvasWidth ? canvasWidth : symbol.width();
    picture.height = canvasHeight ? canvasHeight : symbol.height();
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0xFF);
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            picture.pixels[static_cast<std::size_t>(top + y) * picture.width + left + x] =
                glyphor::pixelGreen(symbol.pixel(x, y));
        }
    }
    return picture;
}

const GreyPicture& picture(int index) {
    static const GreyPicture pictures[] = {
        makePicture(2, 4),
        makePicture(10, 4),
        makePicture(40, 3),
        makePicture(5, 4, 1280, 1024, 811, 157),
    };
    return pictures[index];
}

std::string glyphorRead(const GreyPicture& p) {
    glyphor::Raster raster(p.width, p.height);
    for (int y = 0; y < p.height; ++y) {
        glyphor::RasterPixel* row = raster.row(y);
        const std::uint8_t* grey = p.pixels.data() + static_cast<std::size_t>(y) * p.width;
        for (int x = 0; x < p.width; ++x) {
            row[x] = glyphor::makePixel(grey[x], grey[x], grey[x]);
        }
    }
    return glyphor::readSymbol(std::move(raster)).text;
}

std::string zbarRead(const GreyPicture& p) {
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image image(p.width, p.height, "Y800", p.pixels.data(), p.pixels.size());
    scanner.scan(image);
    for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol) {
        return symbol->get_data();
    }
    return {};
}

std::string zxingRead(const GreyPicture& p) {
    const ZXing::ImageView view(p.pixels.data(), p.width, p.height, ZXing::ImageFormat::Lum);
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    const auto& bytes = result.bytes();
    return std::string(bytes.begin(), bytes.end());
}

// The data decoder alone on a version 40-M matrix, for its share of the whole.
void dataDecoder(benchmark::State& state) {
    auto encoder = std::make_unique<glyphor::SymbolEncoder>();
    const std::string text = payload(2000);
    encoder->encode(1, 40, false, -1, std::string_view(text));
    auto decoder = std::make_unique<glyphor::ContentDecoder>();
    for (auto _ : state) {
        decoder->decode(40, encoder->modules, encoder->side);
        benchmark::DoNotOptimize(decoder->text.data());
    }
    if (decoder->text != text) {
        state.SkipWithError("wrong text");
    }
}
BENCHMARK(dataDecoder)->Name("glyphor data decoder, 40-M matrix")->Unit(benchmark::kMicrosecond);

template <std::string (*Read)(const GreyPicture&)>
void decodeCase(benchmark::State& state) {
    const GreyPicture& p = picture(static_cast<int>(state.range(0)));
    if (Read(p) != p.text) {
        state.SkipWithError("the reader did not get the text");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Read(p));
    }
}

void pictureArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"picture"});
    for (int i = 0; i < 4; ++i) {
        b->Arg(i);
    }
    b->Unit(benchmark::kMicrosecond);
}

// picture 0: version 2 at 4 px/module; 1: version 10 at 4 px; 2: version 40 at 3 px;
// 3: version 5 at 4 px off-centre in 1280 x 1024.
BENCHMARK(decodeCase<glyphorRead>)->Name("glyphor")->Apply(pictureArguments);
BENCHMARK(decodeCase<zbarRead>)->Name("zbar")->Apply(pictureArguments);
BENCHMARK(decodeCase<zxingRead>)->Name("zxing")->Apply(pictureArguments);

}  // namespace

BENCHMARK_MAIN();
