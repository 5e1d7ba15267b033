#include "qt/glyphor_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QUrl>

#include "dialog_host.h"
#include "glyphor_dlg.h"
#include "qt/dialog_widgets.h"

namespace glyphor {

namespace {

enum class Kind { Edit, List, Button, Group, Check, Preview, Label, CentredLabel, Swatch, Warning };

struct TemplateItem {
    int id;
    Kind kind;
    const char* text;         // UTF-8
    int x, y, width, height;  // dialog units
};

// The dialog template, in its order, which is also the tab order.
constexpr TemplateItem kTemplate[] = {
    {kIdText, Kind::Edit, "", 31, 153, 315, 63},
    {kIdEcLevel, Kind::List, "", 194, 20, 53, 54},
    {kIdVersion, Kind::List, "", 195, 57, 42, 180},
    {kIdMask, Kind::List, "", 194, 108, 43, 113},
    {kIdModuleSize, Kind::List, "", 292, 19, 53, 111},
    {kIdSave, Kind::Button, "保存图像", 292, 100, 54, 14},
    {-1, Kind::Group, "纠错等级", 184, 7, 73, 35},
    {-1, Kind::Group, "版本", 184, 45, 73, 44},
    {-1, Kind::Group, "掩码", 184, 92, 73, 40},
    {-1, Kind::Group, "模块大小", 282, 8, 73, 65},
    {-1, Kind::Group, "文本信息", 21, 135, 335, 89},
    {-1, Kind::Group, "操作", 282, 74, 73, 59},
    {kIdAutoExtend, Kind::Check, "自动扩张", 195, 74, 48, 10},
    {kIdPreview, Kind::Preview, "", 34, 20, 114, 106},
    {kIdVersionLabel, Kind::Label, "", 240, 60, 15, 8},
    {kIdMaskLabel, Kind::Label, "", 240, 109, 15, 8},
    {kIdSizeLabel, Kind::CentredLabel, "0 x 0", 285, 47, 68, 9},
    {-1, Kind::Label, "实际图像大小", 294, 36, 49, 8},
    {-1, Kind::Group, "图像预览", 21, 5, 140, 128},
    {kIdCopy, Kind::Button, "复制图像", 292, 85, 54, 14},
    {-1, Kind::Label, "前景", 291, 58, 17, 8},
    {-1, Kind::Label, "背景", 320, 58, 17, 8},
    {kIdForeground, Kind::Swatch, "", 309, 58, 8, 8},
    {kIdBackground, Kind::Swatch, "", 338, 58, 8, 8},
    {kIdLoad, Kind::Button, "载入图像", 292, 115, 54, 14},
    {kIdCharset, Kind::List, "", 293, 139, 53, 111},
    {kIdInputType, Kind::List, "", 194, 139, 53, 111},
    // Beyond the template: says that code page 936 replaced characters of the text.
    {kIdCharsetWarning, Kind::Label, "", 62, 141, 128, 9},
    // Beyond the template: a banner across the top of the preview, as wide as its group, while
    // the colours are such that readers may fail; no room is left beside it for the text.
    {kIdContrastWarning, Kind::Warning, "", 23, 21, 136, 11},
};

// Screen reader names of the controls without a text of their own, in UTF-8.
constexpr struct {
    int id;
    const char* name;
} kAccessibleNames[] = {
    {kIdText, "文本信息"},
    {kIdEcLevel, "纠错等级"},
    {kIdVersion, "版本"},
    {kIdMask, "掩码"},
    {kIdModuleSize, "模块大小"},
    {kIdPreview, "图像预览"},
    {kIdVersionLabel, "实际版本"},
    {kIdMaskLabel, "实际掩码"},
    {kIdSizeLabel, "实际图像大小"},
    {kIdForeground, "前景"},
    {kIdBackground, "背景"},
    {kIdCharset, "字符集"},
    {kIdInputType, "输入类型"},
    {kIdCharsetWarning, "字符提示"},
    {kIdContrastWarning, "颜色提示"},
};

// A list's template height includes its drop-down part; about 8 units per item.
constexpr int kListItemUnits = 8;

int mulDiv(int a, int b, int c) {
    return (a * b + c / 2) / c;
}

}  // namespace

GlyphorWindow::GlyphorWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      contextMenu_(new QMenu(this)) {
    const QFontMetrics metrics(font());
    // Average width as the dialog manager measures it: over the Latin letters.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    baseUnitX_ = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    baseUnitY_ = metrics.height();
    // Group boxes as dialog templates draw them: the frame runs through the middle of the
    // title, so that the template's rectangles put every control where it belongs.
    setStyleSheet(
        QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: %1px; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
            " left: %2px; padding: 0px 2px; }")
            .arg(baseUnitY_ / 2)
            .arg(baseUnitX_));
    buildControls();
    setFixedSize(dialogUnitsX(CGlyphorDlg::kWidth), dialogUnitsY(CGlyphorDlg::kHeight));
    setAcceptDrops(true);
    setSizeGripEnabled(false);
}

int GlyphorWindow::dialogUnitsX(int units) const {
    return mulDiv(units, baseUnitX_, 4);
}
int GlyphorWindow::dialogUnitsY(int units) const {
    return mulDiv(units, baseUnitY_, 8);
}

void GlyphorWindow::buildControls() {
    QList<QWidget*> groups;
    for (const TemplateItem& item : kTemplate) {
        const QString text = QString::fromUtf8(item.text);
        QRect rect(dialogUnitsX(item.x), dialogUnitsY(item.y), dialogUnitsX(item.width),
                   dialogUnitsY(item.height));
        QWidget* widget = nullptr;
        switch (item.kind) {
            case Kind::Edit: {
                auto* edit = new QPlainTextEdit(this);
                edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                edit->setTabChangesFocus(true);
                widget = edit;
                break;
            }
            case Kind::List: {
                auto* list = new QComboBox(this);
                list->setMaxVisibleItems(std::max(1, item.height / kListItemUnits - 1));
                rect.setHeight(std::min(list->sizeHint().height(), dialogUnitsY(14)));
                widget = list;
                break;
            }
            case Kind::Button: {
                auto* button = new QPushButton(text, this);
                button->setAutoDefault(false);
                widget = button;
                break;
            }
            case Kind::Group:
                widget = new QGroupBox(text, this);
                groups.append(widget);
                break;
            case Kind::Check:
                widget = new QCheckBox(text, this);
                break;
            case Kind::Preview:
                widget = new PreviewWidget(this);
                break;
            case Kind::Label:
            case Kind::CentredLabel: {
                auto* label = new QLabel(text, this);
                label->setAlignment(
                    Qt::AlignTop |
                    (item.kind == Kind::CentredLabel ? Qt::AlignHCenter : Qt::AlignLeft));
                widget = label;
                break;
            }
            case Kind::Swatch:
                widget = new SwatchLabel(this);
                break;
            case Kind::Warning: {
                auto* label = new QLabel(this);
                label->setAlignment(Qt::AlignCenter);
                label->setStyleSheet(QStringLiteral(
                    "QLabel { background: #FFF4C0; color: #7A4B00; border: 1px solid #D8B040; }"));
                // A point smaller, so that the warning's one line fits the preview's width.
                QFont small = font();
                small.setPointSizeF(small.pointSizeF() - 1);
                label->setFont(small);
                label->hide();
                widget = label;
                break;
            }
        }
        widget->setGeometry(rect);
        if (item.id != -1) {
            controls_.insert(item.id, widget);
            widget->setObjectName(QStringLiteral("control%1").arg(item.id));
        }
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>()) {
            child->installEventFilter(this);
        }
    }
    // Group boxes only frame the controls inside them: keep them from taking their clicks.
    for (QWidget* group : groups) {
        group->lower();
    }
    control(kIdContrastWarning)->raise();
    orderTabs();
    nameControls();
    textEdit()->setFocus();
}

void GlyphorWindow::orderTabs() {
    // Controls whose tops are this close in dialog units stand in one row.
    constexpr int kRowUnits = 4;
    std::vector<const TemplateItem*> stops;
    for (const TemplateItem& item : kTemplate) {
        const QWidget* widget = control(item.id);
        if (widget != nullptr && (widget->focusPolicy() & Qt::TabFocus) != 0) {
            stops.push_back(&item);
        }
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TemplateItem* a, const TemplateItem* b) { return a->y < b->y; });
    for (auto row = stops.begin(); row != stops.end();) {
        const int top = (*row)->y;
        auto end = std::find_if(row, stops.end(), [top](const TemplateItem* item) {
            return item->y - top > kRowUnits;
        });
        std::stable_sort(row, end,
                         [](const TemplateItem* a, const TemplateItem* b) { return a->x < b->x; });
        row = end;
    }
    for (std::size_t i = 1; i < stops.size(); ++i) {
        setTabOrder(control(stops[i - 1]->id), control(stops[i]->id));
    }
}

void GlyphorWindow::nameControls() {
    for (const auto& entry : kAccessibleNames) {
        QWidget* widget = control(entry.id);
        widget->setAccessibleName(QString::fromUtf8(entry.name));
        // Where a list's name is its shown item, as on Linux, its label is what says what it
        // is: a label that only screen readers see, as its group's title would be.
        if (qobject_cast<QComboBox*>(widget) != nullptr) {
            auto* label = new QLabel(QString::fromUtf8(entry.name), this);
            label->setBuddy(widget);
            label->hide();
        }
    }
    // The labels beside the swatches and the size name the controls they stand for.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text() == QString::fromUtf8("前景")) {
            label->setBuddy(control(kIdForeground));
        } else if (label->text() == QString::fromUtf8("背景")) {
            label->setBuddy(control(kIdBackground));
        } else if (label->text() == QString::fromUtf8("实际图像大小")) {
            label->setBuddy(control(kIdSizeLabel));
        }
    }
}

QComboBox* GlyphorWindow::combo(int id) const {
    return qobject_cast<QComboBox*>(control(id));
}

QPlainTextEdit* GlyphorWindow::textEdit() const {
    return qobject_cast<QPlainTextEdit*>(control(kIdText));
}

PreviewWidget* GlyphorWindow::preview() const {
    return qobject_cast<PreviewWidget*>(control(kIdPreview));
}

SwatchLabel* GlyphorWindow::swatch(int id) const {
    return qobject_cast<SwatchLabel*>(control(id));
}

int GlyphorWindow::controlId(const QWidget* widget) const {
    for (; widget != nullptr && widget != this; widget = widget->parentWidget()) {
        for (auto it = controls_.begin(); it != controls_.end(); ++it) {
            if (it.value() == widget) {
                return it.key();
            }
        }
    }
    return -1;
}

bool GlyphorWindow::filterKey(QKeyEvent* event) {
    int key = 0;
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    switch (event->key()) {
        case Qt::Key_F10:
        case Qt::Key_Menu:
            // Shift+F10 is the context menu's key where there is no Menu key.
            if (event->key() == Qt::Key_F10 && (!shift || control)) {
                return false;
            }
            showContextMenuFor(focusWidget());
            return true;
        case Qt::Key_C:
        case Qt::Key_O:
        case Qt::Key_S:
        case Qt::Key_V:
            if (!control) {
                return false;
            }
            key = event->key() == Qt::Key_C   ? CGlyphorDlg::kVkC
                  : event->key() == Qt::Key_O ? CGlyphorDlg::kVkO
                  : event->key() == Qt::Key_S ? CGlyphorDlg::kVkS
                                              : CGlyphorDlg::kVkV;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = CGlyphorDlg::kVkReturn;
            break;
        case Qt::Key_Escape:
            key = CGlyphorDlg::kVkEscape;
            break;
        default:
            return false;
    }
    return keyFilter && keyFilter(key, controlId(focusWidget()), control, shift);
}

void GlyphorWindow::showContextMenuFor(QWidget* widget) {
    // As the Menu key does: the text box's own menu in the text box, the dialog's elsewhere,
    // at the control.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
        QWidget* target = edit->viewport();
        const QPoint at = target->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &menu);
        return;
    }
    QWidget* target = widget != nullptr ? widget : this;
    if (!contextMenu_->isEmpty()) {
        contextMenu_->popup(target->mapToGlobal(target->rect().center()));
    }
}

bool GlyphorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && filterKey(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop) &&
        filterTextBoxDrop(watched, static_cast<QDropEvent*>(event))) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void GlyphorWindow::keyPressEvent(QKeyEvent* event) {
    // Return and Escape never end the dialog; only its close button does.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        filterKey(event);
        event->accept();
        return;
    }
    if (filterKey(event)) {  // a key no control took, Ctrl+V with no control focused
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void GlyphorWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (!contextMenu_->isEmpty()) {
        contextMenu_->popup(event->globalPos());
    }
}

namespace {

bool holdsLocalFile(const QMimeData* mime) {
    return mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile();
}

// A drop is only ever a copy: a source that honours a move would delete the user's picture.
bool acceptAsCopy(QDropEvent* event) {
    if (!holdsLocalFile(event->mimeData()) || (event->possibleActions() & Qt::CopyAction) == 0) {
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

}  // namespace

bool GlyphorWindow::filterTextBoxDrop(QObject* watched, QDropEvent* event) {
    QPlainTextEdit* edit = textEdit();
    if (watched != edit->viewport()) {
        return false;
    }
    // The box's own drag of its selection stays a move inside the box.
    if (event->source() == edit || event->source() == edit->viewport()) {
        return false;
    }
    const QMimeData* mime = event->mimeData();
    if (holdsLocalFile(mime)) {
        // A file is a picture to read, as anywhere else on the dialog, not its name as text.
        if (event->type() == QEvent::Drop) {
            dropEvent(event);
        } else if (!acceptAsCopy(event)) {
            event->ignore();
        }
        return true;
    }
    if (!mime->hasText() || (event->possibleActions() & Qt::CopyAction) == 0) {
        event->ignore();
        return true;
    }
    // Text from elsewhere is copied in: the box's own handling would take a proposed move.
    if (event->type() == QEvent::Drop) {
        QTextCursor cursor = edit->cursorForPosition(event->position().toPoint());
        cursor.insertText(mime->text());
        edit->setTextCursor(cursor);
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void GlyphorWindow::dragEnterEvent(QDragEnterEvent* event) {
    acceptAsCopy(event);
}

void GlyphorWindow::dragMoveEvent(QDragMoveEvent* event) {
    acceptAsCopy(event);
}

void GlyphorWindow::dropEvent(QDropEvent* event) {
    if (fileDropped && acceptAsCopy(event)) {
        fileDropped(event->mimeData()->urls().first().toLocalFile());
    }
}

}  // namespace glyphor
