// Time per symbol of our encoder and of libqrencode on the same inputs, automatic version and
// mask on both sides. Each iteration makes one whole symbol from a fresh encoder object, as
// the dialog does for every change.
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <memory>
#include <string>

#include "encoder/symbol_encoder.h"

namespace {

using glyphor::SymbolEncoder;

struct Input {
    std::string text;
    int ecLevel;
    bool digits;  // libqrencode runs its own mode analysis instead of 8-bit mode
};

std::string repeatTo(const std::string& unit, std::size_t length) {
    std::string s;
    while (s.size() < length) {
        s += unit;
    }
    s.resize(length);
    return s;
}

const Input& input(int which) {
    static const Input inputs[] = {
        {"https://example.org/", 1, false},
        {repeatTo("the quick brown fox jumps over the lazy dog, ", 200), 2, false},
        {repeatTo("lorem ipsum dolor sit amet ", 2953), 0, false},
        {repeatTo("31415926535897932384626433832795", 1000), 1, true},
    };
    return inputs[which];
}

const char* const kNames[] = {"url20_M", "text200_Q", "bytes2953_L", "digits1000_M"};

void ours(benchmark::State& state) {
    const Input& in = input(static_cast<int>(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state) {
        std::unique_ptr<SymbolEncoder> e(new SymbolEncoder);
        const bool ok = e->encode(in.ecLevel, 0, false, -1, std::string_view(in.text));
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(e->modules.data());
        if (!ok) {
            state.SkipWithError("encode failed");
            break;
        }
    }
}

// The same inputs as one segment the caller chose (numeric for the digits, bytes otherwise):
// the segment level without the mode analysis.
void oursOneSegment(benchmark::State& state) {
    const Input& in = input(static_cast<int>(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    glyphor::StreamSegment segment;
    segment.mode = in.digits ? glyphor::SegmentMode::Numeric : glyphor::SegmentMode::Byte;
    segment.data = reinterpret_cast<const std::uint8_t*>(in.text.data());
    segment.length = static_cast<int>(in.text.size());
    for (auto _ : state) {
        std::unique_ptr<SymbolEncoder> e(new SymbolEncoder);
        const bool ok = e->encodeSegments(in.ecLevel, 1, -1, &segment, 1);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(e->modules.data());
        if (!ok) {
            state.SkipWithError("encodeSegments failed");
            break;
        }
    }
}

void libqrencode(benchmark::State& state) {
    const Input& in = input(static_cast<int>(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    const auto level = static_cast<QRecLevel>(in.ecLevel);  // L, M, Q, H in the same order
    for (auto _ : state) {
        QRcode* code =
            in.digits ? QRcode_encodeString(in.text.c_str(), 0, level, QR_MODE_8, 1)
                      : QRcode_encodeData(static_cast<int>(in.text.size()),
                                          reinterpret_cast<const unsigned char*>(in.text.data()), 0,
                                          level);
        benchmark::DoNotOptimize(code);
        if (code == nullptr) {
            state.SkipWithError("QRcode_encode failed");
            break;
        }
        QRcode_free(code);
    }
}

BENCHMARK(ours)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(oursOneSegment)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(libqrencode)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
