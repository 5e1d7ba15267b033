#include "content/galois.h"

#include <algorithm>

namespace glyphor {

Galois::Galois() {
    int a = 1;
    logTable[0] = 0;
    for (int i = 0; i < 255; ++i) {
        expTable[i] = a;
        expTable[i + 255] = a;
        logTable[a] = i;
        a <<= 1;
        if (a > 255) {
            a ^= 0x11D;
        }
    }
}

bool Galois::syndromes(const std::uint8_t* block, int m, std::span<int> s) const {
    std::fill(s.begin(), s.end(), 0);
    // S_i is the sum of b_j alpha^(i p) over the codewords, p = m - 1 - j their exponent:
    // summed codeword by codeword, the exponent of each term is the last one plus p, with no
    // chain of products from one codeword to the next.
    for (int j = 0; j < m; ++j) {
        if (block[j] == 0) {
            continue;
        }
        const int p = (m - 1 - j) % 255;
        int e = logTable[block[j]];
        for (int& syndrome : s) {
            syndrome ^= expTable[e];
            e += p;
            if (e >= 255) {
                e -= 255;
            }
        }
    }
    return std::all_of(s.begin(), s.end(), [](int v) { return v == 0; });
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
