/*
 * Builds power and logarithm tables for the 256-element field reduced by 0x11D, and uses field
 * arithmetic to check blocks and multiply polynomials.
 */
#include "decoder/galois.h"

#include <algorithm>

namespace glyphor {

Galois::Galois() {
    int a = 1;
    logTable[0] = 0;
    for (int i = 0; i < 255; ++i) {
        expTable[i] = a;
        // The second copy lets a sum of two logarithms, at most 508, index the table without a
        // modulo.
        expTable[i + 255] = a;
        logTable[a] = i;
        a <<= 1;
        if (a > 255) {
            a ^= 0x11D;
        }
    }
}

bool Galois::syndromes(const std::uint8_t* block, int m, std::span<int> s) const {
    bool allZero = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        int sum = 0;
        for (int j = 0; j < m; ++j) {
            // Horner's rule with block[0] as the highest coefficient; zero is handled apart
            // because it has no logarithm.
            sum = (sum == 0 ? 0 : expTable[logTable[sum] + static_cast<int>(i % 255)]) ^ block[j];
        }
        s[i] = sum;
        allZero = allZero && sum == 0;
    }
    return allZero;
}

void Galois::multiplyTruncated(std::span<const int> a, std::span<const int> b,
                               std::span<int> c) const {
    std::fill(c.begin(), c.end(), 0);
    for (std::size_t i = 0; i < a.size() && i < c.size(); ++i) {
        if (a[i] == 0) {
            continue;
        }
        for (std::size_t j = 0; j < b.size() && i + j < c.size(); ++j) {
            c[i + j] ^= multiply(a[i], b[j]);
        }
    }
}

}  // namespace glyphor
