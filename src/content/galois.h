#pragma once

#include <cstdint>
#include <span>

namespace glyphor {

// GF(256) with the primitive polynomial x^8 + x^4 + x^3 + x^2 + 1 and alpha = 2.
class Galois {
  public:
    Galois();
    virtual ~Galois() = default;

    // Entry i is alpha^(i mod 255): a sum of two logarithms indexes it without reduction.
    int expTable[510];
    // Entry alpha^i is i; entry 0 is meaningless and every caller tests for zero first.
    int logTable[256];

    int multiply(int a, int b) const {
        return (a == 0 || b == 0) ? 0 : expTable[logTable[a] + logTable[b]];
    }
    // b must not be 0.
    int divide(int a, int b) const {
        return a == 0 ? 0 : expTable[logTable[a] + 255 - logTable[b]];
    }
    // alpha^p for any p >= 0.
    int power(int p) const { return expTable[p % 255]; }

    // S[i] = b(alpha^i) for i < s.size(), b[0] the highest coefficient; true when all are 0.
    bool syndromes(const std::uint8_t* block, int m, std::span<int> s) const;

    // c = a * b keeping the coefficients of x^0 ... x^(c.size() - 1); index = power of x.
    void multiplyTruncated(std::span<const int> a, std::span<const int> b, std::span<int> c) const;
};

}  // namespace glyphor
