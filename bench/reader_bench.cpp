// Glyphor's public reading API against zxing-cpp on the same grey pixels, timed interleaved:
// the shared photographs at four rotations, every corpus category, a frame without a symbol,
// every symbol of a picture, and, each reader in a process of its own, the peak memory and
// time of the largest pictures. Prints each figure as a ratio to zxing-cpp.
//
//   reader_bench [--rounds N] [--only photographs|corpus|empty|all|large] [--category NAME]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "glyphor/error.h"
#include "glyphor/reading.h"
#include "support/corpus_cases.h"
#include "support/peer_libraries.h"
#include "support/photographs.h"
#include "support/picture_generator.h"
#include "support/seeded_random.h"
#include "support/symbol_fixtures.h"
#include "support/test_symbols.h"

namespace {

using glyphor::test::GreyPicture;
using Clock = std::chrono::steady_clock;

// Reads without options and keeps the first result. An empty list and a thrown Error both become
// nullopt, so the caller sees one kind of "not read".
std::optional<std::string> glyphorRead(const GreyPicture& p) {
    try {
        const glyphor::Readings r = glyphor::readSymbols(p.pixels.data(), p.width, p.height, 1);
        if (r.empty()) {
            return std::nullopt;
        }
        return r.front().data();
    } catch (const glyphor::Error&) {
        return std::nullopt;
    }
}

// Same call with all symbols asked for. If it throws, the loop has not begun and the list comes
// back empty, which the callers count as nothing found.
std::vector<std::string> glyphorReadAll(const GreyPicture& p) {
    std::vector<std::string> texts;
    glyphor::ReadOptions options;
    options.setAll(true);
    try {
        for (const glyphor::ReadResult& r :
             glyphor::readSymbols(p.pixels.data(), p.width, p.height, 1, options)) {
            texts.push_back(r.data());
        }
    } catch (const glyphor::Error&) {
    }
    return texts;
}

std::vector<std::string> zxingReadAll(const GreyPicture& p) {
    const ZXing::ImageView view(p.pixels.data(), p.width, p.height, ZXing::ImageFormat::Lum);
    std::vector<std::string> texts;
    for (const ZXing::Result& r :
         ZXing::ReadBarcodes(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode))) {
        // Takes the bytes and not the converted text, so that they compare equal to the text the
        // symbol was made from.
        texts.emplace_back(r.bytes().begin(), r.bytes().end());
    }
    return texts;
}

using Reader = std::function<std::optional<std::string>(const GreyPicture&)>;

// One picture and whether a reader's bytes are its text.
struct Case {
    std::string label;
    GreyPicture picture;
    // Receives nullopt when the reader found nothing, so each matcher must cope with an empty
    // optional.
    std::function<bool(const std::optional<std::string>&)> matches;
};

// Read and wrong are counted in one round only, so the number of cases less both is the number of
// pictures that gave no answer.
struct Figures {
    double seconds = 0;  // sum over the cases of the median time
    int read = 0;
    int wrong = 0;
};

// Takes a copy because sorting reorders it. With an even count it gives the upper of the two
// middle values: of 4 times, the third smallest. No times at all give 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs f once and returns seconds. The result of f is dropped, so a caller that wants it assigns
// to a captured variable.
template <class F>
double timed(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every case read by each reader in turn, the order changing from round to round so that
// both meet the same load; the median of the rounds per case.
std::vector<Figures> measure(const std::vector<Case>& cases, const std::vector<Reader>& readers,
                             int rounds) {
    std::vector<Figures> figures(readers.size());
    // Indexed as times[reader][case][round].
    std::vector<std::vector<std::vector<double>>> times(
        readers.size(), std::vector<std::vector<double>>(cases.size()));
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t c = 0; c < cases.size(); ++c) {
            for (std::size_t k = 0; k < readers.size(); ++k) {
                // With two readers, round 0 starts with reader 0 on case 0 and with reader 1 on
                // case 1; round 1 swaps both. For a fixed round and case, k runs over all readers,
                // so each still reads the picture exactly once.
                const std::size_t r = (k + round + c) % readers.size();
                std::optional<std::string> got;
                times[r][c].push_back(timed([&] { got = readers[r](cases[c].picture); }));
                // The answers are judged in the first round only; otherwise the counts would grow
                // with the number of rounds. The later rounds add nothing but times.
                if (round == 0) {
                    // An answer that does not match is wrong, while nullopt is neither read nor
                    // wrong.
                    if (cases[c].matches(got)) {
                        ++figures[r].read;
                    } else if (got) {
                        ++figures[r].wrong;
                    }
                }
            }
        }
    }
    for (std::size_t r = 0; r < readers.size(); ++r) {
        for (const auto& t : times[r]) {
            figures[r].seconds += median(t);
        }
    }
    return figures;
}

// The order matters: index 0 is Glyphor and index 1 is zxing-cpp in printRow and in the loops that
// add up totals.
const std::vector<Reader>& readers() {
    static const std::vector<Reader> both = {glyphorRead, glyphor::test::zxingRead};
    return both;
}

// Needs the figures of both readers in the order of readers(). The ratio is printed as 0.00 when
// the peer's time is zero, to avoid dividing by it.
void printRow(const std::string& name, std::size_t count, const std::vector<Figures>& f) {
    const double ours = f[0].seconds * 1e3, theirs = f[1].seconds * 1e3;
    std::printf("| %s | %zu | %d / %d | %d / %d | %.2f | %.2f | %.2f |\n", name.c_str(), count,
                f[0].read, f[1].read, f[0].wrong, f[1].wrong, ours, theirs,
                theirs > 0 ? ours / theirs : 0.0);
    std::fflush(stdout);
}

void printHeader(const char* what) {
    std::printf(
        "\n| %s | Pictures | Read: Glyphor / zxing-cpp | Wrong | Glyphor ms | zxing-cpp ms "
        "| Glyphor / zxing-cpp |\n|---|---|---|---|---|---|---|\n",
        what);
}

// Measures all photographs once per quarter turn, so every rotation gets a row of its own and the
// last row sums the four. Its count is therefore four times the number of photographs.
void benchPhotographs(int rounds) {
    const std::string folder = glyphor::test::photographFolder();
    if (folder.empty()) {
        std::printf("\nThe shared photographs are not there (../shared/realworld-dev): skipped.\n");
        return;
    }
    const std::vector<glyphor::test::Photograph> photographs =
        glyphor::test::loadPhotographs(folder);
    printHeader("Photographs (sum of medians)");
    std::vector<Figures> total(2);
    std::size_t count = 0;
    for (int turns = 0; turns < 4; ++turns) {
        std::vector<Case> cases;
        for (const auto& p : photographs) {
            cases.push_back({p.name, glyphor::test::turned(p.picture, turns),
                             [text = p.text](const std::optional<std::string>& got) {
                                 // Tests got first, because dereferencing an empty optional is
                                 // undefined. The matcher holds its own copy of the text.
                                 return got && glyphor::test::sameText(*got, text);
                             }});
        }
        const std::vector<Figures> f = measure(cases, readers(), rounds);
        printRow(std::to_string(90 * turns) + " degrees", cases.size(), f);
        for (int r = 0; r < 2; ++r) {
            total[r].seconds += f[r].seconds;
            total[r].read += f[r].read;
            total[r].wrong += f[r].wrong;
        }
        count += cases.size();
    }
    printRow("all four", count, total);
}

// category: only the corpus categories whose name holds it (all when empty).
void benchCorpus(int rounds, const std::string& only) {
    printHeader("Category (sum of medians)");
    std::vector<Figures> total(2);
    std::size_t count = 0;
    for (const glyphor::test::CorpusCategory& category :
         glyphor::test::corpusCategories(QRENCODE)) {
        // Finding an empty string succeeds at position 0, so an empty filter lets every category
        // through.
        if (category.name.find(only) == std::string::npos) {
            continue;
        }
        std::vector<Case> cases;
        for (int i = 0; i < category.size; ++i) {
            glyphor::test::CorpusPicture p = category.make(i);
            // The picture is moved to spare a copy of its pixels. The text is a separate member
            // and is still intact when the matcher copies it.
            cases.push_back({p.label, std::move(p.picture),
                             [text = p.text](const std::optional<std::string>& got) {
                                 // A picture whose text is empty can never count as read, and any
                                 // answer for it counts as wrong.
                                 return !text.empty() && got == text;
                             }});
        }
        const std::vector<Figures> f = measure(cases, readers(), rounds);
        printRow(category.name, cases.size(), f);
        for (int r = 0; r < 2; ++r) {
            total[r].seconds += f[r].seconds;
            total[r].read += f[r].read;
            total[r].wrong += f[r].wrong;
        }
        count += cases.size();
    }
    printRow("all", count, total);
}

// A 1920 x 1080 frame of text-like marks and shapes on a lit wall, with sensor noise.
GreyPicture emptyFrame() {
    GreyPicture frame(1920, 1080, 200);
    glyphor::test::addClutter(frame, 11);
    // The noise goes on last, so that it covers the marks as well as the wall.
    glyphor::test::addGaussianNoise(frame, 6, 12);
    return frame;
}

void benchEmptyFrame(int rounds) {
    printHeader("Frame without a symbol (median)");
    // There is nothing to find, so the matcher refuses everything: the read column stays 0 and any
    // answer shows up as wrong.
    const std::vector<Case> cases = {
        {"1920 x 1080", emptyFrame(), [](const std::optional<std::string>&) { return false; }}};
    // A single case is quick to repeat, so it gets three times the rounds: the default of 5 gives
    // 15 times for the median.
    printRow("1920 x 1080, text and shapes", 1, measure(cases, readers(), rounds * 3));
}

// count symbols at 4 px/module, of growing versions, spread over a 640 x 480 picture (one) or
// a 1280 x 960 one (eight), each with its own text.
GreyPicture symbolsPicture(int count, std::vector<std::string>& texts) {
    GreyPicture picture = count == 1 ? GreyPicture(640, 480) : GreyPicture(1280, 960);
    for (int k = 0; k < count; ++k) {
        // The number in the text makes each one distinct, which the search by text in
        // benchEverySymbol relies on. The sample part grows by 12 each time, from 20 to 104 for
        // the eighth symbol, and so pushes the version up.
        const std::string text = "Symbol " + std::to_string(k + 1) + " of " +
                                 std::to_string(count) + ": " +
                                 glyphor::test::sampleText(20 + 12 * k, 100 + k);
        const glyphor::test::MadeSymbol made = glyphor::test::makeSymbolImage(text, 1, 0, -1, 4);
        const GreyPicture symbol = glyphor::test::fromRaster(made.image);
        // Eight symbols stand in four columns 315 pixels apart and two rows 460 apart: k = 5 lands
        // at x = 20 + 315 = 335, y = 40 + 460 = 500. A ninth would start at y = 960, below the
        // picture, and a symbol wider than 315 pixels would run into its neighbour.
        const int x = count == 1 ? 200 : 20 + (k % 4) * 315;
        const int y = count == 1 ? 100 : 40 + (k / 4) * 460;
        glyphor::test::paste(picture, symbol, x, y);
        texts.push_back(text);
    }
    return picture;
}

// Compares three reads of one picture: Glyphor for its first symbol, Glyphor for all and zxing-cpp
// for all. This shows both what asking for all costs and how that compares with the peer.
void benchEverySymbol(int rounds) {
    std::printf(
        "\n| Every symbol (median) | Symbols | Found: Glyphor all / zxing-cpp | Glyphor one "
        "ms | Glyphor all ms | zxing-cpp all ms | all / one | all / zxing-cpp |\n"
        "|---|---|---|---|---|---|---|---|\n");
    for (int count : {1, 8}) {
        std::vector<std::string> texts;
        const GreyPicture picture = symbolsPicture(count, texts);
        // Counts the expected texts that were found, not the answers given, so duplicates and
        // stray readings cannot raise the figure above the number of symbols.
        auto found = [&](const std::vector<std::string>& got) {
            int n = 0;
            for (const std::string& t : texts) {
                n += std::find(got.begin(), got.end(), t) != got.end();
            }
            return n;
        };
        // The counting reads happen before the timed ones, so searching the lists stays out of the
        // times.
        const int ours = found(glyphorReadAll(picture));
        const int theirs = found(zxingReadAll(picture));
        std::vector<double> one, all, peer;
        for (int round = 0; round < rounds * 3; ++round) {
            // One read of each kind per round, so that a change in the machine's load falls on all
            // three.
            one.push_back(timed([&] { glyphorRead(picture); }));
            all.push_back(timed([&] { glyphorReadAll(picture); }));
            peer.push_back(timed([&] { zxingReadAll(picture); }));
        }
        const double o = median(one) * 1e3, a = median(all) * 1e3, z = median(peer) * 1e3;
        std::printf("| %d x %d | %d | %d / %d | %.2f | %.2f | %.2f | %.2f | %.2f |\n",
                    picture.width, picture.height, count, ours, theirs, o, a, z, a / o, a / z);
        std::fflush(stdout);
    }
}

// Linux gives ru_maxrss in KiB. It is a high-water mark that does not fall when memory is freed,
// so one process cannot give separate peaks for two readers.
long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The largest pictures the reader takes: 64 megapixels, or a side of 16384.
struct LargePicture {
    const char* name;
    // Sets text only if the picture holds a symbol. Text left empty tells inChild that there is
    // nothing to find.
    std::function<GreyPicture(std::string& text)> make;
};

GreyPicture noise(int w, int h) {
    GreyPicture p(w, h);
    // The generator starts from the same constant each time, so the separate processes that build
    // this picture all get the same pixels.
    glyphor::test::SeededRandom random(7);
    for (std::uint8_t& level : p.pixels) {
        level = static_cast<std::uint8_t>(random.below(256));
    }
    return p;
}

// Vertical stripes in the finder's 1:1:3:1:1 ratio, 3 px a unit: every row holds hundreds of
// finder-like runs.
GreyPicture stripes(int w, int h) {
    GreyPicture p(w, h);
    // One period is 8 units of 3 pixels, 24 in all: pixels 0-2 dark, 3-5 light, 6-14 dark, 15-17
    // light, 18-20 dark, and 21-23 light to part it from the next.
    static constexpr int kPattern[] = {0, 1, 0, 0, 0, 1, 0, 1};  // dark, light, dark x3, ...
    for (int x = 0; x < w; ++x) {
        const std::uint8_t level = kPattern[(x / 3) % 8] ? 255 : 0;
        for (int y = 0; y < h; ++y) {
            p.at(x, y) = level;
        }
    }
    return p;
}

// Finder-like squares at 3 px a module, one every 48 pixels each way.
GreyPicture tiledSquares(int w, int h) {
    GreyPicture p(w, h);
    // A finder pattern is 7 modules, here 21 pixels, and the bound keeps each square inside the
    // picture. At 8000 pixels the last one starts at 7968, which makes 167 each way.
    for (int y = 0; y + 21 < h; y += 48) {
        for (int x = 0; x + 21 < w; x += 48) {
            glyphor::test::drawFinderLike(p, x, y, 3);
        }
    }
    return p;
}

// 8000 x 8000 white with a version 10 symbol at 24 pixels per module off the centre.
GreyPicture largeWithSymbol(std::string& text) {
    // Version 10 has 57 modules a side, so at 24 pixels each the symbol is 1368 pixels wide
    // without its quiet zone.
    text = glyphor::test::sampleText(150, 64);
    const glyphor::test::MadeSymbol made = glyphor::test::makeSymbolImage(text, 1, 10, -1, 24);
    GreyPicture picture(8000, 8000);
    glyphor::test::paste(picture, glyphor::test::fromRaster(made.image), 5100, 2300);
    return picture;
}

// Holds functions and not pictures, so each picture is built in the child that reads it and the
// parent never carries 64 MB of pixels into a fork. The blank one has 16384 x 3906 = 63,995,904
// pixels, just under 64 million at the greatest side.
const LargePicture kLarge[] = {
    {"8000 x 8000, a version 10 symbol", largeWithSymbol},
    {"8000 x 8000 noise", [](std::string&) { return noise(8000, 8000); }},
    {"8000 x 8000 finder-like stripes", [](std::string&) { return stripes(8000, 8000); }},
    {"8000 x 8000 tiled finder-like squares",
     [](std::string&) { return tiledSquares(8000, 8000); }},
    {"16384 x 3906 blank", [](std::string&) { return GreyPicture(16384, 3906); }},
};

constexpr int kLargeTimeLimitSeconds = 120;

// Crosses the pipe as raw bytes, so its fields must stay plain numbers and flags; a string or a
// pointer would mean nothing in the parent.
struct ChildFigures {
    double ms = -1;  // -1: did not finish in time
    long peakMiB = 0;
    long beforeMiB = 0;
    bool read = false;
};

// The reader in a process of its own, so that its peak memory is its own.
ChildFigures inChild(const LargePicture& large, int reader, bool every) {
    int pipe[2];
    // The local array hides the function of the same name, hence the leading colons. The pipe has
    // to exist before the fork for both processes to share it.
    if (::pipe(pipe) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipe[0]);
        // Nothing handles SIGALRM, so it kills the child, which then writes no figures. The limit
        // starts before the picture is made and so covers that as well.
        alarm(kLargeTimeLimitSeconds);
        std::string text;
        const GreyPicture picture = large.make(text);
        ChildFigures f;
        // Taken once the picture exists and before any reading, so the growth up to peakMiB is
        // what the reader added.
        f.beforeMiB = peakKiB() / 1024;
        std::vector<std::string> got;
        f.ms = 1e3 * timed([&] {
                   if (reader == 0) {
                       if (every) {
                           got = glyphorReadAll(picture);
                       } else if (auto one = glyphorRead(picture)) {
                           got.push_back(*one);
                       }
                   } else if (every) {
                       got = zxingReadAll(picture);
                   } else if (auto one = glyphor::test::zxingRead(picture)) {
                       got.push_back(*one);
                   }
               });
        // False for pictures without a symbol, whatever the reader returned.
        f.read = !text.empty() && std::find(got.begin(), got.end(), text) != got.end();
        f.peakMiB = peakKiB() / 1024;
        const ssize_t written = write(pipe[1], &f, sizeof f);
        // _exit leaves without flushing stdio, so output the child inherited unprinted from the
        // parent does not appear twice.
        _exit(written == sizeof f ? 0 : 1);
    }
    // The parent must give up its own writing end: while it stayed open, the read below would wait
    // for ever after a child that died without writing.
    close(pipe[1]);
    ChildFigures f;
    // Blocks until the child writes or ends. A killed child gives 0 bytes, and anything but a full
    // record is replaced by the defaults, with ms at -1.
    if (read(pipe[0], &f, sizeof f) != sizeof f) {
        f = {};
    }
    close(pipe[0]);
    int status = 0;
    // Reaps the child, and also ensures that it has gone before the next one is started and timed.
    waitpid(child, &status, 0);
    return f;
}

void benchLarge() {
    std::printf(
        "\nLarge pictures, each reader in a process of its own (peak resident memory of "
        "the process; the picture itself is in \"before\"; a time limit of %d s):\n",
        kLargeTimeLimitSeconds);
    std::printf(
        "\n| Picture | Glyphor ms | zxing-cpp ms | Glyphor / zxing-cpp | Glyphor peak MiB "
        "| zxing-cpp peak MiB | before MiB | Glyphor all ms | Glyphor all peak MiB | "
        "read (G/zx) |\n|---|---|---|---|---|---|---|---|---|---|\n");
    // Appending 000 to the limit in seconds turns it into milliseconds, "> 120000". Each child
    // that delivered no figures is shown this way.
    auto ms = [](const ChildFigures& f) {
        char buffer[32];
        if (f.ms < 0) {
            std::snprintf(buffer, sizeof buffer, "> %d000", kLargeTimeLimitSeconds);
        } else {
            std::snprintf(buffer, sizeof buffer, "%.0f", f.ms);
        }
        return std::string(buffer);
    };
    // Three children run one after another for each picture, each reading it once; the number of
    // rounds plays no part here.
    for (const LargePicture& large : kLarge) {
        const ChildFigures ours = inChild(large, 0, false);
        const ChildFigures theirs = inChild(large, 1, false);
        const ChildFigures every = inChild(large, 0, true);
        // If either reader has no time the ratio is 0, so the -1 marker does not enter the
        // division.
        const double ratio = ours.ms >= 0 && theirs.ms > 0 ? ours.ms / theirs.ms : 0;
        std::printf("| %s | %s | %s | %.2f | %ld | %ld | %ld | %s | %ld | %s/%s |\n", large.name,
                    ms(ours).c_str(), ms(theirs).c_str(), ratio, ours.peakMiB, theirs.peakMiB,
                    ours.beforeMiB, ms(every).c_str(), every.peakMiB, ours.read ? "yes" : "no",
                    theirs.read ? "yes" : "no");
        std::fflush(stdout);
    }
}

}  // namespace

// Parses the options, then runs the chosen sections in a fixed order; without --only all of them
// run. The category filter affects the corpus section alone.
int main(int argc, char** argv) {
    int rounds = 5;
    std::string only;
    std::string category;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value fails the i + 1 test and falls through to the
        // usage message.
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            // atoi turns a word that is not a number into 0, which is raised to 1, so every case
            // is read and timed at least once.
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else if (std::strcmp(argv[i], "--category") == 0 && i + 1 < argc) {
            category = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: reader_bench [--rounds N] [--only "
                         "photographs|corpus|empty|all|large] [--category NAME]\n");
            return 2;
        }
    }
    std::printf(
        "Glyphor (readSymbols on grey pixels) against zxing-cpp (ReadBarcode, QR Code, "
        "Lum); %d rounds, interleaved.\n",
        rounds);
    if (only.empty() || only == "photographs") {
        benchPhotographs(rounds);
    }
    if (only.empty() || only == "corpus") {
        benchCorpus(rounds, category);
    }
    if (only.empty() || only == "empty") {
        benchEmptyFrame(rounds);
    }
    if (only.empty() || only == "all") {
        benchEverySymbol(rounds);
    }
    if (only.empty() || only == "large") {
        benchLarge();
    }
    return 0;
}
