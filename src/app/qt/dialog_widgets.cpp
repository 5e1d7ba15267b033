#include "app/qt/dialog_widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace glyphor {

PreviewWidget::PreviewWidget(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void PreviewWidget::show(const Raster& surface) {
    // Raster pixels are 0x00RRGGBB, which is what RGB32 reads.
    QImage image(surface.width(), surface.height(), QImage::Format_RGB32);
    for (int y = 0; y < surface.height(); ++y) {
        auto* line = reinterpret_cast<RasterPixel*>(image.scanLine(y));
        std::copy(surface.row(y), surface.row(y) + surface.width(), line);
    }
    surface_ = image;
    update();
}

void PreviewWidget::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!surface_.isNull()) {
        QPainter painter(this);
        painter.drawImage(contentsRect().topLeft(), surface_);
    }
}

SwatchLabel::SwatchLabel(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setText("    ");
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab and opened with Space, as a button is (Return reaches the controller's
    // keyboard filter first).
    setFocusPolicy(Qt::StrongFocus);
}

void SwatchLabel::paintEvent(QPaintEvent* event) {
    if (color) {
        if (std::optional<ColorRef> c = color()) {
            QPainter painter(this);
            painter.fillRect(contentsRect(),
                             QColor(*c & 0xFF, (*c >> 8) & 0xFF, (*c >> 16) & 0xFF));
        }
    }
    QLabel::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        QPen pen(palette().color(QPalette::Highlight));
        pen.setWidth(2);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void SwatchLabel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        emit clicked();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void SwatchLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace glyphor
