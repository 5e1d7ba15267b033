#include "locate/finder_candidate_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace glyphor {
namespace {

// Scan lines found beyond this many in one picture are not followed up: noise and textures
// must not cost more than a read. When more candidates are wanted than that (every symbol of
// a picture), only new patterns count: one found again costs only its crossings, and a
// picture of many symbols is searched to its end.
constexpr int kMaxConfirmations = 4000;

// Where the run of colour from `from` ends: eight pixels at a time, since most runs of a
// picture are longer than one.
int runEnd(const std::uint8_t* row, int from, int w, std::uint8_t colour) {
    const std::uint64_t same = colour * 0x0101010101010101ULL;
    int end = from;
    while (end + 8 <= w) {
        std::uint64_t word;
        std::memcpy(&word, row + end, 8);
        const std::uint64_t differ = word ^ same;
        if (differ != 0) {
            const int first = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                         : std::countl_zero(differ);
            return end + first / 8;
        }
        end += 8;
    }
    while (end < w && row[end] == colour) {
        ++end;
    }
    return end;
}

}  // namespace

CrossingRuns crossFinder(const BinaryPixels& bits, int x, int y, int dx, int dy, int maxSteps,
                         int dark) {
    CrossingRuns result;
    const int flip = dark ^ 1;
    if (!bits.contains(x, y) || (bits.at(x, y) ^ flip) != 1) {
        return result;
    }
    const int w = bits.width();
    const int h = bits.height();
    // Pixels are read by stepping a pointer; how many steps stay in the picture is known
    // before the walk.
    auto stepsInside = [](int at, int step, int size) {
        return step > 0 ? size - at : step < 0 ? at + 1 : 1 << 30;
    };
    const std::uint8_t* start = bits.row(y) + x;
    // counts[0] centre dark, [1] light, [2] outer dark, for each way.
    int counts[2][3] = {{0, 0, 0}, {0, 0, 0}};
    for (int way = 0; way < 2; ++way) {
        const int sx = way == 0 ? -dx : dx;
        const int sy = way == 0 ? -dy : dy;
        const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(sy) * w + sx;
        const int inside = std::min(stepsInside(x, sx, w), stepsInside(y, sy, h));
        // The start pixel belongs to the first way's centre run.
        int steps = way == 1 ? 1 : 0;
        int run = 0;
        while (run < 3 && steps <= maxSteps && steps < inside) {
            const int want = run == 1 ? 0 : 1;
            if ((start[steps * stride] ^ flip) == want) {
                counts[way][run] += 1;
                ++steps;
            } else {
                ++run;
            }
        }
        // The outer dark run ends at the picture's edge or at light; anything else is too long.
        if (run < 2 || counts[way][2] == 0 || (run == 2 && steps > maxSteps)) {
            return result;
        }
    }
    const int runs[5] = {counts[0][2], counts[0][1], counts[0][0] + counts[1][0], counts[1][1],
                         counts[1][2]};
    if (!fitsFinderRatio(runs)) {
        return result;
    }
    result.fits = true;
    result.total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    // Start pixel spans [0, 1) along the way: the centre run covers [-(a - 1), b + 1).
    result.centreOffset = (counts[1][0] + 1 - (counts[0][0] - 1)) / 2.0;
    return result;
}

namespace {

// One polarity's candidates as the scan finds them.
struct PolarityScan {
    int dark = 1;
    std::vector<FinderCandidate> found;
    // found's indices by the band of rows their centre lies in, so that a confirmation looks
    // for its pattern among the few nearby rather than among all.
    std::vector<std::vector<int>> bands;
    int confirmations = 0;
    bool active = true;
};

constexpr int kBandRows = 8;

// Scans the rows once for the runs of every polarity asked for: the runs are the same, only
// which colour is the centre differs.
// Whether the grey levels of the five runs ending before end in the row show the finder's
// contrast: the centre colour's runs against the other colour's by at least floor.
bool runsContrast(const std::uint8_t* levels, int end, const int runs[5], int centreDark,
                  int floor) {
    std::int64_t sums[2] = {0, 0};
    int counts[2] = {0, 0};
    int x = end;
    for (int k = 4; k >= 0; --k) {
        const int kind = k % 2;  // 0: the centre's colour, 1: the other
        std::int64_t sum = 0;
        for (int i = x - runs[k]; i < x; ++i) {
            sum += levels[i];
        }
        sums[kind] += sum;
        counts[kind] += runs[k];
        x -= runs[k];
    }
    // Mean of the other colour less the centre's mean, as dark under light, in whole numbers.
    const std::int64_t difference = sums[1] * counts[0] - sums[0] * counts[1];
    const std::int64_t scaled = static_cast<std::int64_t>(floor) * counts[0] * counts[1];
    return centreDark ? difference >= scaled : -difference >= scaled;
}

template <std::size_t N>
void scanFinderRuns(const BinaryPixels& bits, int maxCandidates, std::array<PolarityScan, N>& scans,
                    const GreyImage* grey = nullptr, int contrastFloor = 0) {
    const bool weighContrast = grey != nullptr && contrastFloor > 0 &&
                               grey->width() == bits.width() && grey->height() == bits.height();
    const int w = bits.width();
    const int h = bits.height();
    const int rowStep = h > 1600 ? 2 : 1;
    const bool onlyNew = maxCandidates > kMaxConfirmations;
    const int bandCount = h / kBandRows + 1;
    for (PolarityScan& scan : scans) {
        scan.bands.assign(bandCount, {});
    }
    auto bandOf = [&](double cy) {
        return std::clamp(static_cast<int>(std::floor(cy / kBandRows)), 0, bandCount - 1);
    };
    // True when the crossings confirm a pattern that counts towards the cap.
    auto confirm = [&](PolarityScan& scan, double cx, int y, double horizontalTotal) -> bool {
        const int dark = scan.dark;
        std::vector<FinderCandidate>& found = scan.found;
        auto crossFinder = [&](const BinaryPixels& b, int x, int yy, int dx, int dy, int steps) {
            return glyphor::crossFinder(b, x, yy, dx, dy, steps, dark);
        };
        const int maxSteps = static_cast<int>(horizontalTotal * 1.5) + 3;
        int ix = static_cast<int>(cx);
        const CrossingRuns vertical = crossFinder(bits, ix, y, 0, 1, maxSteps);
        if (!vertical.fits) {
            return false;
        }
        const double cy = y + vertical.centreOffset;
        const int iy = static_cast<int>(cy);
        const CrossingRuns horizontal = crossFinder(bits, ix, iy, 1, 0, maxSteps);
        if (!horizontal.fits) {
            return false;
        }
        const double rx = ix + horizontal.centreOffset;
        ix = static_cast<int>(rx);
        const CrossingRuns down = crossFinder(bits, ix, iy, 1, 1, maxSteps);
        const CrossingRuns up = crossFinder(bits, ix, iy, 1, -1, maxSteps);
        // A logo or a stain over one corner of the pattern breaks one diagonal only.
        if (!down.fits && !up.fits) {
            return false;
        }
        const double diagonal = std::sqrt(2.0) * (down.fits ? down.total : up.total);
        const double lengths[4] = {horizontal.total, vertical.total, diagonal,
                                   std::sqrt(2.0) * (up.fits ? up.total : down.total)};
        const double shortest = *std::min_element(lengths, lengths + 4);
        const double longest = *std::max_element(lengths, lengths + 4);
        if (longest > 2.2 * shortest + 2) {
            return false;
        }
        const double moduleSize = shortest / 7;
        const PicturePoint centre{rx, cy};
        // A pattern merges only with one of like module size, so within 3.2 of these modules
        // and a pixel; of those that merge, the first found takes it.
        const double bound = 3.2 * moduleSize + 2;
        int first = -1;
        for (int b = bandOf(centre.y - bound); b <= bandOf(centre.y + bound); ++b) {
            for (const int k : scan.bands[b]) {
                if (first >= 0 && k > first) {
                    continue;
                }
                const FinderCandidate& c = found[k];
                const double dx = c.centre.x - centre.x;
                const double dy = c.centre.y - centre.y;
                const double reach = 2 * std::max(c.moduleSize, moduleSize) + 1;
                if (dx * dx + dy * dy <= reach * reach &&
                    std::max(c.moduleSize, moduleSize) < 1.6 * std::min(c.moduleSize, moduleSize)) {
                    first = k;
                }
            }
        }
        if (first >= 0) {
            FinderCandidate& c = found[first];
            const int band = bandOf(c.centre.y);
            const double n = c.count;
            c.centre.x = (c.centre.x * n + centre.x) / (n + 1);
            c.centre.y = (c.centre.y * n + centre.y) / (n + 1);
            c.moduleSize = (c.moduleSize * n + moduleSize) / (n + 1);
            ++c.count;
            if (bandOf(c.centre.y) != band) {
                std::erase(scan.bands[band], first);
                scan.bands[bandOf(c.centre.y)].push_back(first);
            }
            return !onlyNew;
        }
        scan.bands[bandOf(centre.y)].push_back(static_cast<int>(found.size()));
        found.push_back({centre, moduleSize, 1});
        return true;
    };
    for (int y = 0; y < h; y += rowStep) {
        bool any = false;
        for (PolarityScan& scan : scans) {
            scan.active = scan.confirmations < kMaxConfirmations;
            any = any || scan.active;
        }
        if (!any) {
            break;
        }
        const std::uint8_t* row = bits.row(y);
        // The scan of each colour's patterns, null when that colour is not looked for.
        PolarityScan* byColour[2] = {nullptr, nullptr};
        for (PolarityScan& s : scans) {
            if (s.active && (s.dark == 0 || s.dark == 1)) {
                byColour[s.dark] = &s;
            }
        }
        // The five latest runs, oldest first, kept in registers: most runs of a picture are
        // shifted in and out without ever fitting.
        int r0 = 0, r1 = 0, r2 = 0, r3 = 0, r4 = 0;
        int filled = 0;
        int x = 0;
        while (x < w) {
            const std::uint8_t colour = row[x];
            const int end = runEnd(row, x + 1, w, colour);
            r0 = r1;
            r1 = r2;
            r2 = r3;
            r3 = r4;
            r4 = end - x;
            ++filled;
            PolarityScan* scan = byColour[colour & 1];
            if (scan != nullptr && filled >= 5) {
                const int runs[5] = {r0, r1, r2, r3, r4};
                if (fitsFinderRatio(runs)) {
                    const double cx = end - r4 - r3 - r2 / 2.0;
                    const int total = r0 + r1 + r2 + r3 + r4;
                    // The centre square reaches a quarter of its run above and below at any
                    // turn; in texture and noise most runs fail this before any crossing is
                    // walked.
                    const int reach = r2 / 4;
                    const int ix = static_cast<int>(cx);
                    const bool tall = y - reach >= 0 && y + reach < h &&
                                      bits.at(ix, y - reach) == colour &&
                                      bits.at(ix, y + reach) == colour;
                    if (tall &&
                        (!weighContrast ||
                         runsContrast(grey->row(y), end, runs, colour, contrastFloor)) &&
                        confirm(*scan, cx, y, total)) {
                        ++scan->confirmations;
                    }
                }
            }
            x = end;
        }
    }
    for (PolarityScan& scan : scans) {
        std::stable_sort(
            scan.found.begin(), scan.found.end(),
            [](const FinderCandidate& a, const FinderCandidate& b) { return a.count > b.count; });
        if (static_cast<int>(scan.found.size()) > maxCandidates) {
            scan.found.resize(maxCandidates);
        }
    }
}

}  // namespace

std::vector<FinderCandidate> findFinderCandidates(const BinaryPixels& bits, int maxCandidates,
                                                  int dark) {
    std::array<PolarityScan, 1> scans;
    scans[0].dark = dark;
    scanFinderRuns(bits, maxCandidates, scans);
    return std::move(scans[0].found);
}

std::array<std::vector<FinderCandidate>, 2> findFinderCandidatesOfBoth(const BinaryPixels& bits,
                                                                       int maxCandidates,
                                                                       const GreyImage* grey,
                                                                       int contrastFloor) {
    std::array<PolarityScan, 2> scans;
    scans[0].dark = 1;
    scans[1].dark = 0;
    scanFinderRuns(bits, maxCandidates, scans, grey, contrastFloor);
    return {std::move(scans[0].found), std::move(scans[1].found)};
}

}  // namespace glyphor
