#include "locate/picture_scans.h"

#include <algorithm>
#include <utility>

#include "locate/noise_level.h"

namespace glyphor {
namespace {

// Beyond this cap the scan counts only new patterns (see findFinderCandidates), so a scan
// stands for a smaller cap only on the same side of it.
constexpr int kOnlyNewAbove = 4000;

constexpr std::size_t kMostSpares = 2;

}  // namespace

PictureScans::PictureScans(const GreyImage& grey) : basis_(grey) {}

int PictureScans::contrastFloor() {
    if (!contrastFloor_) {
        contrastFloor_ = finderContrastFloor(grey());
    }
    return *contrastFloor_;
}

bool PictureScans::plain() const {
    // The blocks' ranges cover every pixel.
    for (int by = 0; by < basis_.blocksHigh(); ++by) {
        const std::uint8_t* lowest = basis_.lowestRow(by);
        const std::uint8_t* highest = basis_.highestRow(by);
        for (int bx = 0; bx < basis_.blocksWide(); ++bx) {
            if (lowest[bx] != highest[bx] || lowest[bx] != basis_.lowest(0, 0)) {
                return false;
            }
        }
    }
    return true;
}

BinaryPixels& PictureScans::binary(SharedBinarisation which) {
    std::optional<BinaryPixels>& pixels = pixels_[static_cast<int>(which)];
    if (!pixels) {
        pixels = which == SharedBinarisation::Neighbourhood ? adaptiveBinary(basis_, 2, storage())
                                                            : globalBinary(basis_, storage());
    }
    return *pixels;
}

std::vector<std::uint8_t> PictureScans::storage() {
    if (spare_.empty()) {
        return {};
    }
    std::vector<std::uint8_t> storage = std::move(spare_.back());
    spare_.pop_back();
    return storage;
}

void PictureScans::keepStorage(std::vector<std::uint8_t>&& storage) {
    // Only storage that holds a whole picture without growing: growing would copy it. Two at
    // most: no search holds more pictures than that beside the shared ones.
    const std::size_t size = static_cast<std::size_t>(grey().width()) * grey().height();
    if (storage.capacity() >= size && spare_.size() < kMostSpares) {
        spare_.push_back(std::move(storage));
    }
}

void PictureScans::setAside(SharedBinarisation which) {
    std::optional<BinaryPixels>& pixels = pixels_[static_cast<int>(which)];
    if (pixels) {
        keepStorage(pixels->release());
        pixels.reset();
    }
}

std::optional<std::array<std::vector<FinderCandidate>, 2>> PictureScans::scanned(
    SharedBinarisation which, int maxCandidates) const {
    const std::optional<Scan>& scan = scans_[static_cast<int>(which)];
    if (!scan || scan->maxCandidates < maxCandidates ||
        (scan->maxCandidates > kOnlyNewAbove) != (maxCandidates > kOnlyNewAbove)) {
        return std::nullopt;
    }
    // The candidates come most often found first: a smaller cap keeps the first of them.
    std::array<std::vector<FinderCandidate>, 2> found = scan->found;
    for (std::vector<FinderCandidate>& polarity : found) {
        if (static_cast<int>(polarity.size()) > maxCandidates) {
            polarity.resize(maxCandidates);
        }
    }
    return found;
}

std::array<std::vector<FinderCandidate>, 2> PictureScans::sheared(SharedBinarisation which) const {
    const std::optional<Scan>& scan = scans_[static_cast<int>(which)];
    return scan ? scan->sheared : std::array<std::vector<FinderCandidate>, 2>{};
}

std::array<std::vector<FinderCandidate>, 2> PictureScans::candidates(SharedBinarisation which,
                                                                     const BinaryPixels& bits,
                                                                     int maxCandidates) {
    if (auto found = scanned(which, maxCandidates)) {
        return std::move(*found);
    }
    Scan scan;
    scan.maxCandidates = maxCandidates;
    scan.found =
        findFinderCandidatesOfBoth(bits, maxCandidates, &grey(), contrastFloor(), &scan.sheared);
    scans_[static_cast<int>(which)] = scan;
    return scan.found;
}

std::array<std::vector<FinderCandidate>, 2> PictureScans::candidatesWithin(
    SharedBinarisation which, const BinaryPixels& bits, const std::vector<PixelBox>& boxes,
    int maxCandidates) {
    std::size_t area = 0;
    for (const PixelBox& box : boxes) {
        area += static_cast<std::size_t>(std::max(0, box.x1 - box.x0)) *
                static_cast<std::size_t>(std::max(0, box.y1 - box.y0));
    }
    // Overlapping boxes are counted twice: a whole scan is cheaper well before they cover it.
    if (area * 2 >= static_cast<std::size_t>(grey().width()) * grey().height()) {
        return candidates(which, bits, maxCandidates);
    }
    std::optional<ScanWithin>& kept = scansWithin_[static_cast<int>(which)];
    auto same = [](const PixelBox& a, const PixelBox& b) {
        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
    };
    if (!kept || kept->maxCandidates != maxCandidates ||
        !std::equal(kept->boxes.begin(), kept->boxes.end(), boxes.begin(), boxes.end(), same)) {
        kept = ScanWithin{
            boxes, maxCandidates,
            findFinderCandidatesWithin(bits, boxes, maxCandidates, &grey(), contrastFloor())};
    }
    return kept->found;
}

}  // namespace glyphor
