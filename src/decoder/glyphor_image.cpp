/*
 * Turns a grey picture into a square matrix of dark and light modules. Binarisation writes
 * binaryPixels and fractionBits, which the finder and alignment searches read; their centres
 * become a grid of lines, and the pixel where a column line meets a row line gives one module.
 * Each step reads members the step before it filled, so the order is fixed. decodeInverted()
 * reuses the binary pixels of an earlier decode() and repeats only the steps after binarisation.
 * Failures leave as DecodeError.
 */
#include "decoder/glyphor_image.h"

#include <algorithm>
#include <cmath>

#include "image/picture_reader.h"
#include "symbology/decode_error.h"
#include "symbology/decode_messages.h"

namespace glyphor {

namespace {

// Beyond this the direction search's start values no longer bound the centres.
constexpr int kMaxSearchSide = 25000;

// The pixel loops below work in blocks of a fixed size, which compilers turn into vector
// code even where they vectorise only loops of a known trip count.
constexpr int kBlock = 16;

// Lowers low and raises high, column by column, to the levels of one row.
void widenColumns(const std::uint8_t* __restrict row, std::uint8_t* __restrict low,
                  std::uint8_t* __restrict high, int count) {
    int x = 0;
    for (; x + kBlock <= count; x += kBlock) {
        std::uint8_t l[kBlock], h[kBlock];
        for (int k = 0; k < kBlock; ++k) {
            l[k] = row[x + k] < low[x + k] ? row[x + k] : low[x + k];
            h[k] = row[x + k] > high[x + k] ? row[x + k] : high[x + k];
        }
        std::copy_n(l, kBlock, low + x);
        std::copy_n(h, kBlock, high + x);
    }
    // Takes the last count mod 16 columns: with count 40 the blocks cover 0 to 31 and this loop 32
    // to 39.
    for (; x < count; ++x) {
        low[x] = std::min(low[x], row[x]);
        high[x] = std::max(high[x], row[x]);
    }
}

// 1 (dark) where the level is below the threshold.
void classifyRow(const std::uint8_t* __restrict levels, std::uint8_t* __restrict out, int count,
                 int threshold) {
    const std::uint8_t t = static_cast<std::uint8_t>(threshold);
    int x = 0;
    for (; x + kBlock <= count; x += kBlock) {
        for (int k = 0; k < kBlock; ++k) {
            out[x + k] = levels[x + k] < t ? 1 : 0;
        }
    }
    // The last block again, over the end: its pixels take the same threshold.
    if (x < count && count >= kBlock) {
        // With count 20 the first block covers 0 to 15 and this one 4 to 19. Writing 4 to 15 twice
        // is harmless because levels is not changed.
        x = count - kBlock;
        for (int k = 0; k < kBlock; ++k) {
            out[x + k] = levels[x + k] < t ? 1 : 0;
        }
        return;
    }
    for (; x < count; ++x) {
        out[x] = levels[x] < t ? 1 : 0;
    }
}

}  // namespace

GlyphorImage::GlyphorImage(const std::string& fileName) : GlyphorImage(readPictureFile(fileName)) {}

GlyphorImage::GlyphorImage(const Raster& picture)
    : width(picture.width()), height(picture.height()), owned_(picture) {}

GlyphorImage::GlyphorImage(const GreyImage& grey)
    : width(grey.width()), height(grey.height()), borrowed_(&grey) {}

void GlyphorImage::decode() {
    if (width <= 0 || height <= 0) {
        throw DecodeError(ReadStage::Picture, kEmptyPictureMessage);
    }
    if (width >= kMaxSearchSide || height >= kMaxSearchSide) {
        throw DecodeError(ReadStage::Picture, kPictureTooLargeMessage);
    }
    makeBinary();
    locateAndSample();
}

// Needs the pixels makeBinary() wrote, so decode() must have passed its size checks, though it may
// have failed later. The flip works in place on values 0 and 1, so a second call would restore the
// first polarity.
void GlyphorImage::decodeInverted() {
    for (int y = 0; y < height; ++y) {
        std::uint8_t* __restrict row = binaryPixels.row(y);
        for (int x = 0; x < width; ++x) {
            row[x] ^= 1;
        }
    }
    locateAndSample();
}

void GlyphorImage::locateAndSample() {
    // Both pattern objects are made anew, so a second attempt keeps nothing from the first. The
    // alignment pattern only borrows binaryPixels and the finder pattern, which must stay in place
    // while it is used.
    finderPattern = std::make_unique<FinderPattern>();
    finderPattern->search(fractionBits, binaryPixels, width, height);
    alignmentPattern = std::make_unique<AlignmentPattern>();
    alignmentPattern->fractionBits = fractionBits;
    alignmentPattern->binaryPixels = &binaryPixels;
    alignmentPattern->width = width;
    alignmentPattern->height = height;
    alignmentPattern->finderPattern = finderPattern.get();
    alignmentPattern->buildLogicalCentres();
    alignmentPattern->findCentres();
    buildSamplingGrid(*finderPattern, *alignmentPattern);
    sampleModules();
}

void GlyphorImage::makeBinary() {
    const int n = std::max(width, height) / 256;
    // Larger pictures get fewer fraction bits, which offsets the longer pixel lengths that are
    // shifted by them. A longer side of 1024 gives n = 4 and 21 bits; 24999 gives n = 97 and 13
    // bits.
    fractionBits = static_cast<int>(23.0 - std::sqrt(static_cast<double>(n)));

    // Pass one: the minimum and maximum of each of the 4 x 4 areas.
    const int areaWidth = width / 4;
    const int areaHeight = height / 4;
    const GreyImage& levelsOf = grey();
    int minimum[4][4];
    int maximum[4][4];
    // Each row of areas down its columns first, then across each area's columns: the loops
    // run along whole rows, which vectorise.
    const int covered = 4 * areaWidth;
    std::vector<std::uint8_t> columnLow(static_cast<std::size_t>(covered));
    std::vector<std::uint8_t> columnHigh(static_cast<std::size_t>(covered));
    for (int ay = 0; ay < 4; ++ay) {
        for (int ax = 0; ax < 4; ++ax) {
            minimum[ax][ay] = 255;
            maximum[ax][ay] = 0;
        }
        if (areaHeight == 0 || areaWidth == 0) {
            continue;
        }
        const int y0 = ay * areaHeight;
        // The area's first row seeds both arrays, so the loop below starts one row later and only
        // has to widen the range.
        std::copy_n(levelsOf.row(y0), covered, columnLow.data());
        std::copy_n(levelsOf.row(y0), covered, columnHigh.data());
        for (int y = y0 + 1; y < y0 + areaHeight; ++y) {
            widenColumns(levelsOf.row(y), columnLow.data(), columnHigh.data(), covered);
        }
        for (int ax = 0; ax < 4; ++ax) {
            const auto begin = static_cast<std::ptrdiff_t>(ax) * areaWidth;
            minimum[ax][ay] =
                *std::min_element(columnLow.begin() + begin, columnLow.begin() + begin + areaWidth);
            maximum[ax][ay] = *std::max_element(columnHigh.begin() + begin,
                                                columnHigh.begin() + begin + areaWidth);
        }
    }

    // Pass two: classify. The last width mod 4 columns and height mod 4 rows lie in no area;
    // they take the threshold of the nearest one, and a picture too small for areas is light.
    binaryPixels = BinaryPixels(width, height);
    if (areaWidth == 0 || areaHeight == 0) {
        return;
    }
    int areaThresholds[4][4];
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            // The midpoint of the area's range: levels from 40 to 200 give 120, so 119 becomes
            // dark and 120 light. In an area of one single level the threshold equals that level,
            // and all of it becomes light.
            areaThresholds[a][b] = (minimum[a][b] + maximum[a][b]) / 2;
        }
    }
    for (int y = 0; y < height; ++y) {
        // With height 10 an area is 2 rows high, so rows 8 and 9 would give index 4 without the
        // clamp.
        const int ay = std::min(y / areaHeight, 3);
        const std::uint8_t* in = levelsOf.row(y);
        std::uint8_t* out = binaryPixels.row(y);
        for (int ax = 0; ax < 4; ++ax) {
            const int begin = ax * areaWidth;
            const int end = ax == 3 ? width : begin + areaWidth;
            classifyRow(in + begin, out + begin, end - begin, areaThresholds[ax][ay]);
        }
    }
}

int GlyphorImage::edgePitch(Point a, Point b, int steps) const {
    const int length = pixelLength(b.x - a.x, b.y - a.y);
    return static_cast<int>((static_cast<std::int64_t>(length) << fractionBits) / steps);
}

void GlyphorImage::buildSamplingGrid(const FinderPattern& finder,
                                     const AlignmentPattern& alignment) {
    // The number of pattern centres along one side: 2 for version 1, hence a single area, and 3
    // for version 7, hence 2 x 2 areas. Everything below indexes the centres by n, so differing
    // counts are refused first.
    const int n = finder.version / 7 + 2;
    if (alignment.centreCount != n || alignment.logicalCount != n) {
        throw DecodeError(ReadStage::Locate, kVersionRangeMessage);
    }
    const int side = versionSide(finder.version);
    samplingGrid.init(n - 1);

    std::vector<int> bounds(n);
    for (int k = 0; k < n; ++k) {
        bounds[k] = alignment.logicalCentre(k, 0).x;
    }
    // The outer areas reach to the symbol's edge, not just to the outermost pattern centres.
    bounds[0] = 0;
    bounds[n - 1] = side - 1;

    // The grid starts from the finder centres themselves rather than their inner corners.
    std::vector<Point> centres = alignment.centres;
    // Centres are stored column by column, so these are the top-left, top-right and bottom-left
    // corners. The bottom-right corner has no finder and keeps its alignment centre.
    centres[0] = finder.centres[0];
    centres[(n - 1) * n] = finder.centres[1];
    centres[n - 1] = finder.centres[2];

    Axis axis;
    axis.fractionBits = fractionBits;
    axis.sine = finder.sine;
    axis.cosine = finder.cosine;
    axis.pitch = finder.moduleWidths[0];
    std::vector<Point> nodes(static_cast<std::size_t>(n) * n);
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) {
            // Moves each outer centre out to the symbol's edge modules, matching the bounds 0 and
            // side - 1. Alignment centres lie 6 modules from the edge, finder centres only 3, so
            // the three finder corners take half the step. Inner nodes stay on their centres.
            int mx = c == 0 ? -6 : (c == n - 1 ? 6 : 0);
            int my = r == 0 ? -6 : (r == n - 1 ? 6 : 0);
            if ((c == 0 && r == 0) || (c == n - 1 && r == 0) || (c == 0 && r == n - 1)) {
                mx /= 2;
                my /= 2;
            }
            nodes[c * n + r] = axis.locateFrom(centres[c * n + r], mx, my);
        }
    }

    for (int ay = 0; ay < n - 1; ++ay) {
        for (int ax = 0; ax < n - 1; ++ax) {
            const Point p00 = nodes[ax * n + ay];
            const Point p10 = nodes[(ax + 1) * n + ay];
            const Point p01 = nodes[ax * n + ay + 1];
            const Point p11 = nodes[(ax + 1) * n + ay + 1];
            // Both boundary lines count: bounds 0 and 20 give 21 columns but 20 steps between
            // them, hence the columns - 1 below.
            const int columns = bounds[ax + 1] - bounds[ax] + 1;
            const int rows = bounds[ay + 1] - bounds[ay] + 1;
            // Each edge has its own pitch, so the lines can spread or close up where opposite
            // edges differ in length. The direction stays the finder's for all of them.
            const int top = edgePitch(p00, p10, columns - 1);
            const int left = edgePitch(p00, p01, rows - 1);
            const int bottom = edgePitch(p01, p11, columns - 1);
            const int right = edgePitch(p10, p11, rows - 1);
            GridArea& area = samplingGrid.area(ax, ay);
            area.allocate(columns, rows);
            for (int i = 0; i < columns; ++i) {
                // The pitch must be set before each locateFrom(), which reads it from the shared
                // axis. Column line i joins step i of the top edge to step i of the bottom edge.
                axis.pitch = top;
                const Point start = axis.locateFrom(p00, i, 0);
                axis.pitch = bottom;
                area.columnLines[i] = Line(start, axis.locateFrom(p01, i, 0));
            }
            for (int j = 0; j < rows; ++j) {
                axis.pitch = left;
                const Point start = axis.locateFrom(p00, 0, j);
                axis.pitch = right;
                area.rowLines[j] = Line(start, axis.locateFrom(p10, 0, j));
            }
        }
    }
}

void GlyphorImage::sampleModules() {
    const int count = samplingGrid.areaCount;
    std::vector<int> columnOffsets(count + 1, 0);
    std::vector<int> rowOffsets(count + 1, 0);
    for (int k = 0; k < count; ++k) {
        // Neighbouring areas share a boundary line, so each adds one less than its count. Two
        // areas of 23 columns give offsets 0, 22 and 44, and a side of 45. Column counts depend
        // only on ax and row counts only on ay, so one row and one column of areas suffice.
        columnOffsets[k + 1] = columnOffsets[k] + samplingGrid.area(k, 0).columnCount - 1;
        rowOffsets[k + 1] = rowOffsets[k] + samplingGrid.area(0, k).rowCount - 1;
    }
    const int n = columnOffsets[count] + 1;
    moduleGridSide = n;
    moduleGrid.assign(static_cast<std::size_t>(n) * n, 0);

    for (int ay = 0; ay < count; ++ay) {
        for (int ax = 0; ax < count; ++ax) {
            const GridArea& area = samplingGrid.area(ax, ay);
            for (int j = 0; j < area.rowCount; ++j) {
                const Line row = area.rowLines[j];
                const std::int64_t x3 = row.x1, y3 = row.y1, x4 = row.x2, y4 = row.y2;
                // Each line is taken as an equation whose constant is the cross product of its end
                // points, and the crossing follows by Cramer's rule. Column (10, 0)-(10, 20) and
                // row (0, 5)-(30, 5) give d = -600, c1 = 200 and c2 = -150, hence x = 10 and y =
                // 5.
                const std::int64_t c2 = x3 * y4 - x4 * y3;
                for (int i = 0; i < area.columnCount; ++i) {
                    const Line column = area.columnLines[i];
                    const std::int64_t x1 = column.x1, y1 = column.y1, x2 = column.x2,
                                       y2 = column.y2;
                    // 64 bits: the products grow with the cube of the picture size.
                    const std::int64_t d = (y2 - y1) * (x3 - x4) - (x1 - x2) * (y4 - y3);
                    // Also zero when either line has shrunk to a single point; the divisions below
                    // need it nonzero.
                    if (d == 0) {
                        throw DecodeError(ReadStage::Locate, kParallelGridMessage);
                    }
                    const std::int64_t c1 = x1 * y2 - x2 * y1;
                    const std::int64_t x = (c1 * (x3 - x4) - c2 * (x1 - x2)) / d;
                    const std::int64_t y = (c2 * (y2 - y1) - c1 * (y4 - y3)) / d;
                    // One crossing outside the picture fails the whole symbol. The check must come
                    // before the pixel is read.
                    if (x < 0 || y < 0 || x > width - 1 || y > height - 1) {
                        throw DecodeError(ReadStage::Locate, kSamplingOutMessage);
                    }
                    const int u = i + columnOffsets[ax];
                    const int v = j + rowOffsets[ay];
                    // Modules on a shared boundary are written once per area, and the area visited
                    // last decides.
                    moduleGrid[static_cast<std::size_t>(u) * n + v] =
                        binaryPixels.at(static_cast<int>(x), static_cast<int>(y));
                }
            }
        }
    }
}

ModuleMatrix GlyphorImage::moduleMatrix() const {
    ModuleMatrix matrix{};
    // The side is capped at the matrix's stride, and entries beyond the symbol stay 0. Before any
    // sampling the side is 0 and the whole matrix is light.
    const int side = std::min(moduleGridSide, kMatrixStride);
    for (int u = 0; u < side; ++u) {
        for (int v = 0; v < side; ++v) {
            matrix[moduleIndex(u, v)] = module(u, v);
        }
    }
    return matrix;
}

}  // namespace glyphor
