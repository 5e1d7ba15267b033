// Pictures and peer readers shared by the benchmarks: grey symbols in memory, read by zbar
// and zxing-cpp exactly as our decoder gets them.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "encoder/symbol_encoder.h"
#include "image/raster.h"
#include "image/symbol_image.h"
#include "support/grey_picture.h"
#include "support/peer_libraries.h"

namespace bench {

struct GreyPicture : glyphor::test::GreyPicture {
    std::string text;
};

inline std::string payload(int length) {
    std::string text;
    for (int i = 0; static_cast<int>(text.size()) < length; ++i) {
        text += "Glyphor decode benchmark " + std::to_string(i) + ". ";
    }
    text.resize(length);
    return text;
}

// A symbol of the version at level M, moduleSize pixels per module with its quiet zone,
// placed at (left, top) on a white canvas of the given size (0: just the symbol).
inline GreyPicture makePicture(int version, int moduleSize, int canvasWidth = 0,
                               int canvasHeight = 0, int left = 0, int top = 0) {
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

// The benchmark cases: 0 version 2 at 4 px/module; 1 version 10 at 4 px; 2 version 40 at
// 3 px; 3 version 5 at 4 px off-centre in 1280 x 1024.
inline const GreyPicture& picture(int index) {
    static const GreyPicture pictures[] = {
        makePicture(2, 4),
        makePicture(10, 4),
        makePicture(40, 3),
        makePicture(5, 4, 1280, 1024, 811, 157),
    };
    return pictures[index];
}

using glyphor::test::toRaster;

inline std::string zbarRead(const GreyPicture& p) {
    return glyphor::test::zbarRead(p).value_or("");
}

inline std::string zxingRead(const GreyPicture& p) {
    return glyphor::test::zxingRead(p).value_or("");
}

// Times a reader that returns the text on one of the pictures, after checking once that it
// gets it.
template <std::string (*Read)(const GreyPicture&)>
void readCase(benchmark::State& state) {
    const GreyPicture& p = picture(static_cast<int>(state.range(0)));
    if (Read(p) != p.text) {
        state.SkipWithError("the reader did not get the text");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Read(p));
    }
}

inline void pictureArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"picture"});
    for (int i = 0; i < 4; ++i) {
        b->Arg(i);
    }
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace bench
