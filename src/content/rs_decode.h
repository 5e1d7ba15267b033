#pragma once

#include <cstdint>
#include <vector>

#include "content/galois.h"

namespace glyphor {

// Corrects one Reed-Solomon block whose generator has the roots alpha^0 ... alpha^(npar-1):
// syndromes, Berlekamp-Massey, a trial search for the locator's roots and Forney's values.
class RsDecode {
  public:
    explicit RsDecode(int npar);
    virtual ~RsDecode() = default;

    // Corrects the m bytes of block in place, block[0] the highest coefficient. Returns the
    // number of errors corrected, 0 for a clean block, -1 when m < npar or m > 255 and -2
    // when the errors cannot be corrected; on -1 and -2 the block is untouched.
    int decode(std::uint8_t* block, int m);

    Galois galois;
    int npar;

  private:
    // Berlekamp-Massey over the syndromes into sigma; the number of errors, or -1.
    int findLocator();
    // Fills roots[0 .. nu-1] with the error locations X = alpha^p; false when they do not fit.
    bool findErrorPositions(int nu, int m);
    bool correctValues(std::uint8_t* block, int nu, int m);

    std::vector<int> syndromes_;
    std::vector<int> sigma_;  // sigma_[k] is the coefficient of x^k
    std::vector<int> omega_;  // evaluator, x^0 ... x^(npar div 2)
    std::vector<int> roots_;
    std::vector<int> scratch_;
};

}  // namespace glyphor
