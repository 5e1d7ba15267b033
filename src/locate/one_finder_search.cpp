#include "locate/one_finder_search.h"

#include <algorithm>
#include <optional>

#include "locate/binariser.h"
#include "locate/finder_candidate_search.h"
#include "locate/picture_scans.h"

namespace glyphor {
namespace {

constexpr int kMaxCandidates = 40;
constexpr int kMaxCandidatesEvery = 1 << 12;

}  // namespace

int searchOneFinderSymbols(PictureScans& scans, const OneFinderLocator& locate,
                           const SymbolAcceptor& accept, bool every,
                           const std::vector<std::array<PicturePoint, 4>>& read) {
    const GreyImage& grey = scans.grey();
    if (grey.width() == 0 || grey.height() == 0) {
        return 0;
    }
    std::vector<std::array<PicturePoint, 4>> taken = read;
    int found = 0;
    auto known = [&](PicturePoint p) {
        for (const auto& q : taken) {
            if (insideQuadrilateral(q, p)) {
                return true;
            }
        }
        return false;
    };
    const SymbolAcceptor take = [&](SampledSymbol& symbol) {
        if (!accept(symbol)) {
            return false;
        }
        taken.push_back(symbol.corners);
        ++found;
        return true;
    };
    // True when the search may stop.
    auto searchIn = [&](const BinaryPixels& bits, const std::vector<FinderCandidate>& candidates) {
        for (const FinderCandidate& c : candidates) {
            if (known(c.centre)) {
                continue;
            }
            if (locate(bits, c, take) && !every) {
                return true;
            }
        }
        return false;
    };
    const int maxCandidates = every ? kMaxCandidatesEvery : kMaxCandidates;
    bool finderLike = false;
    for (const SharedBinarisation which :
         {SharedBinarisation::Neighbourhood, SharedBinarisation::Histogram}) {
        // The histogram's threshold reads the modules of a finder the neighbourhood showed;
        // where it showed none, the histogram is not made for this search alone.
        if (which == SharedBinarisation::Histogram && !finderLike &&
            !scans.scanned(which, maxCandidates)) {
            break;
        }
        // Another search's scan of the same binarisation serves; its pixels are made only
        // when there are candidates to locate outside the symbols read.
        auto [dark, light] = [&] {
            if (auto found = scans.scanned(which, maxCandidates)) {
                return std::move(*found);
            }
            return scans.candidates(which, scans.binary(which), maxCandidates);
        }();
        finderLike = finderLike || !dark.empty() || !light.empty();
        auto toTry = [&](const std::vector<FinderCandidate>& candidates) {
            return std::any_of(candidates.begin(), candidates.end(),
                               [&](const FinderCandidate& c) { return !known(c.centre); });
        };
        if (toTry(dark) || toTry(light)) {
            BinaryPixels& bits = scans.binary(which);
            if (searchIn(bits, dark)) {
                return found;
            }
            if (toTry(light)) {
                // Turned over for the light patterns and back, rather than copied.
                invertBinary(bits);
                const bool stop = searchIn(bits, light);
                invertBinary(bits);
                if (stop) {
                    return found;
                }
            }
        }
        if (every && found > 0) {
            break;
        }
    }
    return found;
}

}  // namespace glyphor
