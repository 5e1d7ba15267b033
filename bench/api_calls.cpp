// The C++ side of bench/python_bench.py: times the public API on the cases the script wrote,
// so that the module's overhead is measured on the same inputs in the same run.
// Usage: api_calls CASE_DIR   (reads CASE_DIR/cases.txt, prints "name seconds-per-call")
//   make NAME LEVEL FILE         makeSymbol of FILE's bytes at LEVEL (L, M, Q, H)
//   read NAME WIDTH HEIGHT FILE  readSymbols of FILE's grey pixels
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <glyphor/glyphor.h>

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Best of 7 rounds, each long enough (about 0.1 s) to swamp the clock's granularity: on a
// shared machine the fastest round is the one least disturbed.
template <typename Call>
double secondsPerCall(Call call) {
    using Clock = std::chrono::steady_clock;
    int n = 1;
    for (;;) {
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i) {
            call();
        }
        if (std::chrono::duration<double>(Clock::now() - start).count() > 0.1) {
            break;
        }
        n *= 2;
    }
    std::vector<double> rounds;
    for (int r = 0; r < 7; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i) {
            call();
        }
        rounds.push_back(std::chrono::duration<double>(Clock::now() - start).count() / n);
    }
    return *std::min_element(rounds.begin(), rounds.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: api_calls CASE_DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    std::ifstream cases(dir + "/cases.txt");
    std::string line;
    try {
        while (std::getline(cases, line)) {
            std::istringstream words(line);
            std::string kind, name;
            words >> kind >> name;
            if (kind == "make") {
                std::string level, file;
                words >> level >> file;
                glyphor::MakeOptions o;
                o.setText(fileBytes(dir + "/" + file));
                o.setLevel(static_cast<glyphor::Level>(std::string("LMQH").find(level)));
                std::printf("%s %.9g\n", name.c_str(),
                            secondsPerCall([&] { return glyphor::makeSymbol(o).version(); }));
            } else if (kind == "read") {
                int width = 0, height = 0;
                std::string file;
                words >> width >> height >> file;
                const std::string pixels = fileBytes(dir + "/" + file);
                const auto* p = reinterpret_cast<const std::uint8_t*>(pixels.data());
                std::printf("%s %.9g\n", name.c_str(), secondsPerCall([&] {
                                return glyphor::readSymbols(p, width, height, 1).size();
                            }));
            }
            std::fflush(stdout);
        }
    } catch (const glyphor::Error& e) {
        std::fprintf(stderr, "api_calls: %s: %s\n", line.c_str(), e.what());
        return 1;
    }
    return 0;
}
