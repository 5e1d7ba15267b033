#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace glyphor::test {

// Random numbers that are the same on every platform: the engine's output is fixed by the
// standard, the distributions here are our own (the standard library's are not portable).
class SeededRandom {
  public:
    explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}

    // Uniform in [0, 1).
    double uniform() { return engine_() / 4294967296.0; }
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    // Uniform in 0..n-1.
    int below(int n) { return static_cast<int>(uniform() * n); }
    // Standard normal, by Box and Muller.
    double normal() {
        const double u = 1.0 - uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * uniform());
    }

  private:
    std::mt19937 engine_;
};

}  // namespace glyphor::test
