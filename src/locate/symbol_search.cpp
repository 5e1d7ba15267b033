#include "locate/symbol_search.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "locate/binariser.h"
#include "locate/finder_triple.h"
#include "locate/grey_image.h"
#include "locate/upright_locator.h"

namespace glyphor {
namespace {

constexpr int kMaxCandidates = 40;
constexpr int kMaxTriplesPerBinarisation = 12;
constexpr int kMaxTriples = 48;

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

bool nearlyEqual(const BinaryPixels& a, const BinaryPixels& b) {
    std::size_t differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const std::uint8_t* ra = a.row(y);
        const std::uint8_t* rb = b.row(y);
        for (int x = 0; x < a.width(); ++x) {
            differing += ra[x] != rb[x];
        }
    }
    return differing * 500 < static_cast<std::size_t>(a.width()) * a.height();
}

}  // namespace

int searchSymbols(const Raster& picture, const SymbolAcceptor& accept, bool every) {
    if (picture.empty()) {
        return 0;
    }
    const GreyImage grey(picture);
    std::vector<std::array<PicturePoint, 4>> taken;
    int triplesTried = 0;
    auto searchIn = [&](const BinaryPixels& bits) -> bool {
        const std::vector<FinderCandidate> candidates = findFinderCandidates(bits, kMaxCandidates);
        const std::vector<FinderTriple> triples =
            chooseFinderTriples(candidates, kMaxTriplesPerBinarisation);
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
            if (triplesTried >= kMaxTriples) {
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
    // A binarisation that differs from the one before in hardly any pixel finds nothing new.
    BinaryPixels previous;
    auto tryBoth = [&](BinaryPixels bits) -> bool {
        if (!previous.empty() && nearlyEqual(previous, bits)) {
            return false;
        }
        if (searchIn(bits)) {
            return true;
        }
        if (searchIn(invertedBinary(bits))) {
            return true;
        }
        previous = std::move(bits);
        return false;
    };
    if (tryBoth(adaptiveBinary(grey)) || tryBoth(globalBinary(grey)) ||
        tryBoth(adaptiveBinary(medianFiltered(grey))) || tryBoth(adaptiveBinary(grey, 1))) {
        return 1;
    }
    return static_cast<int>(taken.size());
}

}  // namespace glyphor
