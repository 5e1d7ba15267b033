/*
 * Builds the grid of points from which a symbol's sampling can be laid out, first in module
 * coordinates and then in pixels. buildLogicalCentres has to run before findCentres, which takes
 * the grid size and the module distances from it. The three corners next to the finders are
 * computed from the finder centres; each remaining point is predicted from neighbours already
 * located and, above version 1, moved onto the pattern seen in the picture. The finder pattern,
 * pixels, picture size and fractionBits must be set beforehand.
 */
#include "decoder/alignment_pattern.h"

#include "symbology/decode_error.h"
#include "symbology/decode_messages.h"
#include "symbology/decoder_tables.h"

namespace glyphor {

void AlignmentPattern::buildLogicalCentres() {
    const int version = finderPattern->version;
    if (version < 1 || version > 40) {
        throw DecodeError(ReadStage::Locate, kVersionRangeMessage);
    }
    const VersionRecord& record = decoderVersionTable[version];
    // The listed positions leave out 6, the first on both axes. With 22 and 38 listed, pos is 6,
    // 22, 38 and the grid is 3 x 3.
    std::vector<int> pos{6};
    for (int k = 0; k < record.alignmentCount; ++k) {
        pos.push_back(record.alignmentPositions[k]);
    }
    logicalCount = static_cast<int>(pos.size());
    logicalCentres.assign(static_cast<std::size_t>(logicalCount) * logicalCount, Point{});
    for (int c = 0; c < logicalCount; ++c) {
        for (int r = 0; r < logicalCount; ++r) {
            logicalCentre(c, r) = {pos[c], pos[r]};
        }
    }
}

void AlignmentPattern::findCentres() {
    const int n = logicalCount;
    // centre() computes its index from centreCount, so this must be set before the first access.
    centreCount = n;
    centres.assign(static_cast<std::size_t>(n) * n, Point{});
    Axis axis;
    axis.fractionBits = fractionBits;
    axis.sine = finderPattern->sine;
    axis.cosine = finderPattern->cosine;
    axis.pitch = finderPattern->moduleWidths[0];
    // A finder's centre is module (3, 3), so three modules right and down lead to (6, 6). The
    // other two corners step inwards from their finders in the same way.
    centre(0, 0) = axis.locateFrom(finderPattern->centres[0], 3, 3);
    centre(n - 1, 0) = axis.locateFrom(finderPattern->centres[1], -3, 3);
    centre(0, n - 1) = axis.locateFrom(finderPattern->centres[2], 3, -3);
    // Row by row from the left, so that the left and upper neighbours are final before a point is
    // predicted from them.
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const bool finderCorner =
                (c == 0 && r == 0) || (c == n - 1 && r == 0) || (c == 0 && r == n - 1);
            if (finderCorner) {
                continue;
            }
            Point predicted;
            if (r == 0) {
                predicted = axis.locateFrom(centre(c - 1, 0),
                                            logicalCentre(c, 0).x - logicalCentre(c - 1, 0).x, 0);
            } else if (c == 0) {
                predicted = axis.locateFrom(centre(0, r - 1), 0,
                                            logicalCentre(0, r).y - logicalCentre(0, r - 1).y);
            } else {
                const Point a = axis.locateFrom(
                    centre(c - 1, r), logicalCentre(c, r).x - logicalCentre(c - 1, r).x, 0);
                const Point b = axis.locateFrom(centre(c, r - 1), 0,
                                                logicalCentre(c, r).y - logicalCentre(c, r - 1).y);
                // The predictions from the left and from above are averaged, so an error in either
                // neighbour counts only half.
                predicted = {(a.x + b.x) / 2, (a.y + b.y) / 2 + 1};
            }
            // Version 1 has no alignment pattern to search for, so its fourth corner stays as
            // predicted.
            centre(c, r) = finderPattern->version > 1 ? refineCentre(predicted) : predicted;
        }
    }
}

Point AlignmentPattern::refineCentre(Point predicted) const {
    const BinaryPixels& bits = *binaryPixels;
    int x = predicted.x;
    int y = predicted.y;
    if (!bits.contains(x, y)) {
        throw DecodeError(ReadStage::Locate, kAlignmentOutMessage);
    }
    if (bits.at(x, y) == 0) {
        // Growing squares reaching d to the right and down, d - 1 to the left and up. Until
        // the first dark pixel the centre stays put and each square holds the last one, so
        // only its new border needs looking at; the square that finds a dark pixel is then
        // walked in full from the moving point, as it decides the end point.
        for (int d = 1;; ++d) {
            // There is no upper limit on d: the search ends at a dark pixel or throws once a
            // square leaves the picture.
            int foundDy = 0;
            int foundDx = 0;
            bool found = false;
            for (int dy = d; dy > -d && !found; --dy) {
                const bool fullRow = dy == d || dy == -d + 1;
                // Rows between the top and bottom ones visit only dx = d and dx = -d + 1, the two
                // border columns. With d = 1 both rows are full and all four pixels are read.
                for (int dx = d; dx > -d; dx = (fullRow || dx != d) ? dx - 1 : -d + 1) {
                    if (!bits.contains(x + dx, y + dy)) {
                        throw DecodeError(ReadStage::Locate, kAlignmentOutMessage);
                    }
                    if (bits.at(x + dx, y + dy) == 1) {
                        foundDy = dy;
                        foundDx = dx;
                        found = true;
                        break;
                    }
                }
            }
            if (!found) {
                continue;
            }
            for (int dy = foundDy; dy > -d; --dy) {
                // The first row resumes at the pixel found. Offsets are added to x and y as
                // already moved, so each further hit shifts the pixels tested after it.
                for (int dx = dy == foundDy ? foundDx : d; dx > -d; --dx) {
                    if (!bits.contains(x + dx, y + dy)) {
                        throw DecodeError(ReadStage::Locate, kAlignmentOutMessage);
                    }
                    if (bits.at(x + dx, y + dy) == 1) {
                        x += dx;
                        y += dy;
                    }
                }
            }
            break;
        }
    }
    // From the dark centre, each walk stops at the outermost light pixel before the dark ring, or
    // at the picture's edge when there is no such change.
    int lx = x;
    while (lx >= 1 && !(bits.at(lx, y) == 0 && bits.at(lx - 1, y) == 1)) {
        --lx;
    }
    int rx = x;
    while (rx < width - 1 && !(bits.at(rx, y) == 0 && bits.at(rx + 1, y) == 1)) {
        ++rx;
    }
    int ty = y;
    while (ty >= 1 && !(bits.at(x, ty) == 0 && bits.at(x, ty - 1) == 1)) {
        --ty;
    }
    int by = y;
    while (by < height - 1 && !(bits.at(x, by) == 0 && bits.at(x, by + 1) == 1)) {
        ++by;
    }
    // The middle of the light ring's outer edges, rounded up: lx = 16 and rx = 27 give 22.
    return {(lx + rx + 1) / 2, (ty + by + 1) / 2};
}

}  // namespace glyphor
