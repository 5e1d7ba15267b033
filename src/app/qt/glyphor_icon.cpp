/*
 * Draws the program's icon in code, so that no picture file is needed. iconModule() decides which
 * cells of a square grid are dark, drawIcon() scales that grid to a pixel size, and glyphorIcon()
 * gathers the sizes into one QIcon. QPixmap needs a running QGuiApplication.
 */
#include "qt/glyphor_icon.h"

#include <QPainter>
#include <QPixmap>

namespace glyphor {

namespace {

constexpr int kGrid = 13;  // modules across, without the margin

// Three finder-like corners and a fixed scatter of data modules.
bool iconModule(int x, int y) {
    auto inFinder = [](int fx, int fy, int x, int y, bool& dark) {
        // Outside this corner dark stays untouched and the caller tries the next one.
        if (x < fx || y < fy || x >= fx + 5 || y >= fy + 5) {
            return false;
        }
        const int dx = x - fx;
        const int dy = y - fy;
        const bool ring = dx == 0 || dy == 0 || dx == 4 || dy == 4;
        dark = ring || (dx == 2 && dy == 2);
        return true;
    };
    bool dark = false;
    if (inFinder(0, 0, x, y, dark) || inFinder(kGrid - 5, 0, x, y, dark) ||
        inFinder(0, kGrid - 5, x, y, dark)) {
        return dark;
    }
    // Five finder modules and one light module beside them make 6.
    if ((x < 6 && y < 6) || (x >= kGrid - 6 && y < 6) || (x < 6 && y >= kGrid - 6)) {
        return false;  // separators around the corners
    }
    // The hash depends on x and y alone, so every size shows the same pattern. At (6, 0) h is 438,
    // the product's top three bits are 5, and the odd value makes the module dark.
    const unsigned h = static_cast<unsigned>(x * 73 + y * 151 + x * y * 31);
    return (h * 2654435761u >> 29) % 2 == 1;
}

QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
    const qreal radius = size / 8.0;
    painter.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(QColor(0x1A, 0x2B, 0x4C));
    const qreal margin = size / 12.0;
    // Size 48 gives a margin of 4 and modules of 40 / 13, about 3.08 pixels.
    const qreal module = (size - 2 * margin) / kGrid;
    for (int x = 0; x < kGrid; ++x) {
        for (int y = 0; y < kGrid; ++y) {
            if (iconModule(x, y)) {
                painter.drawRect(QRectF(margin + x * module, margin + y * module, module, module));
            }
        }
    }
    return pixmap;
}

}  // namespace

QIcon glyphorIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(drawIcon(size));
    }
    return icon;
}

}  // namespace glyphor
