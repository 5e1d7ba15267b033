/*
 * Runs the shared one-finder search for rectangular symbols, with RmqrLocator trying each finder
 * candidate it is handed.
 */
#include "locate/rmqr_search.h"

#include "locate/one_finder_search.h"
#include "locate/rmqr_locator.h"

namespace glyphor {

int searchRmqrSymbols(const GreyImage& grey, const SymbolAcceptor& accept, bool every,
                      const std::vector<std::array<PicturePoint, 4>>& read) {
    // These scans end with the call; the other overload works on the caller's.
    PictureScans scans(grey);
    return searchRmqrSymbols(scans, accept, every, read);
}

int searchRmqrSymbols(PictureScans& scans, const SymbolAcceptor& accept, bool every,
                      const std::vector<std::array<PicturePoint, 4>>& read) {
    const OneFinderLocator locate = [](const BinaryPixels& bits, const FinderCandidate& finder,
                                       const SymbolAcceptor& take) {
        // The locator only refers to bits, so it is built afresh for each call.
        return RmqrLocator(bits).locate(finder, take);
    };
    return searchOneFinderSymbols(scans, locate, accept, every, read);
}

}  // namespace glyphor
