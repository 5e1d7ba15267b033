// Locating and sampling a symbol (binarisation, finder and alignment patterns, grid,
// modules) against zbar's and zxing-cpp's whole decode of the same grey pictures; and the
// search on pictures that hold no single symbol, which must end in bounded time.
#include <benchmark/benchmark.h>

#include <random>

#include "bench_pictures.h"
#include "symbology/decode_error.h"
#include "decoder/glyphor_image.h"

namespace {

using bench::GreyPicture;

// Locates and samples; the version found, 0 on failure. The image keeps its picture, so
// only the decode is timed, as the peers are handed their pixels.
int glyphorLocate(glyphor::GlyphorImage& image) {
    try {
        image.decode();
    } catch (const glyphor::DecodeError&) {
        return 0;
    }
    return image.finderPattern->version;
}

const int kVersions[] = {2, 10, 40, 5};

void glyphorCase(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    glyphor::GlyphorImage image(bench::toRaster(bench::picture(index)));
    if (glyphorLocate(image) != kVersions[index]) {
        state.SkipWithError("the symbol was not located");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(glyphorLocate(image));
    }
}

BENCHMARK(glyphorCase)->Name("glyphor locate+sample")->Apply(bench::pictureArguments);
BENCHMARK(bench::readCase<bench::zbarRead>)->Name("zbar decode")->Apply(bench::pictureArguments);
BENCHMARK(bench::readCase<bench::zxingRead>)->Name("zxing decode")->Apply(bench::pictureArguments);

// 4000 x 4000: random pixels, tiled with small symbols (many finder-like patterns), or
// finder-like stripes (the same 500 hits on every row, grouped into long columns).
glyphor::Raster stressPicture(int kind) {
    constexpr int kSide = 4000;
    glyphor::Raster raster(kSide, kSide, glyphor::makePixel(255, 255, 255));
    if (kind == 2) {
        const char* stripe = "DLDDDLDL";
        for (int y = 0; y < kSide; ++y) {
            glyphor::RasterPixel* row = raster.row(y);
            for (int x = 0; x < kSide; ++x) {
                row[x] = stripe[x % 8] == 'D' ? 0 : glyphor::makePixel(255, 255, 255);
            }
        }
        return raster;
    }
    if (kind == 0) {
        std::mt19937 random(1);
        for (int y = 0; y < kSide; ++y) {
            glyphor::RasterPixel* row = raster.row(y);
            for (int x = 0; x < kSide; ++x) {
                row[x] = random() & 1 ? glyphor::makePixel(255, 255, 255) : 0;
            }
        }
        return raster;
    }
    const GreyPicture tile = bench::makePicture(1, 2);
    const glyphor::Raster tileRaster = bench::toRaster(tile);
    for (int y = 0; y + tile.height <= kSide; y += tile.height) {
        for (int x = 0; x + tile.width <= kSide; x += tile.width) {
            raster.copyFrom(tileRaster, x, y, tile.width, tile.height, 0, 0);
        }
    }
    return raster;
}

void stressCase(benchmark::State& state) {
    glyphor::GlyphorImage image(stressPicture(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(glyphorLocate(image));
    }
}
BENCHMARK(stressCase)
    ->Name("glyphor locate, 4000x4000")
    ->ArgNames({"noise0/tiled1/stripes2"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
