// The whole read of every corpus category by Glyphor (the whole reader, and the picture
// pipeline alone as decode --fast reads), zbar and zxing-cpp: time per picture,
// and apart for the pictures each reader reads and those it does not. Before the timings,
// the peak memory of reading one 64-megapixel picture, each reader in a process of its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reader/symbol_reader.h"
#include "support/corpus_cases.h"
#include "support/peer_libraries.h"
#include "support/picture_generator.h"
#include "support/symbol_fixtures.h"
#include "support/test_symbols.h"

namespace {

using glyphor::test::CorpusCategory;
using glyphor::test::CorpusPicture;
using glyphor::test::GreyPicture;

glyphor::GreyImage greyOf(const GreyPicture& picture) {
    return glyphor::greyFromPixels(picture.pixels.data(), picture.width, picture.height, 1);
}

std::optional<std::string> glyphorRead(const GreyPicture& picture) {
    try {
        return glyphor::readSymbol(greyOf(picture)).text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The picture pipeline alone, as decode --fast reads.
std::optional<std::string> glyphorFastRead(const GreyPicture& picture) {
    try {
        return glyphor::readSymbolFast(greyOf(picture)).text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

using Reader = std::optional<std::string> (*)(const GreyPicture&);

struct NamedReader {
    const char* name;
    Reader read;
};
const NamedReader kReaders[] = {{"glyphor", glyphorRead},
                                {"glyphor-fast", glyphorFastRead},
                                {"zbar", glyphor::test::zbarRead},
                                {"zxing", glyphor::test::zxingRead}};

const std::vector<CorpusCategory>& categories() {
    static const std::vector<CorpusCategory> all = glyphor::test::corpusCategories(QRENCODE);
    return all;
}

// A category's pictures, made when a benchmark first needs them.
struct BenchPicture {
    CorpusPicture corpus;
    bool pipelineReads = false;  // the picture pipeline alone reads it
};

const std::vector<BenchPicture>& pictures(std::size_t category) {
    static std::vector<std::unique_ptr<std::vector<BenchPicture>>> made(categories().size());
    if (!made[category]) {
        made[category] = std::make_unique<std::vector<BenchPicture>>();
        for (int i = 0; i < categories()[category].size; ++i) {
            BenchPicture p{categories()[category].make(i)};
            p.pipelineReads = glyphorFastRead(p.corpus.picture) == p.corpus.text;
            made[category]->push_back(std::move(p));
        }
    }
    return *made[category];
}

// ms/pipeline is the mean time on the pictures the picture pipeline alone reads: there the
// whole reader must not be slower than the pipeline.
void readCategory(benchmark::State& state, std::size_t category, Reader read) {
    const std::vector<BenchPicture>& all = pictures(category);
    double readSeconds = 0, unreadSeconds = 0, pipelineSeconds = 0;
    long readCount = 0, unreadCount = 0, pipelineCount = 0;
    for (auto _ : state) {
        for (const BenchPicture& p : all) {
            const auto start = std::chrono::steady_clock::now();
            const std::optional<std::string> text = read(p.corpus.picture);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (p.pipelineReads) {
                pipelineSeconds += seconds;
                ++pipelineCount;
            }
            if (text == p.corpus.text) {
                readSeconds += seconds;
                ++readCount;
            } else {
                unreadSeconds += seconds;
                ++unreadCount;
            }
        }
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["pictures"] = static_cast<double>(all.size());
    state.counters["read"] = readCount / rounds;
    state.counters["ms/picture"] = 1e3 * (readSeconds + unreadSeconds) / (rounds * all.size());
    state.counters["ms/read"] = readCount ? 1e3 * readSeconds / readCount : 0;
    state.counters["ms/unread"] = unreadCount ? 1e3 * unreadSeconds / unreadCount : 0;
    state.counters["ms/pipeline"] = pipelineCount ? 1e3 * pipelineSeconds / pipelineCount : 0;
}

// 8000 x 8000 white with a version 10 symbol at 24 pixels per module off the centre.
GreyPicture largePicture(std::string& text) {
    text = glyphor::test::sampleText(150, 64);
    const glyphor::test::MadeSymbol made = glyphor::test::makeSymbolImage(text, 1, 10, -1, 24);
    GreyPicture symbol = glyphor::test::fromRaster(made.image);
    GreyPicture picture(8000, 8000);
    glyphor::test::paste(picture, symbol, 5100, 2300);
    return picture;
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Each reader in a child process, so that its peak is its own.
void reportLargePictureMemory() {
    std::printf(
        "Reading an 8000 x 8000 grey picture (64 megapixels), peak memory of the process:\n");
    std::fflush(stdout);
    for (const NamedReader& reader : kReaders) {
        const pid_t child = fork();
        if (child == 0) {
            std::string text;
            GreyPicture picture = largePicture(text);
            const long before = peakKiB();
            const auto start = std::chrono::steady_clock::now();
            std::optional<std::string> got;
            if (reader.read == glyphorRead || reader.read == glyphorFastRead) {
                // Glyphor reads its own grey image; the test's copy is not kept.
                glyphor::GreyImage grey = greyOf(picture);
                picture = GreyPicture();
                try {
                    got = (reader.read == glyphorRead ? glyphor::readSymbol(std::move(grey))
                                                      : glyphor::readSymbolFast(std::move(grey)))
                              .text;
                } catch (const std::exception&) {
                }
            } else {
                got = reader.read(picture);
            }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            std::printf("  %-12s %s, %.0f ms, peak %ld MiB (%ld MiB before reading)\n", reader.name,
                        got == text ? "read" : "not read", ms, peakKiB() / 1024, before / 1024);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    reportLargePictureMemory();
    for (std::size_t c = 0; c < categories().size(); ++c) {
        for (const NamedReader& reader : kReaders) {
            benchmark::RegisterBenchmark(
                (categories()[c].name + "/" + reader.name).c_str(),
                [c, read = reader.read](benchmark::State& state) { readCategory(state, c, read); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
