#include "symbology/rmqr_layout.h"

#include <array>

#include "symbology/rmqr_tables.h"

namespace glyphor {

void placeRmqrFunctionPatterns(int size, ModuleMatrix& modules, std::uint8_t light,
                               std::uint8_t dark) {
    const int w = rmqrSizes[size].width;
    const int h = rmqrSizes[size].height;
    auto set = [&](int x, int y, bool isDark) {
        modules[moduleIndex(x, y)] = isDark ? dark : light;
    };

    // Timing rows along the top and bottom edges, timing columns along the left and right edges.
    for (int x = 0; x < w; ++x) {
        set(x, 0, x % 2 == 0);
        set(x, h - 1, x % 2 == 0);
    }
    for (int y = 0; y < h; ++y) {
        set(0, y, y % 2 == 0);
        set(w - 1, y, y % 2 == 0);
    }

    // Alignment columns: a 3 x 3 pattern on each edge, timing between them.
    const RmqrAlignmentColumns columns = rmqrAlignmentColumns(w);
    for (int k = 0; k < columns.count; ++k) {
        const int cx = columns.centres[k];
        for (int y = 0; y < h; ++y) {
            set(cx, y, y % 2 == 0);
        }
        for (int dy = 0; dy < 3; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const bool ring = dx != 0 || dy != 1;
                set(cx + dx, dy, ring);
                set(cx + dx, h - 1 - dy, ring);
            }
        }
    }

    // Finder at the top left with its separator on the right and, where the symbol is taller,
    // below.
    static constexpr std::array<std::uint8_t, 7> kFinderRows = {0x7F, 0x41, 0x5D, 0x5D,
                                                                0x5D, 0x41, 0x7F};
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            set(c, r, (kFinderRows[r] >> (6 - c)) & 1);
        }
        set(7, r, false);
    }
    if (h > 7) {
        for (int x = 0; x <= 7; ++x) {
            set(x, 7, false);
        }
    }

    // Sub-finder at the bottom right.
    static constexpr std::array<std::uint8_t, 5> kSubFinderRows = {0x1F, 0x11, 0x15, 0x11, 0x1F};
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            set(w - 5 + c, h - 5 + r, (kSubFinderRows[r] >> (4 - c)) & 1);
        }
    }

    // Corner patterns at the top right and, below the finder's separator, the bottom left.
    set(w - 2, 0, true);
    set(w - 1, 1, true);
    set(w - 2, 1, false);
    if (h > 9) {
        set(0, h - 2, true);
        set(1, h - 2, false);
    }
    if (h > 7) {
        set(1, h - 1, true);
    }

    for (int k = 0; k < kRmqrFormatBits; ++k) {
        for (int copy = 0; copy < 2; ++copy) {
            const RmqrModule at = rmqrFormatModule(w, h, k, copy);
            set(at.x, at.y, false);
        }
    }
}

RmqrModule rmqrFormatModule(int width, int height, int k, int copy) {
    if (copy == 0) {
        return k < 15 ? RmqrModule{8 + k / 5, 1 + k % 5} : RmqrModule{11, 1 + (k - 15)};
    }
    return k < 15 ? RmqrModule{width - 8 + k / 5, height - 6 + k % 5}
                  : RmqrModule{width - 5 + (k - 15), height - 6};
}

}  // namespace glyphor
