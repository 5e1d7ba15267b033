#include "decoder/finder_pattern.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "decoder/finder_run_scan.h"
#include "symbology/decode_error.h"
#include "symbology/decode_messages.h"
#include "symbology/decoder_tables.h"
#include "symbology/symbol_information.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glyphor {

namespace {

// Asks for memory that a walk down the rows reads some steps later: one step after another
// lands a row's worth of lines further on, where the processor's own prefetching does not
// look.
inline void prefetch(const void* p) {
#ifdef __SSE2__
    _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#else
    static_cast<void>(p);
#endif
}
constexpr int kStepsAhead = 16;

// One entry of the grouping's working list, for the scan line before it (entry 0 is the
// head): the entry after it, negated once it is taken out, and the lines that continue its
// group. Kept together, one step of a group reads one place in memory.
struct ListNode {
    int next = 0;
    int below = -1;
};

// A picture full of finder-like texture holds millions of scan lines, and a list grown by
// doubling copies them again and again and touches twice their pages. A full list takes
// room for what the lines so far foretell: those found since before in done of total
// rows (columns), for all of them, and an eighth more. Room never touched costs no memory.
void makeRoom(std::vector<Line>& lines, std::size_t before, int done, int total) {
    const std::size_t found = lines.size() - before;
    const std::size_t foretold = found * static_cast<std::size_t>(total) / done;
    lines.reserve(std::max({std::size_t{16}, 2 * lines.size(), before + foretold + foretold / 8}));
}

// Where the scan lines of one row (or column) lie, so that the grouping can jump over lines
// that can neither continue nor end a group. It applies only to lists ordered as the scan
// records them: row lines by row, then column lines by column, each row's (column's) lines
// ending at least two pixels apart. Then, after a row line on row y, the lines still on row
// y and on row y + 1 neither end its group (they are within a row of it) nor continue it,
// except those on row y + 1 that end within a pixel of it; the same for columns.
class ScanLineIndex {
  public:
    ScanLineIndex(const std::vector<Line>& lines, std::vector<ListNode>& nodes)
        : lines_(lines), nodes_(nodes) {
        const int count = static_cast<int>(lines.size());
        int k = 0;
        while (k < count && lines[k].y1 == lines[k].y2 && lines[k].x1 < lines[k].x2) {
            ++k;
        }
        const int rows = k;
        while (k < count && lines[k].x1 == lines[k].x2 && lines[k].y1 < lines[k].y2) {
            ++k;
        }
        usable_ = k == count && rows_.build(lines, 0, rows, true) &&
                  columns_.build(lines, rows, count, false);
        if (usable_) {
            linkBelow(rows_, true);
            linkBelow(columns_, false);
        }
    }

    bool usable() const { return usable_; }

    // The first line after line k that continues its group when everything between can
    // be passed over; -1 when there is none in its own or the next row (column).
    int adjacentAfter(int k) const {
        const int link = nodes_[k + 1].below;
        if (link < 0) {
            return -1;
        }
        const int a = link >> 1;
        if (!removed(a)) {
            return a;
        }
        return (link & 1) != 0 && !removed(a + 1) ? a + 1 : -1;
    }

    // The last line still in the list on line k's own or the next row (column); k or later.
    int regionTail(int k) {
        const Line& last = lines_[k];
        const bool row = last.isRowLine();
        Lines& lines = row ? rows_ : columns_;
        const int own = row ? last.y1 : last.x1;
        if (lines.has(own + 1)) {
            const int t = lines.tail(own + 1, nodes_);
            if (t >= 0) {
                return t;
            }
        }
        return lines.tail(own, nodes_);
    }

  private:
    struct Lines {
        int low = 0;
        std::vector<int> begin, end, last;

        bool build(const std::vector<Line>& lines, int from, int to, bool row) {
            if (from == to) {
                return true;
            }
            const auto key = [&](int k) { return row ? lines[k].y1 : lines[k].x1; };
            const auto stop = [&](int k) { return row ? lines[k].x2 : lines[k].y2; };
            low = key(from);
            const int high = key(to - 1);
            if (high < low || high - low > (1 << 20)) {
                return false;
            }
            begin.assign(high - low + 1, from);
            end.assign(high - low + 1, from);
            for (int k = from; k < to; ++k) {
                if (k > from &&
                    (key(k) < key(k - 1) || (key(k) == key(k - 1) && stop(k) < stop(k - 1) + 2))) {
                    return false;
                }
                if (k == from || key(k) != key(k - 1)) {
                    begin[key(k) - low] = k;
                }
                end[key(k) - low] = k + 1;
            }
            last.resize(end.size());
            for (std::size_t c = 0; c < end.size(); ++c) {
                last[c] = end[c] - 1;
            }
            return true;
        }
        bool has(int c) const { return c >= low && c - low < static_cast<int>(end.size()); }
        // Last line of c not yet removed, -1 when none; removals only move it back.
        int tail(int c, const std::vector<ListNode>& nodes) {
            int& t = last[c - low];
            while (t >= begin[c - low] && nodes[t + 1].next < 0) {
                --t;
            }
            return t >= begin[c - low] ? t : -1;
        }
    };

    // For every line, the lines of the next row (column) that continue its group, found in
    // one pass down the list rather than by a search for each step of a group: that search
    // jumps a row's worth of lines at every step and waits for memory each time. Sorted by
    // their end, lines that end within a pixel of it are at most two and next to each other,
    // so one index holds them: twice the first, plus one when the one after it is the second.
    void linkBelow(const Lines& lines, bool row) {
        const auto stop = [&](int k) { return row ? lines_[k].x2 : lines_[k].y2; };
        for (std::size_t c = 0; c + 1 < lines.end.size(); ++c) {
            const int to = lines.end[c + 1];
            int a = lines.begin[c + 1];
            for (int k = lines.begin[c]; k < lines.end[c]; ++k) {
                const int end = stop(k);
                while (a < to && stop(a) < end - 1) {
                    ++a;
                }
                int first = -1;
                bool second = false;
                for (int b = a; b < to && stop(b) <= end + 1; ++b) {
                    if (Line::isAdjacent(lines_[k], lines_[b])) {
                        if (first < 0) {
                            first = b;
                        } else {
                            second = true;
                        }
                    }
                }
                if (first >= 0) {
                    nodes_[k + 1].below = 2 * first + (second ? 1 : 0);
                }
            }
        }
    }

    bool removed(int k) const { return nodes_[k + 1].next < 0; }

    const std::vector<Line>& lines_;
    std::vector<ListNode>& nodes_;
    Lines rows_;
    Lines columns_;
    bool usable_ = false;
};

}  // namespace

void FinderPattern::search(int fractionBitsIn, const BinaryPixels& pixels, int widthIn,
                           int heightIn) {
    fractionBits = fractionBitsIn;
    binaryPixels = &pixels;
    width = widthIn;
    height = heightIn;
    collectScanLines();
    selectCentralLines();
    intersectCentralLines();
    measureRotation();
    orderCentres();
    measureOuterWidths();
    for (int i = 0; i < 3; ++i) {
        moduleWidths[i] =
            static_cast<int>((static_cast<std::int64_t>(outerWidths[i]) << fractionBits) / 7);
    }
    version = estimateVersion();
    if (version > 6) {
        version = readVersionInformation();
    } else if (version < 1) {
        throw DecodeError(ReadStage::Locate, kVersionRangeMessage);
    }
}

bool FinderPattern::matchesFinderRatio(const int runLengths[5], int newest, int fractionBits) {
    int runs[5];
    for (int k = 0; k < 5; ++k) {
        runs[k] = runLengths[(newest + 1 + k) % 5];
    }
    return finderRatioOf(runs, fractionBits);
}

void FinderPattern::collectScanLines() {
    scanLines.clear();
    // Rows, then columns, each column's lines from the top: the order the grouping needs.
    const BinaryPixels& pixels = *binaryPixels;
    std::vector<std::uint64_t> row((static_cast<std::size_t>(pixels.width()) + 63) / 64);
    FinderRunScratch scratch;
    for (int y = 0; y < pixels.height(); ++y) {
        PackedLines::packRow(pixels, y, row.data());
        scanFinderRuns(row.data(), pixels.width(), fractionBits, scratch, [&](int first, int last) {
            if (scanLines.size() == scanLines.capacity()) {
                makeRoom(scanLines, 0, y + 1, pixels.height());
            }
            scanLines.emplace_back(first, y, last, y);
        });
    }
    const std::size_t rowLines = scanLines.size();
    for (int firstColumn = 0; firstColumn < pixels.width();
         firstColumn += PackedLines::kStripColumns) {
        const PackedLines columns = PackedLines::columnStrip(pixels, firstColumn);
        for (int c = 0; c < columns.lineCount(); ++c) {
            const int x = firstColumn + c;
            scanFinderRuns(columns.line(c), columns.lineLength(), fractionBits, scratch,
                           [&](int first, int last) {
                               if (scanLines.size() == scanLines.capacity()) {
                                   makeRoom(scanLines, rowLines, x + 1, pixels.width());
                               }
                               scanLines.emplace_back(x, first, x, last);
                           });
        }
    }
}

bool FinderPattern::endsGroup(const Line& last, const Line& next) {
    if (Line::crosses(last, next)) {
        return true;
    }
    if (last.isRowLine()) {
        return std::abs(last.y1 - next.y1) > 1;
    }
    return std::abs(last.x1 - next.x1) > 1;
}

std::vector<Line> FinderPattern::groupCentralLines(const std::vector<Line>& lines) {
    // The working list is a linked list over the scan lines, so that taking a group out
    // costs its size rather than a search through the list. Node 0 is the head, node k + 1
    // stands for lines[k] and kEnd closes the list. Taking a node out only marks it: asked
    // for the node after a live one, the list passes over marked ones and lets the live one
    // point past them. Looking ahead from a group's last line, the index jumps over the
    // lines that the plain walk would pass over one by one, which in a picture full of
    // finder-like texture is most of a row each time.
    const int count = static_cast<int>(lines.size());
    const int kEnd = count + 1;
    std::vector<ListNode> nodes(count + 2);
    for (int k = 0; k <= count; ++k) {
        nodes[k].next = k + 1;
    }
    ScanLineIndex index(lines, nodes);
    const bool jump = index.usable();
    const auto line = [&](int node) -> const Line& { return lines[node - 1]; };
    const auto next = [&](int node) {
        int n = nodes[node].next;
        if (nodes[n].next < 0) [[unlikely]] {
            do {
                n = -nodes[n].next;
            } while (nodes[n].next < 0);
            nodes[node].next = n;
        }
        return n;
    };
    const auto unlink = [&](int node) { nodes[node].next = -nodes[node].next; };

    std::vector<Line> accepted;
    std::vector<int> group;
    int before = 0;
    int i = next(0);
    while (i != kEnd && next(i) != kEnd) {
        group.assign(1, i);
        bool take = false;
        for (int j = next(i); j != kEnd;) {
            const Line& last = line(group.back());
            const int size = static_cast<int>(group.size());
            if (jump && j == next(group.back())) {
                const int adjacent = index.adjacentAfter(group.back() - 1);
                if (adjacent >= 0) {
                    // It continues the group, as the test below would find. The steps of a
                    // group are mostly alike.
                    j = adjacent + 1;
                    const std::int64_t ahead = j + std::int64_t{kStepsAhead} * (j - group.back());
                    if (ahead <= kEnd) {
                        prefetch(&nodes[static_cast<std::size_t>(ahead)]);
                    }
                    group.push_back(j);
                    take = next(j) == kEnd && line(j).length() < 5 * (size + 1);
                    j = next(j);
                    continue;
                }
                const int tail = index.regionTail(group.back() - 1) + 1;
                if (next(tail) == kEnd) {
                    // Only lines to pass over follow, the last of them ends the list.
                    take = last.length() < 6 * size;
                    break;
                }
                j = next(tail);
            }
            const Line& candidate = line(j);
            const bool atEnd = next(j) == kEnd;
            if (Line::isAdjacent(last, candidate)) {
                group.push_back(j);
                take = atEnd && candidate.length() < 5 * (size + 1);
                j = next(j);
            } else if (endsGroup(last, candidate) || atEnd) {
                take = last.length() < 6 * size;
                break;
            } else {
                j = next(j);
            }
        }
        if (!take) {
            before = i;
            i = next(i);
            continue;
        }
        accepted.push_back(line(group[group.size() / 2]));
        for (std::size_t m = 0; m < group.size(); ++m) {
            if (m + kStepsAhead < group.size()) {
                prefetch(&nodes[group[m + kStepsAhead]]);
            }
            unlink(group[m]);
        }
        // The entry that moved into position i is passed over.
        i = next(before);
        if (i != kEnd) {
            before = i;
            i = next(i);
        }
    }
    return accepted;
}

void FinderPattern::selectCentralLines() {
    centralLines = groupCentralLines(scanLines);
}

void FinderPattern::intersectCentralLines() {
    // Only a row line and a column line can cross. Each row line looks up the column lines
    // standing strictly inside its span (sorted by column, then by start row) instead of
    // trying every pair; the crossings found are then put in the order of the pairs (i, j),
    // i < j, in which the candidates are formed. A fourth crossing decides the outcome.
    std::vector<int> columns;
    for (int k = 0; k < centralLineCount(); ++k) {
        if (centralLines[k].isColumnLine() && !centralLines[k].isRowLine()) {
            columns.push_back(k);
        }
    }
    std::sort(columns.begin(), columns.end(), [&](int a, int b) {
        const Line& la = centralLines[a];
        const Line& lb = centralLines[b];
        return la.x1 != lb.x1 ? la.x1 < lb.x1 : la.y1 < lb.y1;
    });
    std::vector<std::pair<int, int>> pairs;
    for (int r = 0; r < centralLineCount(); ++r) {
        const Line& row = centralLines[r];
        if (!row.isRowLine()) {
            continue;
        }
        auto c = std::upper_bound(columns.begin(), columns.end(), row.x1,
                                  [&](int x, int k) { return x < centralLines[k].x1; });
        for (; c != columns.end() && centralLines[*c].x1 < row.x2; ++c) {
            if (!Line::crosses(row, centralLines[*c])) {
                continue;
            }
            if (pairs.size() == 3) {
                throw DecodeError(ReadStage::Locate, kFinderCountMessage);
            }
            pairs.emplace_back(std::min(r, *c), std::max(r, *c));
        }
    }
    if (pairs.size() != 3) {
        throw DecodeError(ReadStage::Locate, kFinderCountMessage);
    }
    std::sort(pairs.begin(), pairs.end());
    centres.clear();
    for (const auto& [i, j] : pairs) {
        const Line& a = centralLines[i];
        const Line& b = centralLines[j];
        if (a.isRowLine()) {
            centres.push_back({a.midpoint().x, b.midpoint().y});
        } else {
            centres.push_back({b.midpoint().x, a.midpoint().y});
        }
    }
}

void FinderPattern::measureRotation() {
    // Two crossings on one spot are one pattern seen twice, not two patterns; the geometry
    // below would make an arbitrary rotation (or divide by zero) of them.
    if (centres[0] == centres[1] || centres[1] == centres[2] || centres[2] == centres[0]) {
        throw DecodeError(ReadStage::Locate, kCentresCoincideMessage);
    }
    const Line longest = Line::longestOf(Line(centres[0], centres[1]), Line(centres[1], centres[2]),
                                         Line(centres[2], centres[0]));
    const Point p1 = longest.startPoint();
    const Point p2 = longest.endPoint();
    Point apex;
    for (const Point& c : centres) {
        if (c != p1 && c != p2) {
            apex = c;
            break;
        }
    }
    Point far;
    if (apex.y <= p1.y && apex.y <= p2.y) {
        far = p1.x < p2.x ? p2 : p1;
    } else if (apex.x >= p1.x && apex.x >= p2.x) {
        far = p1.y < p2.y ? p2 : p1;
    } else if (apex.y >= p1.y && apex.y >= p2.y) {
        far = p1.x >= p2.x ? p2 : p1;
    } else {
        far = p1.y < p2.y ? p1 : p2;
    }
    const int dx = far.x - apex.x;
    const int dy = far.y - apex.y;
    const int length = pixelLength(dx, dy);
    if (length == 0) {
        throw DecodeError(ReadStage::Locate, kCentresCoincideMessage);
    }
    sine = static_cast<int>((static_cast<std::int64_t>(dy) << fractionBits) / length);
    cosine = static_cast<int>((static_cast<std::int64_t>(dx) << fractionBits) / length);
}

Point FinderPattern::extremeCentre(int primary, int secondary) const {
    const int codes = primary | secondary;
    Point best{(codes & MaxX) ? 0 : 25000, (codes & MaxY) ? 0 : 25000};
    for (const Point& c : centres) {
        bool further = false;
        bool tie = false;
        switch (primary) {
            case MaxX:
                further = c.x > best.x;
                tie = c.x == best.x;
                break;
            case MinX:
                further = c.x < best.x;
                tie = c.x == best.x;
                break;
            case MaxY:
                further = c.y > best.y;
                tie = c.y == best.y;
                break;
            default:
                further = c.y < best.y;
                tie = c.y == best.y;
                break;
        }
        if (!further && tie) {
            if (primary == MaxX || primary == MinX) {
                further = secondary == MaxY ? c.y > best.y : c.y < best.y;
            } else {
                further = secondary == MaxX ? c.x > best.x : c.x < best.x;
            }
        }
        if (further) {
            best = c;
        }
    }
    return best;
}

void FinderPattern::orderCentres() {
    Point topRight;
    Point bottomLeft;
    if (sine >= 0 && cosine > 0) {
        topRight = extremeCentre(MaxX, MaxY);
        bottomLeft = extremeCentre(MinX, MaxY);
    } else if (sine > 0 && cosine <= 0) {
        topRight = extremeCentre(MaxY, MinX);
        bottomLeft = extremeCentre(MinY, MinX);
    } else if (sine <= 0 && cosine < 0) {
        topRight = extremeCentre(MinX, MinY);
        bottomLeft = extremeCentre(MaxX, MinY);
    } else if (sine < 0 && cosine >= 0) {
        topRight = extremeCentre(MinY, MaxX);
        bottomLeft = extremeCentre(MaxY, MaxX);
    }
    Point topLeft;
    for (const Point& c : centres) {
        if (c != topRight && c != bottomLeft) {
            topLeft = c;
        }
    }
    centres = {topLeft, topRight, bottomLeft};
}

void FinderPattern::measureOuterWidths() {
    const BinaryPixels& bits = *binaryPixels;
    for (int i = 0; i < 3; ++i) {
        const int x = centres[i].x;
        const int y = centres[i].y;
        int lx = x;
        for (int edges = 0; lx >= 0; --lx) {
            if (bits.atOrLight(lx, y) == 1 && bits.atOrLight(lx - 1, y) == 0 && ++edges == 2) {
                break;
            }
        }
        int rx = x;
        for (int edges = 0; rx < width; ++rx) {
            if (bits.atOrLight(rx, y) == 1 && bits.atOrLight(rx + 1, y) == 0 && ++edges == 2) {
                break;
            }
        }
        outerWidths[i] = rx - lx + 1;
    }
}

int FinderPattern::estimateVersion() const {
    const int d = pixelLength(centres[1].x - centres[0].x, centres[1].y - centres[0].y);
    const std::int64_t pitch =
        (static_cast<std::int64_t>(outerWidths[0] + outerWidths[1]) << fractionBits) / 14;
    if (pitch <= 0) {
        return 0;
    }
    const int m = static_cast<int>((static_cast<std::int64_t>(d) << fractionBits) / pitch);
    const int quotient = (m - 10) / 4;
    const int remainder = (m - 10) - 4 * quotient;
    return remainder >= 2 ? quotient + 1 : quotient;
}

int FinderPattern::readVersionInformation() const {
    Axis axis;
    axis.fractionBits = fractionBits;
    axis.sine = sine;
    axis.cosine = cosine;
    const BinaryPixels& bits = *binaryPixels;
    // One block: samples k = 3i + j at the given module steps from the anchor. A sample
    // point outside the picture makes the block unreadable.
    const auto readBlock = [&](bool besideTopRight) -> int {
        std::uint32_t samples = 0;
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 3; ++j) {
                const Point p =
                    besideTopRight ? axis.locate(j - 7, i - 3) : axis.locate(i - 3, j - 7);
                if (!bits.contains(p.x, p.y)) {
                    return 0;
                }
                samples |= static_cast<std::uint32_t>(bits.at(p.x, p.y)) << (3 * i + j);
            }
        }
        return nearestVersion(samples).version;
    };
    axis.pitch = moduleWidths[1];
    axis.anchor = centres[1];
    if (const int v = readBlock(true)) {
        return v;
    }
    axis.pitch = moduleWidths[2];
    axis.anchor = centres[2];
    if (const int v = readBlock(false)) {
        return v;
    }
    throw DecodeError(ReadStage::Version, kVersionInfoMessage);
}

}  // namespace glyphor
