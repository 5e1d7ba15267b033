/*
 * Corrects one Reed-Solomon block in place and reports how many bytes were wrong. The syndromes
 * decide whether there is anything to do; if so they give the error locator, then the evaluator,
 * the error positions and last the error values. Each step reads what the one before it left in
 * the member vectors, so the order is fixed and one object cannot work on two blocks at the same
 * time.
 */
#include "content/rs_decode.h"

#include <algorithm>
#include <span>

namespace glyphor {

// No more than npar / 2 errors can be corrected, which bounds roots_ and omega_. scratch_ holds
// two polynomials of npar + 1 coefficients side by side.
RsDecode::RsDecode(int npar_) : npar(std::clamp(npar_, 0, 256)) {
    syndromes_.assign(npar, 0);
    sigma_.assign(npar + 1, 0);
    omega_.assign(npar / 2 + 1, 0);
    roots_.assign(npar / 2 + 1, 0);
    scratch_.assign(2 * (npar + 1), 0);
}

int RsDecode::decode(std::uint8_t* block, int m) {
    if (m < npar || m > 255 || m < 1) {
        return -1;
    }
    if (galois.syndromes(block, m, syndromes_)) {
        return 0;
    }
    int nu = findLocator();
    if (nu < 1) {
        return -2;
    }
    // The evaluator's degree is below nu, and nu is at most npar / 2, so the truncated product
    // loses nothing that is needed.
    galois.multiplyTruncated(syndromes_, std::span<const int>(sigma_.data(), nu + 1), omega_);
    if (!findErrorPositions(nu, m) || !correctValues(block, nu, m)) {
        return -2;
    }
    return nu;
}

int RsDecode::findLocator() {
    // previous: the locator before the last length change; gap: steps since that change.
    std::span<int> previous(scratch_.data(), npar + 1);
    std::span<int> saved(scratch_.data() + npar + 1, npar + 1);
    std::fill(sigma_.begin(), sigma_.end(), 0);
    std::fill(previous.begin(), previous.end(), 0);
    sigma_[0] = 1;
    previous[0] = 1;
    int length = 0;
    int gap = 1;
    int previousDiscrepancy = 1;
    for (int i = 0; i < npar; ++i) {
        int d = syndromes_[i];
        for (int k = 1; k <= length; ++k) {
            d ^= galois.multiply(sigma_[k], syndromes_[i - k]);
        }
        if (d == 0) {
            ++gap;
            continue;
        }
        // previousDiscrepancy starts at 1 and later takes only nonzero values of d, so this
        // division is defined.
        int factor = galois.divide(d, previousDiscrepancy);
        bool grow = 2 * length <= i;
        if (grow) {
            std::copy(sigma_.begin(), sigma_.end(), saved.begin());
        }
        for (int k = 0; k + gap <= npar; ++k) {
            sigma_[k + gap] ^= galois.multiply(factor, previous[k]);
        }
        if (grow) {
            // If the first nonzero syndrome is at i = 2, the length jumps from 0 to 3, which is
            // accepted only when npar is at least 6.
            length = i + 1 - length;
            std::copy(saved.begin(), saved.end(), previous.begin());
            previousDiscrepancy = d;
            gap = 1;
            if (length > npar / 2) {
                return -1;
            }
        } else {
            ++gap;
        }
    }
    // A locator whose degree falls short of its register length has too few roots.
    for (int k = length + 1; k <= npar; ++k) {
        if (sigma_[k] != 0) {
            return -1;
        }
    }
    return sigma_[length] == 0 ? -1 : length;
}

bool RsDecode::findErrorPositions(int nu, int m) {
    auto sigmaAt = [&](int x) {
        int sum = 0;
        for (int k = nu; k >= 0; --k) {
            sum = galois.multiply(sum, x) ^ sigma_[k];
        }
        return sum;
    };
    if (nu == 1) {
        // With one error the locator is 1 + X x, so its coefficient is the location itself.
        roots_[0] = sigma_[1];
    } else {
        int filled = nu - 1;
        int lastPosition = 0;
        for (int p = 0; p < m && filled > 0; ++p) {
            // An error at position p makes alpha^-p a root; 255 - p keeps the exponent from going
            // negative. With errors at 3 and 10, the search stores alpha^3 in roots_[1] and stops,
            // and sigma_1 then yields alpha^10.
            if (sigmaAt(galois.power(255 - p)) == 0) {
                roots_[filled--] = galois.power(p);
                lastPosition = p;
            }
        }
        if (filled > 0) {
            return false;
        }
        // sigma_1 is the sum of all roots, so the last one need not be searched for; it still
        // has to be a root beyond those found, or the block holds more errors than it admits.
        int last = sigma_[1];
        for (int k = 1; k < nu; ++k) {
            last ^= roots_[k];
        }
        roots_[0] = last;
        if (last == 0 || galois.logTable[last] <= lastPosition ||
            sigmaAt(galois.divide(1, last)) != 0) {
            return false;
        }
    }
    // A block shorter than 255 has only the positions 0 to m - 1. Zero is ruled out first because
    // it has no logarithm.
    return roots_[0] != 0 && galois.logTable[roots_[0]] < m;
}

bool RsDecode::correctValues(std::uint8_t* block, int nu, int m) {
    int* values = scratch_.data();  // the locator's work space is free again
    for (int k = 0; k < nu; ++k) {
        int x = roots_[k];
        int xInverse = galois.divide(1, x);
        int w = 0;
        int xPower = 1;
        for (int j = 0; j < nu; ++j) {
            w ^= galois.multiply(omega_[j], xPower);
            xPower = galois.multiply(xPower, xInverse);
        }
        int d = 0;
        int xInverseSquare = galois.multiply(xInverse, xInverse);
        xPower = 1;
        // Over GF(2^n) the derivative of sigma keeps only the odd terms, each one power lower,
        // hence the steps by the square of the inverse.
        for (int j = 1; j <= nu; j += 2) {
            d ^= galois.multiply(sigma_[j], xPower);
            xPower = galois.multiply(xPower, xInverseSquare);
        }
        if (d == 0) {
            return false;
        }
        // Forney's formula carries the factor X here because the generator's roots start at
        // alpha^0.
        values[k] = galois.multiply(x, galois.divide(w, d));
    }
    for (int k = 0; k < nu; ++k) {
        // Position p counts from the last byte: with m = 26, position 0 is block[25].
        block[m - 1 - galois.logTable[roots_[k]]] ^= static_cast<std::uint8_t>(values[k]);
    }
    // The corrected block must be a codeword; otherwise put it back as it was read.
    if (!galois.syndromes(block, m, syndromes_)) {
        // A second XOR with the same values undoes the first.
        for (int k = 0; k < nu; ++k) {
            block[m - 1 - galois.logTable[roots_[k]]] ^= static_cast<std::uint8_t>(values[k]);
        }
        return false;
    }
    return true;
}

}  // namespace glyphor
