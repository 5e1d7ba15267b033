/*
 * Paints the dialog's preview picture and its colour swatches. PreviewWidget keeps the converted
 * picture and draws it again at each repaint, while SwatchLabel keeps no colour and asks its color
 * callback, so that update() is enough to show a change. A left click and the Space key both end
 * in the swatch's clicked signal.
 */
#include "qt/dialog_widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "qt/qt_image.h"

namespace glyphor {

PreviewWidget::PreviewWidget(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void PreviewWidget::show(const Image& surface) {
    surface_ = qImageOf(surface);
    update();
}

void PreviewWidget::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // Until show() has supplied a picture there is the frame alone.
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
            // Red is the low byte: 0x00C08040 gives red 0x40, green 0x80 and blue 0xC0.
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
        // The inset keeps the two pixel wide line inside the widget.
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
    // A press dragged off the swatch before the release does not count.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace glyphor
