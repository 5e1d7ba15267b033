#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <functional>

class QComboBox;
class QDropEvent;
class QMenu;
class QPlainTextEdit;

namespace glyphor {

class PreviewWidget;
class SwatchLabel;

// The main dialog's window: its controls at the positions of the dialog template, and the
// events the controller wants to hear of. No logic of its own.
class GlyphorWindow : public QDialog {
    Q_OBJECT
  public:
    explicit GlyphorWindow(QWidget* parent = nullptr);

    QWidget* control(int id) const { return controls_.value(id); }
    QComboBox* combo(int id) const;
    QPlainTextEdit* textEdit() const;
    PreviewWidget* preview() const;
    SwatchLabel* swatch(int id) const;
    // The dialog id of a control (or of the control a child widget belongs to), else -1.
    int controlId(const QWidget* widget) const;
    QMenu* contextMenu() const { return contextMenu_; }

    // Pixels of a length in dialog units, from the dialog font's average character size.
    int dialogUnitsX(int units) const;
    int dialogUnitsY(int units) const;

    // A key pressed in control focusId, with Ctrl and Shift held or not; true consumes it.
    std::function<bool(int key, int focusId, bool control, bool shift)> keyFilter;
    std::function<void(const QString& path)> fileDropped;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildControls();
    // Tab order as the controls are laid out: by rows from the top, each from the left.
    void orderTabs();
    // Names for screen readers, from each control's label or group.
    void nameControls();
    void showContextMenuFor(QWidget* widget);
    bool filterKey(QKeyEvent* event);
    // Drops on the text box: a file loads as on the rest of the dialog; every drop copies.
    bool filterTextBoxDrop(QObject* watched, QDropEvent* event);

    QMap<int, QWidget*> controls_;
    QMenu* contextMenu_;
    int baseUnitX_ = 0;
    int baseUnitY_ = 0;
};

}  // namespace glyphor
