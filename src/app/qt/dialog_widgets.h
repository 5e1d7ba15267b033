#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <functional>
#include <optional>

#include "dialog_host.h"
#include "glyphor/image.h"

namespace glyphor {

// The preview surface: shows the last surface the controller painted.
class PreviewWidget : public QFrame {
    Q_OBJECT
  public:
    explicit PreviewWidget(QWidget* parent = nullptr);
    void show(const Image& surface);
    const QImage& surface() const { return surface_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage surface_;
};

// A colour swatch: its four spaces drawn on the colour the controller names; a click asks
// for another colour.
class SwatchLabel : public QLabel {
    Q_OBJECT
  public:
    explicit SwatchLabel(QWidget* parent = nullptr);
    std::function<std::optional<ColorRef>()> color;

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace glyphor
