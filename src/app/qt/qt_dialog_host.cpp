/*
 * Carries out with Qt widgets what the dialog's controller asks for, and passes the user's actions
 * back to it. DoModal() attaches the controller to the window and runs an event loop until the
 * window finishes. Text crosses this border in the ANSI charset or as UTF-8 and has CR LF line
 * ends on the controller's side, while the widgets hold LF. Setters block a widget's signals, so
 * that the controller does not hear its own changes. Several dialogs can be replaced by a runner
 * function, which is tried first.
 */
#include "qt/qt_dialog_host.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>

#include "about_dlg.h"
#include "glyphor/error.h"
#include "glyphor/image.h"
#include "glyphor/symbol.h"
#include "glyphor_dlg.h"
#include "qt/camera_view.h"
#include "qt/dialog_widgets.h"
#include "qt/glyphor_icon.h"
#include "qt/glyphor_window.h"
#include "qt/qt_image.h"
#include "qt/region_selector.h"

namespace glyphor {

namespace {

// Low byte first: 28 00 00 00 reads as 40. The caller makes sure that four bytes exist at this
// place. The last byte is widened to unsigned before its shift, because as an int it could run
// into the sign bit.
std::uint32_t readLe32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// Shifting makes the byte order the same on every machine.
void appendLe32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// A packed bitmap becomes a bitmap file by the 14 bytes in front of it.
QByteArray bitmapFileFromDib(const std::vector<std::uint8_t>& dib) {
    constexpr std::size_t kInfoHeader = 40;
    // The size is tested first, since readLe32() checks no bounds. A shorter header would lack the
    // bit count at 14 and the colour count at 32 that are read below.
    if (dib.size() < kInfoHeader || readLe32(dib, 0) < kInfoHeader) {
        return {};
    }
    const unsigned bitCount = dib[14] | (dib[15] << 8);
    std::uint32_t colours = readLe32(dib, 32);
    // A count of zero stands for a full palette up to 8 bits per pixel: 8 bits give 256 colours, 1
    // bit gives 2. Above 8 bits zero stays zero.
    if (colours == 0 && bitCount <= 8) {
        colours = 1u << bitCount;
    }
    // Where the pixels begin in the file: with a 40 byte header and 256 colours, 14 + 40 + 1024 =
    // 1078. The sum is made in 64 bits, so that a huge colour count cannot wrap round and pass the
    // test below.
    const std::uint64_t offset = 14 + std::uint64_t(readLe32(dib, 0)) + 4ull * colours;
    if (offset > 14 + dib.size()) {
        return {};
    }
    QByteArray file("BM");
    appendLe32(file, static_cast<std::uint32_t>(14 + dib.size()));
    // The file header's reserved bytes.
    appendLe32(file, 0);
    appendLe32(file, static_cast<std::uint32_t>(offset));
    file.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
    return file;
}

// Red sits in the low byte, so 0x000000FF is pure red. colorRef() is the reverse.
QColor qColor(std::uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// How long a window system and its compositor may take to uncover what a hidden window hid.
constexpr int kUncoverMilliseconds = 400;

// Alpha is dropped, and the top byte of the result stays zero.
std::uint32_t colorRef(const QColor& c) {
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) |
           (std::uint32_t(c.blue()) << 16);
}

}  // namespace

// The result uses LF alone, as QPlainTextEdit does for its lines; toAnsi() puts the CR back.
QString fromAnsi(const std::string& text) {
    QString s = QString::fromStdString(decodeText(text, Charset::Ansi));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

std::string toAnsi(const QString& text) {
    QString s = text;
    // Pairs are first reduced to LF, or the next step would turn an existing CR LF into CR CR LF.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return encodeText(s.toStdString(), Charset::Ansi);
}

// Turns "Bitmap|*.bmp;*.dib|All|*.*||" into "Bitmap (*.bmp *.dib)" and "All (*)". An empty
// description ends the list, and a description without a pattern part is left out. Filter i comes
// from parts 2i and 2i + 1, an order RunFileDialog() relies on to find the pattern again.
QStringList nameFiltersFromFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) {
            break;
        }
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            if (p == QStringLiteral("*.*")) {
                p = QStringLiteral("*");  // every file, as the pattern means there
            }
        }
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return filters;
}

QtDialogHost::QtDialogHost() : window_(std::make_unique<GlyphorWindow>()) {
    window_->setWindowIcon(glyphorIcon());
}

// Destroying the unique_ptr needs the complete GlyphorWindow type, which this file includes.
QtDialogHost::~QtDialogHost() = default;

// Ties the window to the controller and then lets the controller set itself up. The handlers hold
// dlg by reference, so it must live as long as the window can still send events. Connections are
// added to those already there, so a second call would make each action arrive twice.
void QtDialogHost::Attach(CGlyphorDlg& dlg) {
    dlg_ = &dlg;
    GlyphorWindow& w = *window_;
    // textChanged also comes from changes made by the program, which is why setText() blocks the
    // signals of the text box.
    QObject::connect(w.textEdit(), &QPlainTextEdit::textChanged, &w,
                     [&dlg] { dlg.OnSettingChanged(); });
    struct ListHandler {
        int id;
        void (CGlyphorDlg::*handler)();
    };
    for (const ListHandler& h : {ListHandler{kIdVersion, &CGlyphorDlg::OnVersionChanged},
                                 ListHandler{kIdEcLevel, &CGlyphorDlg::OnSettingChanged},
                                 ListHandler{kIdMask, &CGlyphorDlg::OnSettingChanged},
                                 ListHandler{kIdModuleSize, &CGlyphorDlg::OnSettingChanged},
                                 ListHandler{kIdCharset, &CGlyphorDlg::OnSettingChanged},
                                 ListHandler{kIdInputType, &CGlyphorDlg::OnInputTypeChanged}}) {
        // Chosen by the user, even the item already shown, as a selection change arrives.
        QObject::connect(w.combo(h.id), &QComboBox::activated, &w,
                         [&dlg, handler = h.handler] { (dlg.*handler)(); });
    }
    // clicked comes from the user's action, not from setChecked(), so SetCheck() does not reach
    // the controller.
    QObject::connect(qobject_cast<QCheckBox*>(w.control(kIdAutoExtend)), &QCheckBox::clicked, &w,
                     [&dlg] { dlg.OnSettingChanged(); });
    auto button = [&w](int id) { return qobject_cast<QPushButton*>(w.control(id)); };
    QObject::connect(button(kIdSave), &QPushButton::clicked, &w, [&dlg] { dlg.OnSaveImage(); });
    QObject::connect(button(kIdCopy), &QPushButton::clicked, &w, [&dlg] { dlg.OnCopyImage(); });
    QObject::connect(button(kIdLoad), &QPushButton::clicked, &w, [&dlg] { dlg.OnLoadImage(); });
    for (int id : {kIdForeground, kIdBackground}) {
        SwatchLabel* swatch = w.swatch(id);
        // Asked at each paint, so a new colour shows after InvalidateControl() without being
        // stored in the swatch.
        swatch->color = [&dlg, id] { return dlg.OnCtlColor(id); };
        QObject::connect(swatch, &SwatchLabel::clicked, &w, [&dlg, id] {
            if (id == kIdForeground) {
                dlg.OnForegroundColor();
            } else {
                dlg.OnBackgroundColor();
            }
        });
    }
    // The answer goes back to the window's event filter, where true keeps the key from the focused
    // control.
    w.keyFilter = [&dlg](int key, int focusId, bool control, bool shift) {
        return dlg.PreTranslateMessage(key, focusId, control, shift);
    };
    w.fileDropped = [&dlg](const QString& path) {
        // Paths use the file system's encoding and not the ANSI one, which could replace
        // characters and so name another file.
        dlg.LoadFile(QFile::encodeName(path).toStdString());
    };

    // Comes after the connections and after dlg_ is set, so that the controller finds a host ready
    // for use.
    dlg.OnInitDialog();
    dlg.OnPaint();
}

// Returns the window's result once it has finished. OnDestroy() runs while the window and its
// controls still exist, so their contents can still be read there. Clearing dlg_ afterwards makes
// the context menu's actions do nothing.
int QtDialogHost::DoModal(CGlyphorDlg& dlg) {
    Attach(dlg);
    // Not QDialog::exec: hiding the window for a screen read would end it.
    QEventLoop loop;
    // hide() does not emit finished, so the loop goes on while ShowWindow(false) has the window
    // out of sight.
    QObject::connect(window_.get(), &QDialog::finished, &loop, &QEventLoop::quit);
    window_->show();
    loop.exec();
    dlg.OnDestroy();
    dlg_ = nullptr;
    return window_->result();
}

// Builds the box without running it and hands it to the caller, who must drop it before the main
// window goes, since that window is its parent. Positions are in the main window's dialog units.
std::unique_ptr<QDialog> QtDialogHost::BuildAboutBox(CAboutDlg& about) {
    auto box = std::make_unique<QDialog>(
        window_.get(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const GlyphorWindow& w = *window_;
    auto place = [&w](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(w.dialogUnitsX(x), w.dialogUnitsY(y), w.dialogUnitsX(width),
                            w.dialogUnitsY(height));
    };
    auto* icon = new QLabel(box.get());
    icon->setPixmap(window_->windowIcon().pixmap(32, 32));
    // The place is in dialog units but the size in pixels, to match the 32 pixel pixmap.
    icon->setGeometry(w.dialogUnitsX(11), w.dialogUnitsY(17), 32, 32);
    auto* text = new QLabel(fromAnsi(about.text), box.get());
    place(text, 40, 13, 140, 8);
    // Qt's own OK button, so that it speaks the language of Qt's other buttons.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box.get());
    place(buttons, 191, 26, 50, 16);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
    icon->setAccessibleName(fromAnsi(about.text));
    box->setFixedSize(w.dialogUnitsX(CAboutDlg::kWidth), w.dialogUnitsY(CAboutDlg::kHeight));
    // The caption is read after this call and the text was read before it, so a text changed in
    // OnInitDialog() would not show.
    about.OnInitDialog();
    box->setWindowTitle(fromAnsi(about.caption));
    return box;
}

void QtDialogHost::RunAboutBox(CAboutDlg& about) {
    // The temporary box lives until exec() has returned.
    BuildAboutBox(about)->exec();
}

void QtDialogHost::ResetList(int id) {
    QComboBox* list = window_->combo(id);
    const QSignalBlocker block(list);
    list->clear();
}

void QtDialogHost::AddListItem(int id, const std::string& text) {
    QComboBox* list = window_->combo(id);
    const QSignalBlocker block(list);
    // Qt makes the first item added to an empty list the current one, so the selection is 0 even
    // before SetListSelection() is called.
    list->addItem(fromAnsi(text));
}

void QtDialogHost::SetListSelection(int id, int index) {
    QComboBox* list = window_->combo(id);
    const QSignalBlocker block(list);
    // An index outside the list clears the selection: with 3 items, 3 becomes -1, which
    // ListSelection() then returns.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

int QtDialogHost::ListSelection(int id) const {
    return window_->combo(id)->currentIndex();
}

void QtDialogHost::SetControlText(int id, const std::string& text) {
    setText(id, fromAnsi(text));
}

void QtDialogHost::SetControlTextUtf8(int id, const std::string& utf8) {
    QString s = QString::fromStdString(utf8);
    // The text box would hold the same lines either way, but with CR LF left in, the comparison in
    // setText() would find a difference each time and reset the caret.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setText(id, s);
}

// Both text setters end here, with LF line ends. The widget's type decides how the text is set;
// lists and the preview match no branch and stay as they are.
void QtDialogHost::setText(int id, const QString& s) {
    QWidget* control = window_->control(id);
    // Without this setPlainText() would emit textChanged and call the controller's
    // OnSettingChanged() in the middle of its own update.
    const QSignalBlocker block(control);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        if (edit->toPlainText() != s) {  // keeps the caret where it is when nothing changes
            edit->setPlainText(s);
        }
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(s);
        if (id == kIdContrastWarning) {
            label->setVisible(!s.isEmpty());  // a banner over the preview: only while it speaks
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(s);
    }
}

// The counterpart of SetControlText(), with CR LF line ends. Characters that the ANSI charset
// lacks cannot come through intact; ControlTextUtf8() keeps them for the text box. A list or the
// preview gives an empty string.
std::string QtDialogHost::ControlText(int id) const {
    QWidget* control = window_->control(id);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        return toAnsi(edit->toPlainText());
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return toAnsi(label->text());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return toAnsi(button->text());
    }
    return {};
}

std::string QtDialogHost::ControlTextUtf8(int id) const {
    const auto* edit = qobject_cast<QPlainTextEdit*>(window_->control(id));
    if (edit == nullptr) {
        // Labels and buttons take the way through ANSI and back, so they give what ControlText()
        // gives, in UTF-8.
        return decodeText(ControlText(id), Charset::Ansi);
    }
    QString s = edit->toPlainText();
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Runs after the step above for the same reason as in toAnsi(): no CR may be doubled.
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return s.toStdString();
}

void QtDialogHost::SetToolTip(int id, const std::string& text) {
    window_->control(id)->setToolTip(fromAnsi(text));
}

void QtDialogHost::SetCheck(int id, bool checked) {
    // The id must name a check box or a button, as the cast gives null for any other widget.
    auto* box = qobject_cast<QAbstractButton*>(window_->control(id));
    const QSignalBlocker block(box);
    box->setChecked(checked);
}

bool QtDialogHost::IsChecked(int id) const {
    return qobject_cast<QAbstractButton*>(window_->control(id))->isChecked();
}

void QtDialogHost::EnableControl(int id, bool enable) {
    window_->control(id)->setEnabled(enable);
}

void QtDialogHost::SetCaption(const std::string& text) {
    window_->setWindowTitle(fromAnsi(text));
}

void QtDialogHost::AppendSystemMenuSeparator() {
    window_->contextMenu()->addSeparator();
}

void QtDialogHost::AppendSystemMenuItem(unsigned command, const std::string& text) {
    QAction* action = window_->contextMenu()->addAction(fromAnsi(text));
    // Kept by command for ShowSystemMenuItem(). Adding a command again replaces this entry, and
    // the earlier action can no longer be hidden through it.
    menuItems_.insert(command, action);
    QObject::connect(action, &QAction::triggered, window_.get(), [this, command] {
        // The menu belongs to the window and outlasts DoModal(), so there may be no controller.
        if (dlg_ != nullptr) {
            dlg_->OnSysCommand(command);
        }
    });
}

void QtDialogHost::ShowSystemMenuItem(unsigned command, bool shown) {
    // An unknown command gives a null action and is passed over.
    if (QAction* action = menuItems_.value(command)) {
        action->setVisible(shown);
    }
}

void QtDialogHost::InvalidateControl(int id, bool) {
    // Only asks for a repaint, which comes later from the event loop; several calls before that
    // may be joined into one.
    window_->control(id)->update();
}

CameraViewResult QtDialogHost::RunCameraView(const CameraViewRequest& request) {
    return runCameraView(window_.get(), request, cameraVideoFile, &lastCameraPicture);
}

// Qt's box has the OK button alone, so closing it in any way returns kIdOk. Only a runner gets to
// see the buttons value.
int QtDialogHost::MessageBox(const std::string& text, const std::string& caption,
                             unsigned buttons) {
    if (messageBoxRunner) {
        return messageBoxRunner(text, caption, buttons);
    }
    QMessageBox box(QMessageBox::NoIcon, fromAnsi(caption), fromAnsi(text), QMessageBox::Ok,
                    window_.get());
    box.exec();
    return kIdOk;
}

// Shows a dialog to open or save one file. The path is set only when the user accepts, but the
// filter's index, which counts from 1, is reported after a cancel too.
FileDialogResult QtDialogHost::RunFileDialog(const FileDialogRequest& request) {
    if (fileDialogRunner) {
        return fileDialogRunner(request);
    }
    QFileDialog dialog(window_.get(), fromAnsi(request.title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, so the option is the reverse of the request's
    // flag.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (request.flags & kOfnOverwritePrompt) == 0);
    const QStringList filters = nameFiltersFromFilter(fromAnsi(request.filter));
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(fromAnsi(request.defaultExt));
    // A name typed without an extension gets the chosen type's, so that a PNG is not named
    // .bmp; the all-files type adds the default one.
    const QStringList parts = fromAnsi(request.filter).split(QLatin1Char('|'));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
        for (qsizetype i = 0; i < filters.size() && 2 * i + 1 < parts.size(); ++i) {
            // Qt may name the filter with or without its patterns, so both forms are tried. The "
            // (" ends the description: "PNG" matches "PNG (*.png)" but not "PNG small (*.png)".
            if (filters[i] != chosen && !filters[i].startsWith(chosen + QStringLiteral(" ("))) {
                continue;
            }
            // The first pattern gives the extension: "*.jpg;*.jpeg" becomes "*.jpg", and mid(2)
            // leaves "jpg".
            const QString pattern = parts[2 * i + 1].section(QLatin1Char(';'), 0, 0);
            const bool named =
                pattern.startsWith(QStringLiteral("*.")) && pattern != QStringLiteral("*.*");
            dialog.setDefaultSuffix(named ? pattern.mid(2) : fromAnsi(request.defaultExt));
            return;
        }
    });
    // A name takes precedence, and the folder is then not looked at.
    if (!request.initialName.empty()) {
        dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(request.initialName)));
    } else if (!request.initialFolder.empty()) {
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(request.initialFolder)));
    }
    FileDialogResult result;
    result.accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // With the patterns hidden the dialog names the filter by its description alone.
    const QString selected = dialog.selectedNameFilter();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        // The same two forms as above. Without a match filterIndex keeps the value it was created
        // with.
        if (filters[i] == selected || filters[i].startsWith(selected + QStringLiteral(" ("))) {
            result.filterIndex = static_cast<int>(i) + 1;
            break;
        }
    }
    if (result.accepted) {
        result.path = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    }
    return result;
}

ColorChoice QtDialogHost::RunColorDialog(std::uint32_t initial) {
    if (colorDialogRunner) {
        return colorDialogRunner(initial);
    }
    const QColor chosen = QColorDialog::getColor(qColor(initial), nullptr);
    // A cancelled dialog returns an invalid colour, which keeps a cancel apart from choosing
    // black.
    if (!chosen.isValid()) {
        return {};
    }
    return {true, colorRef(chosen)};
}

bool QtDialogHost::PutClipboardDib(const std::vector<std::uint8_t>& dib) {
    const QByteArray file = bitmapFileFromDib(dib);
    QImage image;
    // Decoded before the clipboard is touched, so a bitmap that Qt cannot read leaves the old
    // contents in place.
    if (file.isEmpty() || !image.loadFromData(file, "BMP")) {
        return false;
    }
    auto* mime = new QMimeData;
    // Offered in two forms: as an image, which Qt can convert to other formats, and as the bytes
    // of the BMP file.
    mime->setImageData(image);
    mime->setData(QStringLiteral("image/bmp"), file);
    // The clipboard takes ownership of mime, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    return true;
}

Image QtDialogHost::ClipboardPicture() {
    return imageFromQImage(QGuiApplication::clipboard()->image());
}

std::string QtDialogHost::ClipboardFile() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // The first entry alone decides: a web address in front of a local file gives an empty result.
    if (mime == nullptr || !mime->hasUrls() || mime->urls().isEmpty() ||
        !mime->urls().first().isLocalFile()) {
        return {};
    }
    return QFile::encodeName(mime->urls().first().toLocalFile()).toStdString();
}

void QtDialogHost::PutClipboardText(const std::string& utf8) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
}

bool QtDialogHost::OpenUrl(const std::string& url) {
    // Strict parsing refuses a malformed address where Qt's tolerant mode would try to repair it.
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid()) {
        return false;
    }
    return urlOpener ? urlOpener(address) : QDesktopServices::openUrl(address);
}

// QSettings' own place for the program: ~/.config/Glyphor/glyphor.conf on Linux.
std::string QtDialogHost::ReadSetting(const std::string& key) {
    const QSettings settings(QStringLiteral("Glyphor"), QStringLiteral("glyphor"));
    // A key that was never written reads as an empty string, just like one stored empty.
    return settings.value(QString::fromStdString(key)).toString().toStdString();
}

void QtDialogHost::WriteSetting(const std::string& key, const std::string& value) {
    QSettings settings(QStringLiteral("Glyphor"), QStringLiteral("glyphor"));
    // Written out at the latest when settings is destroyed at the end of this call.
    settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
}

bool QtDialogHost::ClipboardHasText() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime != nullptr && mime->hasText() && !mime->text().isEmpty();
}

// Hides the window for a screen read and brings it back. Showing uses the position saved by
// hiding, so a call with true belongs after one with false. Hiding returns only after the wait
// below, when GrabScreen() may be called.
void QtDialogHost::ShowWindow(bool show) {
    if (show) {
        // Shown again without a position of its own, a window manager places the window as
        // a new one, elsewhere: it comes back where it was hidden.
        window_->move(hiddenAt_);
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    // Read before hide(), while the window still has its place on the screen.
    hiddenAt_ = window_->pos();
    window_->hide();
    // Lets the pending hide go out to the window system before the wait begins.
    QCoreApplication::processEvents();
    // The offscreen platform has no compositor to wait for.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
        QEventLoop wait;
        QTimer::singleShot(kUncoverMilliseconds, &wait, &QEventLoop::quit);
        // Painting and timers go on, but keys and clicks are held back, so the user cannot start
        // another action meanwhile.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

Image QtDialogHost::GrabScreen() {
    QScreen* screen = window_->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // Window 0 means the whole screen. With no screen at all the result is an empty Image.
    return screen == nullptr ? Image() : imageFromQImage(screen->grabWindow(0).toImage());
}

ScreenRegion QtDialogHost::ChooseScreenRegion(const Image& screen) {
    const QImage image = qImageOf(screen);
    QScreen* shown =
        window_->screen() != nullptr ? window_->screen() : QGuiApplication::primaryScreen();
    // The picture and the screen's geometry can differ in size: a 1920 x 1080 screen scaled by 2
    // is grabbed as 3840 x 2160 pixels. Without a screen the picture's own rectangle is used.
    RegionSelector selector(image, shown != nullptr ? shown->geometry() : image.rect());
    const std::optional<QRect> chosen = selector.choose();
    // No region was chosen, so a default ScreenRegion goes back.
    if (!chosen) {
        return {};
    }
    return {true, chosen->x(), chosen->y(), chosen->width(), chosen->height()};
}

// Returns the chosen item's index from 0, or -1 when the user cancels.
int QtDialogHost::ChooseItem(const std::string& title, const std::vector<std::string>& itemsUtf8) {
    if (itemChooser) {
        return itemChooser(title, itemsUtf8);
    }
    QStringList items;
    for (const std::string& item : itemsUtf8) {
        items.append(QString::fromStdString(item));
    }
    QInputDialog dialog(window_.get());
    dialog.setWindowTitle(fromAnsi(title));
    dialog.setLabelText(fromAnsi(title));
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    // Shows the items in a QListView, which the search for the chosen row below needs.
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    if (dialog.exec() != QDialog::Accepted) {
        return -1;
    }
    // By the row chosen, not its text: two symbols may hold the same text.
    if (const auto* list = dialog.findChild<QListView*>();
        list != nullptr && list->currentIndex().isValid() &&
        list->currentIndex().data().toString() == dialog.textValue()) {
        // Taken only when the row's text agrees with the dialog's value. With items "A", "B", "A"
        // and the last one chosen this gives 2, where a search by text would give 0.
        return list->currentIndex().row();
    }
    // Without a usable list view the first item with that text counts, or -1 if there is none.
    return static_cast<int>(items.indexOf(dialog.textValue()));
}

ClientSize QtDialogHost::PreviewClientSize() const {
    // The area inside the frame, where PreviewWidget draws from the top left corner without
    // scaling; a surface of this size fills it exactly.
    const QRect r = window_->preview()->contentsRect();
    return {r.width(), r.height()};
}

void QtDialogHost::ShowPreview(const Image& surface) {
    window_->preview()->show(surface);
}

}  // namespace glyphor
