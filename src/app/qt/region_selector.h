#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

class QEventLoop;

namespace glyphor {

// The frozen screen shown over the whole screen, on which the user drags the rectangle to
// read: Escape cancels, a click without a drag takes the whole screen.
class RegionSelector : public QWidget {
    Q_OBJECT
  public:
    RegionSelector(const QImage& screen, const QRect& geometry);

    // Runs until the user has chosen: the rectangle in the picture's pixels, or nothing when
    // cancelled.
    std::optional<QRect> choose();

    // Drags shorter than this, in pixels, are clicks.
    static constexpr int kClickDistance = 4;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void finish(std::optional<QRect> result);
    QRect pictureRect(const QRect& widgetRect) const;

    QImage screen_;
    QPoint start_;
    QPoint end_;
    bool dragging_ = false;
    std::optional<QRect> result_;
    QEventLoop* loop_ = nullptr;
};

}  // namespace glyphor
