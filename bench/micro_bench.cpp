// Micro QR beside its peers in one run: making against libqrencode (QRcode_encodeStringMQR)
// and libzint, each at the same version and level with the mask of its own choice; reading
// against zxing-cpp (Micro QR only, and QR Code with Micro QR) on the same grey pictures.
// rMQR making against libzint (the only peer that makes it) at the same size and level.
// Read the ratios, not the absolute times.
#include <benchmark/benchmark.h>
#include <qrencode.h>
#include <zint.h>

#include <ZXing/ReadBarcode.h>

#include <memory>
#include <string>

#include "encoder/rmqr_encoder.h"
#include "encoder/symbol_encoder.h"
#include "image/grey_image.h"
#include "reader/symbol_reader.h"
#include "support/picture_generator.h"
#include "symbology/decode_error.h"

namespace {

// One row drives a making run in each of the three libraries and, for the readers, the picture
// they get. Level is used as an index and as an offset, so it must stay within 0 to 2, and the
// version must be able to hold the text at that level in every library.
struct Input {
    const char* label;
    std::string text;
    int version;  // M1..M4
    int level;    // L 0, M 1, Q 2
};

// The benchmarks pick rows by range(0), and the registrations at the end name the indices 0 to 3
// outright: a fifth row would not run until those are extended too.
const Input kInputs[] = {
    {"M1_digits", "12345", 1, 0},
    {"M2_alnum", "MQR-42", 2, 0},
    {"M3_bytes", "part42", 3, 1},
    {"M4_bytes", "Micro QR label!", 4, 0},
};

// The encoder is created and destroyed inside the loop, so its allocation is part of the time, as
// the symbol object of each peer is part of theirs.
void ours(benchmark::State& state) {
    const Input& in = kInputs[state.range(0)];
    state.SetLabel(in.label);
    for (auto _ : state) {
        std::unique_ptr<glyphor::SymbolEncoder> e(new glyphor::SymbolEncoder);
        const bool ok = e->encodeMicro(in.level, in.version, false, -1, in.text);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(e->modules.data());
        if (!ok) {
            // SkipWithError only marks the run as failed; the break is what leaves the timing
            // loop.
            state.SkipWithError("encodeMicro failed");
            break;
        }
    }
}

void libqrencode(benchmark::State& state) {
    const Input& in = kInputs[state.range(0)];
    state.SetLabel(in.label);
    // Indexed by Input::level, so the order must stay L, M, Q; a level of 3 would read past the
    // end.
    static constexpr QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q};
    for (auto _ : state) {
        QRcode* code =
            QRcode_encodeStringMQR(in.text.c_str(), in.version, kLevels[in.level], QR_MODE_8, 1);
        // A symbol of another version counts as a failure, since its time would be for a different
        // amount of work. The null test comes first, so version is not read through a null
        // pointer.
        if (code == nullptr || code->version != in.version) {
            state.SkipWithError("QRcode_encodeStringMQR failed");
            // The break skips the free at the end of the loop body, so a symbol of the wrong
            // version has to be released here.
            QRcode_free(code);
            break;
        }
        benchmark::DoNotOptimize(code->data);
        QRcode_free(code);
    }
}

void libzint(benchmark::State& state) {
    const Input& in = kInputs[state.range(0)];
    state.SetLabel(in.label);
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_MICROQR;
        // zint counts the levels from 1: L 0 becomes 1, M 1 becomes 2, Q 2 becomes 3. The version
        // goes in unchanged, 1 to 4 for M1 to M4.
        symbol->option_1 = in.level + 1;
        symbol->option_2 = in.version;
        const int error =
            ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(in.text.data()),
                            static_cast<int>(in.text.size()));
        // The modules lie inside the symbol, so they must be touched before it is deleted. The
        // error code is a copy of its own and can still be tested afterwards.
        benchmark::DoNotOptimize(symbol->encoded_data);
        ZBarcode_Delete(symbol);
        // zint's codes below ZINT_ERROR are warnings that still leave a symbol, so only those from
        // ZINT_ERROR up stop the run.
        if (error >= ZINT_ERROR) {
            state.SkipWithError("ZBarcode_Encode failed");
            break;
        }
    }
}

// Size is a position in the list of rMQR sizes, counted from 0, and level takes just the two
// values that rMQR has.
struct RmqrInput {
    const char* label;
    std::string text;
    int size;   // 0..31, R7x43 to R17x139
    int level;  // M 1, H 3
};

// The rows run from the first size to the last, and one of them uses level H. As with the Micro QR
// inputs, the index range is repeated in the registrations.
const RmqrInput kRmqrInputs[] = {
    {"R7x43_M_digits", "0123456789", 0, 1},
    {"R11x59_M_alnum", "RMQR-LABEL 42/7", 12, 1},
    {"R13x99_H_bytes", "Batch 2026-12, line 4", 20, 3},
    {"R17x139_M_bytes", "Rectangular symbol on a narrow strip: lot 7731, 2026-12-22", 31, 1},
};

void oursRmqr(benchmark::State& state) {
    const RmqrInput& in = kRmqrInputs[state.range(0)];
    state.SetLabel(in.label);
    glyphor::RmqrEncoder::SizeChoice choice;
    // Fixing the size keeps the encoder from being timed on a search for one, and matches the size
    // handed to zint below.
    choice.size = in.size;
    for (auto _ : state) {
        std::unique_ptr<glyphor::RmqrEncoder> e(new glyphor::RmqrEncoder);
        const bool ok = e->encode(in.level, choice, in.text);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(e->modules.data());
        // The size is checked as well as the result, so that both libraries are known to have made
        // the same symbol.
        if (!ok || e->size != in.size) {
            state.SkipWithError("rMQR encode failed");
            break;
        }
    }
}

void libzintRmqr(benchmark::State& state) {
    const RmqrInput& in = kRmqrInputs[state.range(0)];
    state.SetLabel(in.label);
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_RMQR;
        symbol->option_1 = in.level == 1 ? 2 : 4;  // zint's levels: M 2, H 4
        // zint numbers the sizes from 1: size 0 (R7x43) becomes 1, size 12 becomes 13, size 31
        // becomes 32.
        symbol->option_2 = in.size + 1;
        const int error =
            ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(in.text.data()),
                            static_cast<int>(in.text.size()));
        benchmark::DoNotOptimize(symbol->encoded_data);
        ZBarcode_Delete(symbol);
        if (error >= ZINT_ERROR) {
            state.SkipWithError("ZBarcode_Encode failed");
            break;
        }
    }
}

// A picture of the input's symbol, moduleSize pixels per module, turned by degrees.
glyphor::test::GreyPicture picture(const Input& in, double moduleSize, double degrees) {
    // Our own encoder makes the symbol for every reader, so the readers differ only in how they
    // read, not in what they are given.
    auto e = std::make_unique<glyphor::SymbolEncoder>();
    e->encodeMicro(in.level, in.version, false, -1, in.text);
    glyphor::test::MatrixSymbol symbol;
    symbol.modules = e->modules;
    symbol.side = e->side;
    glyphor::test::View view;
    view.moduleSize = moduleSize;
    view.degrees = degrees;
    // Micro QR needs a quiet zone of 2 modules, where QR Code needs 4.
    view.style.quietZone = 2;
    view.margin = 16;
    return glyphor::test::viewPicture(symbol, view);
}

// Readings: range(0) the input, range(1) 0 upright at 4 pixels a module, 1 turned 30 degrees
// at 3.
glyphor::test::GreyPicture readingPicture(const benchmark::State& state) {
    // Arguments {2, 1}, for example, give the M3 symbol of "part42" turned by 30 degrees at 3
    // pixels a module.
    const Input& in = kInputs[state.range(0)];
    return state.range(1) == 0 ? picture(in, 4, 0) : picture(in, 3, 30);
}

std::string readingLabel(const benchmark::State& state) {
    return std::string(kInputs[state.range(0)].label) +
           (state.range(1) == 0 ? "_upright" : "_turned");
}

// The picture and its grey image are made before the loop and stay out of the time. Every
// iteration compares the text, so a single misreading fails the run instead of entering the mean.
void ourReader(benchmark::State& state) {
    const Input& in = kInputs[state.range(0)];
    const glyphor::test::GreyPicture p = readingPicture(state);
    const glyphor::GreyImage grey(glyphor::test::toRaster(p));
    state.SetLabel(readingLabel(state));
    for (auto _ : state) {
        try {
            const glyphor::SymbolReading r = glyphor::readSymbol(grey);
            if (r.text != in.text) {
                state.SkipWithError("wrong text");
                break;
            }
        } catch (const glyphor::DecodeError&) {
            // Just DecodeError means that the symbol was not read; an exception of another type
            // leaves the function.
            state.SkipWithError("not read");
            break;
        }
    }
}

// The body shared by both zxing-cpp benchmarks, which differ only in the formats searched for. The
// view does not own its pixels, so p has to live as long as the loop.
void zxingReader(benchmark::State& state, ZXing::BarcodeFormats formats) {
    const Input& in = kInputs[state.range(0)];
    const glyphor::test::GreyPicture p = readingPicture(state);
    const ZXing::ImageView view(p.pixels.data(), p.width, p.height, ZXing::ImageFormat::Lum);
    const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(formats);
    state.SetLabel(readingLabel(state));
    for (auto _ : state) {
        const ZXing::Result r = ZXing::ReadBarcode(view, hints);
        // Compares the raw bytes of the symbol, so no character set conversion by zxing-cpp can
        // affect the match.
        if (!r.isValid() || std::string(r.bytes().begin(), r.bytes().end()) != in.text) {
            state.SkipWithError("zxing-cpp did not read it");
            break;
        }
    }
}

void zxingMicro(benchmark::State& state) {
    zxingReader(state, ZXing::BarcodeFormat::MicroQRCode);
}

void zxingQrAndMicro(benchmark::State& state) {
    zxingReader(state, ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::MicroQRCode);
}

BENCHMARK(ours)->DenseRange(0, 3);
BENCHMARK(libqrencode)->DenseRange(0, 3);
BENCHMARK(libzint)->DenseRange(0, 3);
BENCHMARK(oursRmqr)->DenseRange(0, 3);
BENCHMARK(libzintRmqr)->DenseRange(0, 3);
// The first list feeds range(0), the input, and the second range(1), the pose: 4 x 2 = 8 runs for
// each reader, under the same arguments, so that rows can be compared.
BENCHMARK(ourReader)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
BENCHMARK(zxingMicro)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
BENCHMARK(zxingQrAndMicro)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});

}  // namespace

BENCHMARK_MAIN();
