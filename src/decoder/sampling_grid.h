#pragma once

#include <vector>

#include "decoder/geometry.h"

namespace glyphor {

// One area of the sampling grid: a line along each of its module columns and rows.
struct GridArea {
    void allocate(int columns, int rows) {
        columnLines.assign(columns, Line());
        rowLines.assign(rows, Line());
        columnCount = columns;
        rowCount = rows;
    }

    std::vector<Line> columnLines;
    std::vector<Line> rowLines;
    int columnCount = 0;
    int rowCount = 0;
};

// areaCount x areaCount areas indexed [ax][ay]; neighbours share their boundary lines.
class SamplingGrid {
  public:
    void init(int count) {
        areaCount = count;
        areas.assign(static_cast<std::size_t>(count) * count, GridArea());
    }
    GridArea& area(int ax, int ay) { return areas[ax * areaCount + ay]; }
    const GridArea& area(int ax, int ay) const { return areas[ax * areaCount + ay]; }
    Line columnLine(int ax, int ay, int i) const { return area(ax, ay).columnLines[i]; }
    Line rowLine(int ax, int ay, int j) const { return area(ax, ay).rowLines[j]; }

    std::vector<GridArea> areas;
    int areaCount = 0;
};

}  // namespace glyphor
