#include "decoder/finder_pattern.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "decoder/decode_error.h"
#include "decoder/decode_messages.h"
#include "decoder/decoder_tables.h"

namespace glyphor {

namespace {

// One run-length ring of the scan: five runs, the newest at `newest`.
struct RunRing {
    int runLengths[5] = {0, 0, 0, 0, 0};
    int newest = 0;
    std::uint8_t colour = 0;

    int total() const {
        return runLengths[0] + runLengths[1] + runLengths[2] + runLengths[3] + runLengths[4];
    }
    // Feeds one pixel; true when a dark run just ended on a 1:1:3:1:1 sequence.
    bool feed(std::uint8_t p, int fractionBits, int& span) {
        if (p == colour) {
            ++runLengths[newest];
            return false;
        }
        bool hit = false;
        if (p == 0 && FinderPattern::matchesFinderRatio(runLengths, newest, fractionBits)) {
            span = total();
            hit = true;
        }
        newest = newest == 4 ? 0 : newest + 1;
        runLengths[newest] = 1;
        colour = p;
        return hit;
    }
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
        throw DecodeError(kVersionRangeMessage);
    }
}

bool FinderPattern::matchesFinderRatio(const int runLengths[5], int newest, int fractionBits) {
    static constexpr int kRatio[5] = {1, 1, 3, 1, 1};
    std::int64_t sum = 0;
    for (int k = 0; k < 5; ++k) {
        sum += runLengths[k];
    }
    // 64 bits: a row of a large picture shifted left by its fraction bits can pass 2^31.
    const std::int64_t module = (sum << fractionBits) / 7;
    const std::int64_t tolerance = module / 2;
    for (int k = 0; k < 5; ++k) {
        const std::int64_t run = static_cast<std::int64_t>(runLengths[(newest + 1 + k) % 5])
                                 << fractionBits;
        const std::int64_t expected = kRatio[k] * module;
        if (run < expected - tolerance || run > expected + tolerance) {
            return false;
        }
    }
    return true;
}

void FinderPattern::collectScanLines() {
    scanLines.clear();
    const BinaryPixels& bits = *binaryPixels;
    int span = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bits.row(y);
        RunRing ring;
        for (int x = 0; x < width; ++x) {
            if (ring.feed(row[x], fractionBits, span)) {
                scanLines.emplace_back(x - span, y, x - 1, y);
            }
        }
    }
    // The column scan keeps one ring per column and walks the rows in memory order; the
    // hits are put back into column order afterwards.
    std::vector<RunRing> rings(static_cast<std::size_t>(width));
    std::vector<Line> columnLines;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bits.row(y);
        for (int x = 0; x < width; ++x) {
            if (rings[x].feed(row[x], fractionBits, span)) {
                columnLines.emplace_back(x, y - span, x, y - 1);
            }
        }
    }
    std::stable_sort(columnLines.begin(), columnLines.end(),
                     [](const Line& a, const Line& b) { return a.x1 < b.x1; });
    scanLines.insert(scanLines.end(), columnLines.begin(), columnLines.end());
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
    // stands for lines[k] and kEnd closes the list.
    const int count = static_cast<int>(lines.size());
    const int kEnd = count + 1;
    std::vector<int> next(count + 2), prev(count + 2);
    for (int k = 0; k <= count; ++k) {
        next[k] = k + 1;
        prev[k + 1] = k;
    }
    const auto line = [&](int node) -> const Line& { return lines[node - 1]; };
    const auto unlink = [&](int node) {
        next[prev[node]] = next[node];
        prev[next[node]] = prev[node];
    };

    std::vector<Line> accepted;
    std::vector<int> group;
    int i = next[0];
    while (i != kEnd && next[i] != kEnd) {
        group.assign(1, i);
        bool take = false;
        for (int j = next[i]; j != kEnd;) {
            const Line& last = line(group.back());
            const Line& candidate = line(j);
            const bool atEnd = next[j] == kEnd;
            const int size = static_cast<int>(group.size());
            if (Line::isAdjacent(last, candidate)) {
                group.push_back(j);
                take = atEnd && candidate.length() < 5 * (size + 1);
                j = next[j];
            } else if (endsGroup(last, candidate) || atEnd) {
                take = last.length() < 6 * size;
                break;
            } else {
                j = next[j];
            }
        }
        if (!take) {
            i = next[i];
            continue;
        }
        accepted.push_back(line(group[group.size() / 2]));
        const int before = prev[i];
        for (int member : group) {
            unlink(member);
        }
        // The entry that moved into position i is passed over.
        i = next[before];
        if (i != kEnd) {
            i = next[i];
        }
    }
    return accepted;
}

void FinderPattern::selectCentralLines() {
    centralLines = groupCentralLines(scanLines);
}

void FinderPattern::intersectCentralLines() {
    centres.clear();
    const int count = centralLineCount();
    for (int i = 0; i < count; ++i) {
        const Line& a = centralLines[i];
        for (int j = i + 1; j < count; ++j) {
            const Line& b = centralLines[j];
            if (!Line::crosses(a, b)) {
                continue;
            }
            // A fourth crossing already decides the outcome.
            if (centres.size() == 3) {
                throw DecodeError(kFinderCountMessage);
            }
            if (a.isRowLine()) {
                centres.push_back({a.midpoint().x, b.midpoint().y});
            } else {
                centres.push_back({b.midpoint().x, a.midpoint().y});
            }
        }
    }
    if (centres.size() != 3) {
        throw DecodeError(kFinderCountMessage);
    }
}

void FinderPattern::measureRotation() {
    // Two crossings on one spot are one pattern seen twice, not two patterns; the geometry
    // below would make an arbitrary rotation (or divide by zero) of them.
    if (centres[0] == centres[1] || centres[1] == centres[2] || centres[2] == centres[0]) {
        throw DecodeError(kCentresCoincideMessage);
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
        throw DecodeError(kCentresCoincideMessage);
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
        for (std::size_t k = 0; k < versionInfoCodes.size(); ++k) {
            if (std::popcount(samples ^ versionInfoCodes[k]) <= 3) {
                return static_cast<int>(k) + 7;
            }
        }
        return 0;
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
    throw DecodeError(kVersionInfoMessage);
}

}  // namespace glyphor
