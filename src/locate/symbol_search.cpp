#include "locate/symbol_search.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "locate/binariser.h"
#include "locate/finder_candidate_search.h"
#include "locate/finder_triple.h"
#include "locate/grey_image.h"
#include "locate/upright_locator.h"

namespace glyphor {
namespace {

constexpr int kMaxCandidates = 40;
// Triples tried, per binarisation and in all: more than a few best ones seldom read a
// symbol the others did not. Reading every symbol of a picture allows for many.
constexpr int kMaxTriplesPerBinarisation = 6;
constexpr int kMaxTriples = 24;
constexpr int kMaxTriplesPerBinarisationEvery = 64;
constexpr int kMaxTriplesEvery = 256;

// Inside the quadrilateral, corners in order around it.
bool inside(const std::array<PicturePoint, 4>& q, PicturePoint p) {
    int sign = 0;
    for (int k = 0; k < 4; ++k) {
        const PicturePoint& a = q[k];
        const PicturePoint& b = q[(k + 1) % 4];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s != 0) {
            if (sign != 0 && s != sign) {
                return false;
            }
            sign = s;
        }
    }
    return true;
}

// Every other pixel of every other row: enough to tell binarisations apart, a quarter of
// their memory.
std::vector<std::uint8_t> fingerprint(const BinaryPixels& bits) {
    std::vector<std::uint8_t> sample;
    sample.reserve(static_cast<std::size_t>((bits.width() + 1) / 2) * ((bits.height() + 1) / 2));
    for (int y = 0; y < bits.height(); y += 2) {
        const std::uint8_t* row = bits.row(y);
        for (int x = 0; x < bits.width(); x += 2) {
            sample.push_back(row[x]);
        }
    }
    return sample;
}

bool nearlyEqual(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t differing = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        differing += a[k] != b[k];
    }
    return differing * 500 < a.size();
}

bool mostlyDarkBorder(const BinaryPixels& bits) {
    std::size_t dark = 0;
    const int w = bits.width();
    const int h = bits.height();
    for (int x = 0; x < w; ++x) {
        dark += bits.at(x, 0) + bits.at(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        dark += bits.at(0, y) + bits.at(w - 1, y);
    }
    return dark > static_cast<std::size_t>(w + h);
}

}  // namespace

int searchSymbols(const Raster& picture, const SymbolAcceptor& accept, bool every) {
    if (picture.empty()) {
        return 0;
    }
    const GreyImage grey(picture);
    std::vector<std::array<PicturePoint, 4>> taken;
    int triplesTried = 0;
    // makeBits gives the pixels the candidates were found in, made only when a triple needs
    // them.
    auto searchIn = [&](const std::vector<FinderCandidate>& candidates,
                        const auto& makeBits) -> bool {
        const std::vector<FinderTriple> triples = chooseFinderTriples(
            candidates, every ? kMaxTriplesPerBinarisationEvery : kMaxTriplesPerBinarisation);
        if (triples.empty()) {
            return false;
        }
        const BinaryPixels& bits = makeBits();
        const UprightLocator upright(bits, grey);
        const SymbolLocator tilted(bits);
        const SymbolAcceptor take = [&](SampledSymbol& symbol) {
            if (!accept(symbol)) {
                return false;
            }
            taken.push_back(symbol.corners);
            return true;
        };
        std::vector<bool> used(candidates.size(), false);
        for (const FinderTriple& t : triples) {
            if (triplesTried >= (every ? kMaxTriplesEvery : kMaxTriples)) {
                return false;
            }
            if (used[t.topLeft] || used[t.topRight] || used[t.bottomLeft]) {
                continue;
            }
            const FinderCandidate& tl = candidates[t.topLeft];
            const FinderCandidate& tr = candidates[t.topRight];
            const FinderCandidate& bl = candidates[t.bottomLeft];
            bool known = false;
            for (const auto& q : taken) {
                known = known || inside(q, tl.centre);
            }
            if (known) {
                continue;
            }
            ++triplesTried;
            if (upright.locate(tl, tr, bl, take) ||
                tilted.locate(tl, tr, bl, t.estimatedSide, take)) {
                if (!every) {
                    return true;
                }
                used[t.topLeft] = used[t.topRight] = used[t.bottomLeft] = true;
            }
        }
        return false;
    };
    // A binarisation that differs from one tried before in hardly any pixel finds nothing new.
    std::vector<std::vector<std::uint8_t>> tried;
    auto tryBoth = [&](BinaryPixels bits) -> bool {
        std::vector<std::uint8_t> print = fingerprint(bits);
        for (const auto& before : tried) {
            if (nearlyEqual(before, print)) {
                return false;
            }
        }
        // A symbol's quiet zone is its ground: on a mostly dark border, light modules on a
        // dark ground come first.
        const bool darkGround = mostlyDarkBorder(bits);
        auto asIs = [&]() -> const BinaryPixels& { return bits; };
        std::optional<BinaryPixels> inverse;
        auto inverted = [&]() -> const BinaryPixels& {
            if (!inverse) {
                inverse = invertedBinary(bits);
            }
            return *inverse;
        };
        if (!darkGround && searchIn(findFinderCandidates(bits, kMaxCandidates), asIs)) {
            return true;
        }
        if (searchIn(findFinderCandidates(bits, kMaxCandidates, 0), inverted)) {
            return true;
        }
        if (darkGround && searchIn(findFinderCandidates(bits, kMaxCandidates), asIs)) {
            return true;
        }
        tried.push_back(std::move(print));
        return false;
    };
    if (tryBoth(adaptiveBinary(grey)) || tryBoth(globalBinary(grey)) ||
        tryBoth(adaptiveBinary(medianFiltered(grey))) || tryBoth(adaptiveBinary(grey, 1))) {
        return 1;
    }
    return static_cast<int>(taken.size());
}

}  // namespace glyphor
