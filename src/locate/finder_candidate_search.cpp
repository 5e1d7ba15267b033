#include "locate/finder_candidate_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glyphor {
namespace {

// Scan lines found beyond this many in one picture are not followed up: noise and textures
// must not cost more than a read. When more candidates are wanted than that (every symbol of
// a picture), only new patterns count: one found again costs only its crossings, and a
// picture of many symbols is searched to its end.
constexpr int kMaxConfirmations = 4000;

// The ends of a row's runs of one colour, in ends[1] onwards after ends[0] = 0; returns how
// many runs. ends has room for the row's width and kRunEndsSlack more. Colour changes are found
// sixteen pixels at a time, so the work follows the pixels rather than a branch a run.
constexpr int kRunEndsSlack = 16;

#ifdef __SSE2__
// The places of a byte's set bits, lowest first, and how many there are.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kBitPlaces = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int k = 0;
        for (int b = 0; b < 8; ++b) {
            if ((v >> b) & 1) {
                table[v][k++] = static_cast<std::uint8_t>(b);
            }
        }
    }
    return table;
}();
constexpr std::array<std::uint8_t, 256> kBitCounts = [] {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        table[v] = static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(v)));
    }
    return table;
}();
#endif

int runEnds(const std::uint8_t* row, int w, int* ends) {
    int n = 0;
    ends[0] = 0;
    int x = 1;
#ifdef __SSE2__
    auto changesAt = [&](int at) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at - 1));
        return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before))) & 0xFFFFu;
    };
    // Each byte of changes as up to eight ends at once, from a table of its bits' places:
    // eight are written whether there are that many or not (the buffer has room), and no end
    // waits on the one before.
    const __m128i zero = _mm_setzero_si128();
    auto writeEight = [&](int at, unsigned changes) {
        const __m128i places = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kBitPlaces[changes].data())), zero);
        const __m128i base = _mm_set1_epi32(at);
        int* out = ends + n + 1;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_add_epi32(_mm_unpacklo_epi16(places, zero), base));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                         _mm_add_epi32(_mm_unpackhi_epi16(places, zero), base));
        n += kBitCounts[changes];
    };
    auto write = [&](int at, unsigned changes) {
        writeEight(at, changes & 0xFFu);
        writeEight(at + 8, changes >> 8);
    };
    // Sixty-four pixels without a change, as in most of a clean picture, cost one test.
    for (; x + 64 <= w; x += 64) {
        const unsigned parts[4] = {changesAt(x), changesAt(x + 16), changesAt(x + 32),
                                   changesAt(x + 48)};
        if ((parts[0] | parts[1] | parts[2] | parts[3]) == 0) {
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            if (parts[k] != 0) {
                write(x + 16 * k, parts[k]);
            }
        }
    }
    for (; x + 16 <= w; x += 16) {
        write(x, changesAt(x));
    }
#endif
    for (; x < w; ++x) {
        if (row[x] != row[x - 1]) {
            ends[++n] = x;
        }
    }
    if (w > 0) {
        ends[++n] = w;
    }
    return n;
}

// The runs j (of 1 to n, run j spanning ends[j - 1] to ends[j]) that end five runs in the
// finder's ratio, in order, into hits; returns how many. Without a branch a window: in noise
// and texture the outcome is a coin toss.
int ratioFits(const int* ends, int n, int* hits) {
    int count = 0;
    int j = 5;
#ifdef __SSE2__
    // Four windows at a time; a term that fails is a lane of ones. Products by constants are
    // shifts and sums (SSE2 has no 32-bit multiply).
    const __m128i seven = _mm_set1_epi32(7);
    auto load = [&](int at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends + at));
    };
    auto abs32 = [](__m128i v) {
        const __m128i sign = _mm_srai_epi32(v, 31);
        return _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
    };
    // The windows ending with runs j to j + 3 that fit, one bit each.
    auto fitsOfFour = [&](int j) {
        const __m128i e0 = load(j - 5);
        const __m128i e1 = load(j - 4);
        const __m128i e2 = load(j - 3);
        const __m128i e3 = load(j - 2);
        const __m128i e4 = load(j - 1);
        const __m128i e5 = load(j);
        const __m128i runs[5] = {_mm_sub_epi32(e1, e0), _mm_sub_epi32(e2, e1),
                                 _mm_sub_epi32(e3, e2), _mm_sub_epi32(e4, e3),
                                 _mm_sub_epi32(e5, e4)};
        const __m128i total = _mm_sub_epi32(e5, e0);
        const __m128i twiceTotal = _mm_add_epi32(total, total);
        const __m128i outerBound = _mm_add_epi32(total, seven);
        __m128i fails = _mm_or_si128(
            _mm_cmpgt_epi32(seven, total),
            _mm_or_si128(_mm_cmpgt_epi32(runs[1], runs[2]), _mm_cmpgt_epi32(runs[3], runs[2])));
        for (const int k : {0, 1, 3, 4}) {
            const __m128i r = runs[k];
            const __m128i times14 = _mm_sub_epi32(_mm_slli_epi32(r, 4), _mm_add_epi32(r, r));
            fails = _mm_or_si128(
                fails, _mm_cmpgt_epi32(abs32(_mm_sub_epi32(times14, twiceTotal)), outerBound));
        }
        const __m128i c = runs[2];
        const __m128i times70 = _mm_add_epi32(
            _mm_slli_epi32(c, 6), _mm_add_epi32(_mm_slli_epi32(c, 2), _mm_add_epi32(c, c)));
        const __m128i times30 = _mm_sub_epi32(_mm_slli_epi32(total, 5), twiceTotal);
        const __m128i times11 =
            _mm_add_epi32(_mm_slli_epi32(total, 3), _mm_add_epi32(twiceTotal, total));
        fails = _mm_or_si128(fails, _mm_cmpgt_epi32(abs32(_mm_sub_epi32(times70, times30)),
                                                    _mm_add_epi32(times11, _mm_set1_epi32(35))));
        return ~_mm_movemask_ps(_mm_castsi128_ps(fails)) & 0xF;
    };
    // The same for eight windows, in sixteen bits a lane: exact while no five runs span more
    // than 468 pixels (70 times the centre run stays within sixteen bits), as in noise and
    // texture, where the windows are most.
    const __m128i seven16 = _mm_set1_epi16(7);
    const __m128i widest16 = _mm_set1_epi16(468);
    auto abs16 = [](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); };
    auto fitsOfEight = [&](int j) {
        // Differences in 32 bits first: ends far along a wide row do not fit sixteen.
        auto runs16 = [&](int from, int to) {
            return _mm_packs_epi32(_mm_sub_epi32(load(to), load(from)),
                                   _mm_sub_epi32(load(to + 4), load(from + 4)));
        };
        const __m128i total = runs16(j - 5, j);
        if (_mm_movemask_epi8(_mm_cmpgt_epi16(total, widest16)) != 0) {
            return fitsOfFour(j) | fitsOfFour(j + 4) << 4;
        }
        const __m128i runs[5] = {runs16(j - 5, j - 4), runs16(j - 4, j - 3), runs16(j - 3, j - 2),
                                 runs16(j - 2, j - 1), runs16(j - 1, j)};
        const __m128i twiceTotal = _mm_add_epi16(total, total);
        const __m128i outerBound = _mm_add_epi16(total, seven16);
        __m128i fails = _mm_or_si128(
            _mm_cmpgt_epi16(seven16, total),
            _mm_or_si128(_mm_cmpgt_epi16(runs[1], runs[2]), _mm_cmpgt_epi16(runs[3], runs[2])));
        const __m128i fourteen = _mm_set1_epi16(14);
        for (const int k : {0, 1, 3, 4}) {
            const __m128i times14 = _mm_mullo_epi16(runs[k], fourteen);
            fails = _mm_or_si128(
                fails, _mm_cmpgt_epi16(abs16(_mm_sub_epi16(times14, twiceTotal)), outerBound));
        }
        const __m128i times70 = _mm_mullo_epi16(runs[2], _mm_set1_epi16(70));
        const __m128i times30 = _mm_mullo_epi16(total, _mm_set1_epi16(30));
        const __m128i bound =
            _mm_add_epi16(_mm_mullo_epi16(total, _mm_set1_epi16(11)), _mm_set1_epi16(35));
        fails = _mm_or_si128(fails, _mm_cmpgt_epi16(abs16(_mm_sub_epi16(times70, times30)), bound));
        // One bit a lane from the mask's two a lane.
        const __m128i packed = _mm_packs_epi16(fails, _mm_setzero_si128());
        return ~_mm_movemask_epi8(packed) & 0xFF;
    };
    for (; j + 7 <= n; j += 8) {
        const int fit = fitsOfEight(j);
        for (int lane = 0; lane < 8; ++lane) {
            hits[count] = j + lane;
            count += (fit >> lane) & 1;
        }
    }
    for (; j + 3 <= n; j += 4) {
        const int fit = fitsOfFour(j);
        for (int lane = 0; lane < 4; ++lane) {
            hits[count] = j + lane;
            count += (fit >> lane) & 1;
        }
    }
#endif
    for (; j <= n; ++j) {
        const int runs[5] = {ends[j - 4] - ends[j - 5], ends[j - 3] - ends[j - 4],
                             ends[j - 2] - ends[j - 3], ends[j - 1] - ends[j - 2],
                             ends[j] - ends[j - 1]};
        hits[count] = j;
        count += fitsFinderRatio(runs);
    }
    return count;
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
    // Patterns whose crossings fit the ratio in every direction but differ in length more
    // than a square's: a finder sheared or seen very obliquely, or texture.
    std::vector<FinderCandidate> sheared;
    int confirmations = 0;
    bool active = true;
};

constexpr int kBandRows = 8;

// A finder sheared so far that its longest crossing is this many times its shortest is still
// kept aside; at most so many such patterns are.
constexpr double kMostSheared = 6;
constexpr std::size_t kMaxSheared = 64;

// Confirmations of one sheared pattern merge as those of a square one do.
void noteSheared(std::vector<FinderCandidate>& sheared, PicturePoint centre, double moduleSize) {
    for (FinderCandidate& c : sheared) {
        const double reach = 2 * std::max(c.moduleSize, moduleSize) + 1;
        if (std::hypot(c.centre.x - centre.x, c.centre.y - centre.y) <= reach &&
            std::max(c.moduleSize, moduleSize) < 1.6 * std::min(c.moduleSize, moduleSize)) {
            const double n = c.count;
            c.centre.x = (c.centre.x * n + centre.x) / (n + 1);
            c.centre.y = (c.centre.y * n + centre.y) / (n + 1);
            c.moduleSize = (c.moduleSize * n + moduleSize) / (n + 1);
            ++c.count;
            return;
        }
    }
    if (sheared.size() < kMaxSheared) {
        sheared.push_back({centre, moduleSize, 1});
    }
}

// sums[x] = the sum of the first x levels, sums[0] = 0.
void runningSums(const std::uint8_t* levels, int w, std::uint32_t* sums) {
    sums[0] = 0;
    std::uint32_t sum = 0;
    int x = 0;
#ifdef __SSE2__
    // Sixteen levels at a time: their own running sums in sixteen bits (at most 16 x 255),
    // then widened and added to the sum before them.
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= w; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + x));
        __m128i low = _mm_unpacklo_epi8(v, zero);
        __m128i high = _mm_unpackhi_epi8(v, zero);
        low = _mm_add_epi16(low, _mm_slli_si128(low, 2));
        low = _mm_add_epi16(low, _mm_slli_si128(low, 4));
        low = _mm_add_epi16(low, _mm_slli_si128(low, 8));
        high = _mm_add_epi16(high, _mm_slli_si128(high, 2));
        high = _mm_add_epi16(high, _mm_slli_si128(high, 4));
        high = _mm_add_epi16(high, _mm_slli_si128(high, 8));
        high = _mm_add_epi16(high, _mm_set1_epi16(static_cast<short>(_mm_extract_epi16(low, 7))));
        const __m128i base = _mm_set1_epi32(static_cast<int>(sum));
        const __m128i parts[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                  _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
        for (int k = 0; k < 4; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x + 1 + 4 * k),
                             _mm_add_epi32(parts[k], base));
        }
        sum += static_cast<std::uint32_t>(_mm_extract_epi16(high, 7));
    }
#endif
    for (; x < w; ++x) {
        sum += levels[x];
        sums[x + 1] = sum;
    }
}

// The sums of the grey levels of the five runs ending before end in a row: those of the
// centre's colour (runs 0, 2, 4) and those of the other (1, 3).
struct RunLevels {
    std::int64_t centre = 0;
    std::int64_t other = 0;
};

// From the row's running sums, sums[x] the sum of its first x levels.
RunLevels runLevels(const std::uint32_t* sums, int end, const int runs[5]) {
    int at[6];
    at[0] = end - (runs[0] + runs[1] + runs[2] + runs[3] + runs[4]);
    for (int k = 0; k < 5; ++k) {
        at[k + 1] = at[k] + runs[k];
    }
    auto sumOf = [&](int k) { return static_cast<std::int64_t>(sums[at[k + 1]] - sums[at[k]]); };
    return {sumOf(0) + sumOf(2) + sumOf(4), sumOf(1) + sumOf(3)};
}

#ifdef __SSE2__
// The same straight from the levels, sixteen at a time, for five runs of at most 64 pixels
// whose sixteens lie within the row: noise's runs are short, and summing a whole row for a
// few of them costs more than the runs.
bool shortRunLevels(const std::uint8_t* levels, int w, int end, const int runs[5], RunLevels& out) {
    constexpr int kMost = 64;
    const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    const int start = end - total;
    const int loaded = (total + 15) / 16 * 16;
    if (total > kMost || start + loaded > w) {
        return false;
    }
    const int a1 = runs[0];
    const int a2 = a1 + runs[1];
    const int a3 = a2 + runs[2];
    const int a4 = a3 + runs[3];
    const __m128i zero = _mm_setzero_si128();
    std::int64_t all = 0;
    std::int64_t other = 0;
    for (int part = 0; part < loaded; part += 16) {
        const __m128i index =
            _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                         _mm_set1_epi8(static_cast<char>(part)));
        // Pixels [from, to) of the window.
        auto within = [&](int from, int to) {
            return _mm_and_si128(_mm_cmpgt_epi8(index, _mm_set1_epi8(static_cast<char>(from - 1))),
                                 _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(to))));
        };
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + start + part));
        auto sumOf = [&](__m128i mask) {
            const __m128i s = _mm_sad_epu8(_mm_and_si128(v, mask), zero);
            return static_cast<std::int64_t>(_mm_cvtsi128_si32(s) + _mm_extract_epi16(s, 4));
        };
        all += sumOf(within(0, total));
        other += sumOf(_mm_or_si128(within(a1, a2), within(a3, a4)));
    }
    out.other = other;
    out.centre = all - other;
    return true;
}
#endif

// Whether the five runs' levels show the finder's contrast: the centre colour's runs against
// the other colour's by at least floor.
bool runsContrast(const RunLevels& levels, const int runs[5], int centreDark, int floor) {
    const int centreCount = runs[0] + runs[2] + runs[4];
    const int otherCount = runs[1] + runs[3];
    // Mean of the other colour less the centre's mean, as dark under light, in whole numbers.
    const std::int64_t difference = levels.other * centreCount - levels.centre * otherCount;
    const std::int64_t scaled = static_cast<std::int64_t>(floor) * centreCount * otherCount;
    return centreDark ? difference >= scaled : -difference >= scaled;
}

// Scans the rows once for the runs of every polarity asked for: the runs are the same, only
// which colour is the centre differs. With boxes (in order of their left sides), only the
// parts of the rows within them.
template <std::size_t N>
void scanFinderRuns(const BinaryPixels& bits, int maxCandidates, std::array<PolarityScan, N>& scans,
                    const GreyImage* grey = nullptr, int contrastFloor = 0,
                    const std::vector<PixelBox>* boxes = nullptr) {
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
            if (down.fits && up.fits && longest <= kMostSheared * shortest + 2) {
                noteSheared(scan.sheared, {rx, cy}, shortest / 7);
            }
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
    // A row's run ends, and the runs that end a window of five in the finder's ratio.
    std::vector<int> ends(static_cast<std::size_t>(w) + 2 + kRunEndsSlack);
    std::vector<int> hits(static_cast<std::size_t>(w) + 1);
    // The running sums of the grey levels of row sumsRow, made when a run there is weighed.
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(w) + 1, 0);
    int sumsRow = -1;
    auto rowSums = [&](int y) -> const std::uint32_t* {
        if (sumsRow != y) {
            runningSums(grey->row(y), w, sums.data());
            sumsRow = y;
        }
        return sums.data();
    };
    auto levelsOf = [&](int y, int end, const int runs[5]) {
        RunLevels levels;
#ifdef __SSE2__
        if (shortRunLevels(grey->row(y), w, end, runs, levels)) {
            return levels;
        }
#endif
        return runLevels(rowSums(y), end, runs);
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
        // Follows up the window of five runs that ends with run k.
        auto followUp = [&](int k) __attribute__((always_inline)) {
            const int end = ends[k];
            const std::uint8_t colour = row[end - 1];
            PolarityScan* scan = byColour[colour & 1];
            if (scan == nullptr) {
                return;
            }
            const int runs[5] = {ends[k - 4] - ends[k - 5], ends[k - 3] - ends[k - 4],
                                 ends[k - 2] - ends[k - 3], ends[k - 1] - ends[k - 2],
                                 end - ends[k - 1]};
            const double cx = end - runs[4] - runs[3] - runs[2] / 2.0;
            const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
            // The centre square reaches a quarter of its run above and below at any turn; in
            // texture and noise most runs fail this before any crossing is walked.
            const int reach = runs[2] / 4;
            const int ix = static_cast<int>(cx);
            const bool tall = y - reach >= 0 && y + reach < h && bits.at(ix, y - reach) == colour &&
                              bits.at(ix, y + reach) == colour;
            if (tall &&
                (!weighContrast ||
                 runsContrast(levelsOf(y, end, runs), runs, colour, contrastFloor)) &&
                confirm(*scan, cx, y, total)) {
                ++scan->confirmations;
            }
        };
        // The runs of [x0, x1) of the row. A part's ends that are not the row's are no colour
        // change: no window of five runs begins or ends there.
        auto scanPart = [&](int x0, int x1) __attribute__((always_inline)) {
            const int runCount = runEnds(row + x0, x1 - x0, ends.data());
            if (x0 > 0) {
                for (int k = 0; k <= runCount; ++k) {
                    ends[k] += x0;
                }
            }
            const int hitCount = ratioFits(ends.data(), runCount, hits.data());
            for (int hit = 0; hit < hitCount; ++hit) {
                const int k = hits[hit];
                if ((k == 5 && x0 > 0) || (k == runCount && x1 < w)) {
                    continue;
                }
                followUp(k);
            }
        };
        if (!boxes) {
            scanPart(0, w);
            continue;
        }
        // The parts of the row the boxes cover, joined where they overlap.
        int partStart = 0;
        int partEnd = 0;
        for (const PixelBox& box : *boxes) {
            if (y < box.y0 || y >= box.y1) {
                continue;
            }
            if (box.x0 > partEnd) {
                if (partEnd > partStart) {
                    scanPart(partStart, partEnd);
                }
                partStart = box.x0;
            }
            partEnd = std::max(partEnd, box.x1);
        }
        if (partEnd > partStart) {
            scanPart(partStart, partEnd);
        }
    }
    for (PolarityScan& scan : scans) {
        std::stable_sort(
            scan.found.begin(), scan.found.end(),
            [](const FinderCandidate& a, const FinderCandidate& b) { return a.count > b.count; });
        std::stable_sort(
            scan.sheared.begin(), scan.sheared.end(),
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

std::array<std::vector<FinderCandidate>, 2> findFinderCandidatesOfBoth(
    const BinaryPixels& bits, int maxCandidates, const GreyImage* grey, int contrastFloor,
    std::array<std::vector<FinderCandidate>, 2>* sheared) {
    std::array<PolarityScan, 2> scans;
    scans[0].dark = 1;
    scans[1].dark = 0;
    scanFinderRuns(bits, maxCandidates, scans, grey, contrastFloor);
    if (sheared) {
        *sheared = {std::move(scans[0].sheared), std::move(scans[1].sheared)};
    }
    return {std::move(scans[0].found), std::move(scans[1].found)};
}

PixelBox boxAround(const FinderCandidate& finder) {
    // A pattern's runs reach 3.5 modules either side of its centre and its centre run 1.5
    // above and below; another threshold may find it a third larger, a pixel or two away.
    const int across = static_cast<int>(std::ceil(5 * finder.moduleSize)) + 3;
    const int down = static_cast<int>(std::ceil(2.5 * finder.moduleSize)) + 3;
    const int x = static_cast<int>(finder.centre.x);
    const int y = static_cast<int>(finder.centre.y);
    return {x - across, y - down, x + across + 1, y + down + 1};
}

std::array<std::vector<FinderCandidate>, 2> findFinderCandidatesWithin(
    const BinaryPixels& bits, const std::vector<PixelBox>& boxes, int maxCandidates,
    const GreyImage* grey, int contrastFloor) {
    std::vector<PixelBox> inside;
    for (PixelBox box : boxes) {
        box.x0 = std::max(box.x0, 0);
        box.y0 = std::max(box.y0, 0);
        box.x1 = std::min(box.x1, bits.width());
        box.y1 = std::min(box.y1, bits.height());
        if (box.x0 < box.x1 && box.y0 < box.y1) {
            inside.push_back(box);
        }
    }
    std::sort(inside.begin(), inside.end(),
              [](const PixelBox& a, const PixelBox& b) { return a.x0 < b.x0; });
    std::array<PolarityScan, 2> scans;
    scans[0].dark = 1;
    scans[1].dark = 0;
    scanFinderRuns(bits, maxCandidates, scans, grey, contrastFloor, &inside);
    return {std::move(scans[0].found), std::move(scans[1].found)};
}

}  // namespace glyphor
