/*
 * Runs the search that takes a symbol from a single finder, with MicroLocator as the step that
 * samples it. The overload for a grey picture makes scans for its own call and hands them to the
 * other.
 */
#include "locate/micro_search.h"

#include "locate/micro_locator.h"
#include "locate/one_finder_search.h"

namespace glyphor {

int searchMicroSymbols(const GreyImage& grey, const SymbolAcceptor& accept, bool every,
                       const std::vector<std::array<PicturePoint, 4>>& read) {
    PictureScans scans(grey);
    return searchMicroSymbols(scans, accept, every, read);
}

int searchMicroSymbols(PictureScans& scans, const SymbolAcceptor& accept, bool every,
                       const std::vector<std::array<PicturePoint, 4>>& read) {
    // MicroLocator keeps a reference to bits, so one is made for each call.
    const OneFinderLocator locate = [](const BinaryPixels& bits, const FinderCandidate& finder,
                                       const SymbolAcceptor& take) {
        return MicroLocator(bits).locate(finder, take);
    };
    return searchOneFinderSymbols(scans, locate, accept, every, read);
}

}  // namespace glyphor
