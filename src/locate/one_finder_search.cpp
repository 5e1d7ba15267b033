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
    // Round the neighbourhood's patterns outside the symbols read: where the histogram's
    // threshold may read a finder's modules the neighbourhood misjudged.
    std::vector<PixelBox> unread;
    for (const SharedBinarisation which :
         {SharedBinarisation::Neighbourhood, SharedBinarisation::Histogram}) {
        const bool histogram = which == SharedBinarisation::Histogram;
        // Where the neighbourhood showed no finder-like pattern, the histogram is not made
        // for this search alone; for one symbol, only the patterns it showed are looked at
        // again there.
        if (histogram && !scans.scanned(which, maxCandidates) &&
            (every ? !finderLike : unread.empty())) {
            break;
        }
        // Another search's scan of the same binarisation serves; its pixels are made only
        // when there are candidates to locate outside the symbols read.
        auto [dark, light] = [&] {
            if (auto found = scans.scanned(which, maxCandidates)) {
                return std::move(*found);
            }
            if (histogram && !every) {
                return scans.candidatesWithin(which, scans.binary(which), unread, maxCandidates);
            }
            return scans.candidates(which, scans.binary(which), maxCandidates);
        }();
        finderLike = finderLike || !dark.empty() || !light.empty();
        if (!histogram) {
            for (const auto* polarity : {&dark, &light}) {
                for (const FinderCandidate& c : *polarity) {
                    if (!known(c.centre)) {
                        unread.push_back(boxAround(c));
                    }
                }
            }
        }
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
