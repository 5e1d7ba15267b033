// The whole decode, from grey pixels in memory to text, against zbar and zxing-cpp on the
// same pictures. Each case checks once that every reader gets the text before timing it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_pictures.h"
#include "content/content_decoder.h"
#include "reader/symbol_reader.h"
#include "encoder/symbol_encoder.h"

namespace {

using bench::GreyPicture;
using bench::payload;
using bench::picture;
using bench::zbarRead;
using bench::zxingRead;

std::string glyphorRead(const GreyPicture& p) {
    return glyphor::readSymbol(bench::toRaster(p)).text;
}

// The picture pipeline alone, as decode --fast reads: the whole reader must cost no more on
// pictures this one reads, since it goes first.
std::string glyphorFastRead(const GreyPicture& p) {
    return glyphor::readSymbolFast(bench::toRaster(p)).text;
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

// The pictures of bench::picture.
BENCHMARK(bench::readCase<glyphorRead>)->Name("glyphor")->Apply(bench::pictureArguments);
BENCHMARK(bench::readCase<glyphorFastRead>)->Name("glyphor fast")->Apply(bench::pictureArguments);
BENCHMARK(bench::readCase<zbarRead>)->Name("zbar")->Apply(bench::pictureArguments);
BENCHMARK(bench::readCase<zxingRead>)->Name("zxing")->Apply(bench::pictureArguments);

}  // namespace

BENCHMARK_MAIN();
