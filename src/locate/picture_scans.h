#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/grey_image.h"
#include "locate/binariser.h"
#include "locate/finder_candidate_search.h"

namespace glyphor {

// The binarisations every symbology's search of one picture makes alike.
enum class SharedBinarisation { Neighbourhood, Histogram };

// What the searches of one picture share, each made once: the block ranges and histogram of
// its grey levels, its noise floor for finder runs, and the pixels and finder candidates of
// the binarisations they all make. The grey image must outlive it.
class PictureScans {
  public:
    explicit PictureScans(const GreyImage& grey);

    const GreyImage& grey() const { return basis_.image(); }
    const ThresholdBasis& basis() const { return basis_; }
    // Made the first time it is asked for.
    int contrastFloor();
    // Every level the same: no binarisation holds a pattern for any search to find.
    bool plain() const;

    // The pixels of that binarisation, made the first time and kept: every search locates in
    // them. A search may turn them over while it looks for light patterns, and turns them back.
    BinaryPixels& binary(SharedBinarisation which);

    // The dark and the light candidates of that binarisation (bits, made by binary), at most
    // maxCandidates each: scanned the first time, then as the first scan found them.
    std::array<std::vector<FinderCandidate>, 2> candidates(SharedBinarisation which,
                                                           const BinaryPixels& bits,
                                                           int maxCandidates);
    // Storage for another picture of the grey image's size, left behind by one no longer
    // wanted (empty when there is none): a large picture's fresh buffers cost the kernel a
    // page at a time, more than making the pixels.
    std::vector<std::uint8_t> storage();
    // Keeps a picture's storage for the next one made.
    void keepStorage(std::vector<std::uint8_t>&& storage);
    // Lets that binarisation's pixels go, their storage kept for the next picture made; they
    // are made again, the same, when next asked for. Making them again costs less than the
    // fresh pages of another picture beside them. No reference to them may be held.
    void setAside(SharedBinarisation which);

    // The sheared patterns of each polarity (see findFinderCandidatesOfBoth) that scan of
    // the binarisation kept aside; none when it was not scanned.
    std::array<std::vector<FinderCandidate>, 2> sheared(SharedBinarisation which) const;
    // The candidates of that binarisation in the parts of its rows within the boxes (see
    // findFinderCandidatesWithin), kept for the next search that asks for the same boxes;
    // where the boxes cover much of the picture, those of its whole scan.
    std::array<std::vector<FinderCandidate>, 2> candidatesWithin(SharedBinarisation which,
                                                                 const BinaryPixels& bits,
                                                                 const std::vector<PixelBox>& boxes,
                                                                 int maxCandidates);
    // Those candidates when a search has scanned them already.
    std::optional<std::array<std::vector<FinderCandidate>, 2>> scanned(SharedBinarisation which,
                                                                       int maxCandidates) const;

  private:
    struct Scan {
        int maxCandidates = 0;
        std::array<std::vector<FinderCandidate>, 2> found;
        std::array<std::vector<FinderCandidate>, 2> sheared;
    };

    ThresholdBasis basis_;
    std::optional<int> contrastFloor_;
    std::array<std::optional<Scan>, 2> scans_;
    struct ScanWithin {
        std::vector<PixelBox> boxes;
        int maxCandidates = 0;
        std::array<std::vector<FinderCandidate>, 2> found;
    };
    std::array<std::optional<ScanWithin>, 2> scansWithin_;
    std::array<std::optional<BinaryPixels>, 2> pixels_;
    std::vector<std::vector<std::uint8_t>> spare_;
};

}  // namespace glyphor
