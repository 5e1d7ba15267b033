/*
 * Shows a still picture of the screen in a frameless top window and turns one mouse drag into a
 * rectangle of that picture. choose() blocks in its own event loop while the mouse, key and close
 * handlers run; each way of ending goes through finish(), which stores the result and quits that
 * loop. Drag points stay in window coordinates until the button is released.
 */
#include "qt/region_selector.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>

namespace glyphor {

namespace {

// The rectangle between two corners, as many pixels wide as they are apart.
QRect between(QPoint a, QPoint b) {
    // Corners may come in either order: (30,20) and (10,40) give origin (10,20) and size 20 by 20.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QSize(std::abs(a.x() - b.x()), std::abs(a.y() - b.y())));
}

}  // namespace

RegionSelector::RegionSelector(const QImage& screen, const QRect& geometry)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      screen_(screen) {
    setGeometry(geometry);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The widget must outlive its closing, since choose() still reads result_ after the loop ends.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

std::optional<QRect> RegionSelector::choose() {
    QEventLoop loop;
    loop_ = &loop;
    show();
    raise();
    activateWindow();
    setFocus();
    loop.exec();
    // The loop lives on this stack frame, so the pointer is cleared before a later finish() could
    // use it.
    loop_ = nullptr;
    hide();
    return result_;
}

void RegionSelector::finish(std::optional<QRect> result) {
    result_ = result;
    if (loop_ != nullptr) {
        loop_->quit();
    }
}

QRect RegionSelector::pictureRect(const QRect& widgetRect) const {
    // The picture may have more pixels than the window has points (a scaled screen).
    const double sx = width() > 0 ? double(screen_.width()) / width() : 1.0;
    const double sy = height() > 0 ? double(screen_.height()) / height() : 1.0;
    const QRect scaled(qRound(widgetRect.x() * sx), qRound(widgetRect.y() * sy),
                       qRound(widgetRect.width() * sx), qRound(widgetRect.height() * sy));
    // A drag can end outside the window, so the result is cut to the picture. With a 3000 pixel
    // picture on a 1500 point window, x 10 and width 20 become 20 and 40.
    return scaled.intersected(screen_.rect());
}

void RegionSelector::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), screen_);
    // Everything but the rectangle dimmed, so that the user sees what will be read.
    QPainterPath dimmed;
    dimmed.addRect(rect());
    if (dragging_) {
        QPainterPath selected;
        selected.addRect(between(start_, end_));
        dimmed = dimmed.subtracted(selected);
    }
    painter.fillPath(dimmed, QColor(0, 0, 0, 96));
    if (dragging_) {
        painter.setPen(QPen(QColor(0, 120, 215), 2));
        painter.drawRect(between(start_, end_));
    }
}

void RegionSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    start_ = end_ = event->position().toPoint();
    dragging_ = true;
    update();
}

void RegionSelector::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        end_ = event->position().toPoint();
        update();
    }
}

void RegionSelector::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        return;
    }
    end_ = event->position().toPoint();
    dragging_ = false;
    const QRect dragged = between(start_, end_);
    // The length is the sum of both distances: (1,2) gives 3, a click, and (2,2) gives 4, a drag.
    // A straight line of (10,0) is long enough but has no area, so it also takes the whole screen.
    if ((end_ - start_).manhattanLength() < kClickDistance || dragged.isEmpty()) {
        finish(screen_.rect());
    } else {
        finish(pictureRect(dragged));
    }
}

void RegionSelector::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        finish(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

void RegionSelector::closeEvent(QCloseEvent* event) {
    finish(std::nullopt);
    QWidget::closeEvent(event);
}

}  // namespace glyphor
