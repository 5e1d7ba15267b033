/*
 * Drives the real Qt window with synthetic key, mouse, drop and menu events, then compares
 * widgets, dialog members, clipboard and saved files with what a user should get. The fixture
 * attaches a CGlyphorDlg to a QtDialogHost, whose runner callbacks stand in for blocking message,
 * file and colour dialogs; where the real dialog is wanted, a zero timer queued before the
 * blocking call answers it. Saved symbols are also read back by outside programs, so an encoder
 * error cannot be hidden by a matching reader error. The tests share one process, one clipboard
 * and one settings folder, so main prepares the platform and the folder first, and tests that
 * change shared state for others put it back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <filesystem>
#include <map>
#include <optional>

#include "app/about_dlg.h"
#include "app/glyphor_dlg.h"
#include "app/qt/dialog_widgets.h"
#include "app/qt/glyphor_window.h"
#include "app/qt/qt_dialog_host.h"
#include "app/qt/qt_translations.h"
#include "image/bitmap_file_writer.h"
#include "image/picture_reader.h"
#include "image/symbol_image.h"
#include "support/peer_decoders.h"
#include "support/process.h"
#include "support/raster_of_image.h"
#include "text/charset_conversion.h"

namespace glyphor {
namespace {

// The real host, counting the preview paints so that regenerations can be told apart.
class CountingHost : public QtDialogHost {
  public:
    // Counts first and then forwards, so the picture still reaches the window and tests can look
    // at it through preview()->surface().
    void ShowPreview(const Image& surface) override {
        ++paints;
        QtDialogHost::ShowPreview(surface);
    }
    // Never reset: a test either notes the value before an action and checks the difference, or
    // counts from a fresh window, which stands at 1.
    int paints = 0;
};

// Gives each test its own window. The member order matters: host comes before dlg because dlg is
// built from it, and since members die in reverse order the host is still there while dlg is
// destroyed. The message runner appends to messages, so a test that expects no complaint checks
// that the vector is empty.
class WindowTest : public ::testing::Test {
  protected:
    WindowTest() {
        // Installed before Attach, so a message raised while the dialog starts is recorded as well
        // and cannot block the run in a modal box. Text and caption arrive in the ANSI charset and
        // are stored as UTF-8. The caption itself ends in a full-width colon, which is why
        // expected entries begin with "提示信息：: ".
        host.messageBoxRunner = [this](const std::string& text, const std::string& caption,
                                       unsigned) {
            messages.push_back(AnsiToUtf8(caption) + ": " + AnsiToUtf8(text));
            return kIdOk;
        };
        // The window is shown after it is attached, and the pending events are then run, so that
        // visibility and layout are settled before the test body looks at them.
        host.Attach(dlg);
        window().show();
        QApplication::processEvents();
    }

    GlyphorWindow& window() { return host.window(); }
    // The cast yields null for a control of another class and the result is used at once, so the
    // id must be that of a QLabel.
    QString label(int id) { return qobject_cast<QLabel*>(window().control(id))->text(); }
    QPushButton* button(int id) { return qobject_cast<QPushButton*>(window().control(id)); }
    QComboBox* combo(int id) { return window().combo(id); }

    // Sends press and release straight to the widget. sendEvent returns after the handlers have
    // run, so results can be checked on the next line, and a key the widget ignores travels on to
    // its parents, which is how keys pressed at a list can reach the window.
    void press(QWidget* target, int key, const QString& text = {}) {
        target->setFocus();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
    }
    // One key event per UTF-16 unit. The text box inserts the event's text and not its key code,
    // so Key_A can stand for any character; a line break is sent as Return without text. A
    // character outside the basic plane, such as 😀, would arrive as two events, and tests that
    // need one use setPlainText.
    void typeText(const QString& text) {
        for (QChar c : text) {
            press(window().textEdit(), c == '\n' ? int(Qt::Key_Return) : int(Qt::Key_A),
                  c == '\n' ? QString() : QString(c));
        }
    }
    // A drag enter comes before the drop, as in a real drag, and copy is the one action offered.
    // Sources that also propose a move are built by hand in the tests about them.
    void dropOnto(const QMimeData& mime) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&window(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &drop);
    }
    // The user picks an item of a list: the list changes and tells its handler.
    void choose(int id, int index) {
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is emitted by hand. Leaving it out would change the list without running the
        // dialog's handler.
        combo(id)->setCurrentIndex(index);
        emit combo(id)->activated(index);
    }

    CountingHost host;
    CGlyphorDlg dlg{host};
    std::vector<std::string> messages;
};

// Checks the freshly opened window. Expected positions are given in dialog units and converted by
// the window's own functions, so the numbers hold whatever size a unit has in pixels.
TEST_F(WindowTest, IsBuiltAtTheTemplatePositionsWithItsTexts) {
    GlyphorWindow& w = window();
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Glyphor v1.0"));
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(w.size(), QSize(w.dialogUnitsX(378), w.dialogUnitsY(234)));
    EXPECT_EQ(w.control(kIdSave)->geometry(), QRect(w.dialogUnitsX(292), w.dialogUnitsY(100),
                                                    w.dialogUnitsX(54), w.dialogUnitsY(14)));
    EXPECT_EQ(w.textEdit()->geometry().topLeft(), QPoint(w.dialogUnitsX(31), w.dialogUnitsY(153)));
    EXPECT_EQ(button(kIdSave)->text(), QString::fromUtf8("保存图像"));
    EXPECT_EQ(button(kIdCopy)->text(), QString::fromUtf8("复制图像"));
    EXPECT_EQ(button(kIdLoad)->text(), QString::fromUtf8("载入图像"));
    EXPECT_EQ(qobject_cast<QCheckBox*>(w.control(kIdAutoExtend))->text(),
              QString::fromUtf8("自动扩张"));

    // The defaults that other tests build on: 4 pixels a module, level M, automatic version and
    // UTF-8. Changing one of them changes the sizes and versions expected further down.
    EXPECT_EQ(combo(kIdModuleSize)->currentText(), "4");
    EXPECT_EQ(combo(kIdEcLevel)->currentText(), "M(15%)");
    EXPECT_EQ(combo(kIdVersion)->currentText(), QString::fromUtf8("自动"));
    // Automatic plus versions 1 to 40, so an index in this list is also the version number.
    EXPECT_EQ(combo(kIdVersion)->count(), 41);
    EXPECT_EQ(combo(kIdMask)->currentText(), QString::fromUtf8("自动"));
    EXPECT_EQ(combo(kIdCharset)->currentText(), "UTF-8");
    EXPECT_EQ(combo(kIdInputType)->currentText(), QString::fromUtf8("文本"));
    // Without text there is no symbol to save or copy, while loading is possible from the start.
    EXPECT_FALSE(button(kIdSave)->isEnabled());
    EXPECT_FALSE(button(kIdCopy)->isEnabled());
    EXPECT_TRUE(button(kIdLoad)->isEnabled());
    auto* check = qobject_cast<QCheckBox*>(w.control(kIdAutoExtend));
    // Ticked but greyed: extending to a larger version has a meaning only once a version is fixed,
    // so the box is enabled when the list leaves automatic.
    EXPECT_TRUE(check->isChecked());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_EQ(label(kIdSizeLabel), "0 x 0");
    EXPECT_EQ(label(kIdVersionLabel), "");
    EXPECT_EQ(host.paints, 1);  // the empty preview, no symbol
}

// Types key by key, to see that each change of the text makes a new symbol at once and that
// labels, buttons and the m_strText member follow.
TEST_F(WindowTest, TypingRegeneratesAndFillsTheLabels) {
    typeText("HELLO");
    // The empty preview of the new window counts 1 and the five letters add 5, which makes 6.
    EXPECT_EQ(host.paints, 6);  // once per keystroke
    EXPECT_EQ(label(kIdVersionLabel), "(1)");
    EXPECT_EQ(label(kIdMaskLabel).size(), 3);
    EXPECT_TRUE(label(kIdMaskLabel).startsWith('('));
    // Version 1 is 21 modules wide; with a quiet zone of 4 on both sides that is 29, and at 4
    // pixels a module 29 x 4 = 116.
    EXPECT_EQ(label(kIdSizeLabel), "116 x 116");
    EXPECT_TRUE(button(kIdSave)->isEnabled());
    EXPECT_EQ(dlg.m_strText, "HELLO");

    const QImage shown = window().preview()->surface();
    ASSERT_FALSE(shown.isNull());
    const int s = std::min(shown.width(), shown.height());
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(s * 5 / 29, s * 5 / 29), qRgb(0, 0, 0));  // inside the finder

    typeText("\n");  // Return in the text box is a line break, held as CR LF
    EXPECT_EQ(window().textEdit()->toPlainText(), "HELLO\n");
    EXPECT_EQ(dlg.m_strText, "HELLO\r\n");
}

// By default a QDialog closes on Escape and clicks its default button on Return. The keys are sent
// from lists, a button and the text box, since each kind of widget may handle or pass on a key in
// its own way.
TEST_F(WindowTest, ReturnAndEscapeNeverEndTheDialog) {
    const int paints = host.paints;
    press(combo(kIdEcLevel), Qt::Key_Return);
    press(button(kIdLoad), Qt::Key_Return);
    press(window().textEdit(), Qt::Key_Escape);
    press(combo(kIdVersion), Qt::Key_Escape);
    QApplication::processEvents();
    // This is the check that shows the dialog stayed open: result() is 0 as well after a QDialog
    // was rejected.
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(window().result(), 0);
    EXPECT_TRUE(messages.empty());  // the load button was not pressed by Return
    EXPECT_EQ(host.paints, paints);
    EXPECT_EQ(window().textEdit()->toPlainText(), "");
}

// A handler that fills a widget from code must not set off the handlers of that widget, or one
// choice by the user would regenerate the symbol several times. The paint count makes such extra
// rounds visible.
TEST_F(WindowTest, ListsFromCodeRaiseNoNotification) {
    typeText("A");
    int paints = host.paints;
    // Entry 1 is the card form. Its handler writes the field template into the text box, a change
    // of text that by itself would bring a second paint.
    choose(kIdInputType, 1);
    EXPECT_EQ(host.paints, paints + 1);  // exactly one regeneration
    EXPECT_EQ(
        window().textEdit()->toPlainText(),
        QString::fromUtf8("->姓名：\n->电话：\n->公司：\n->职位：\n->邮箱：\n->地址：\n->备注："));
    paints = host.paints;
    // The same entry again is not a change: no paint, so text already typed into the form is not
    // replaced by the empty template.
    choose(kIdInputType, 1);
    EXPECT_EQ(host.paints, paints);

    choose(kIdVersion, 5);
    EXPECT_TRUE(window().control(kIdAutoExtend)->isEnabled());
    // Entry 19 stands for 20 pixels a module, as the list starts at 1. Version 40 has 177 modules,
    // 185 with the quiet zone, and 185 x 20 = 3700.
    choose(kIdModuleSize, 19);
    choose(kIdVersion, 40);
    EXPECT_EQ(label(kIdSizeLabel), "3700 x 3700");
    choose(kIdVersion, 0);
    EXPECT_FALSE(window().control(kIdAutoExtend)->isEnabled());
}

TEST_F(WindowTest, SwatchShowsTheChosenColour) {
    typeText("A");
    // Paints the swatch into a picture and takes its centre, away from any frame at the edge.
    auto swatchCentre = [this](int id) {
        SwatchLabel* swatch = window().swatch(id);
        return swatch->grab().toImage().pixel(swatch->width() / 2, swatch->height() / 2);
    };
    EXPECT_EQ(swatchCentre(kIdForeground), qRgb(0, 0, 0));
    EXPECT_EQ(swatchCentre(kIdBackground), qRgb(255, 255, 255));
    std::vector<std::uint32_t> asked;
    // Colours pass through the host as 0x00BBGGRR, with red in the lowest byte, so 0x0000C0 is a
    // dark red and shows up below as qRgb(0xC0, 0, 0). Swapping the order would turn it blue.
    host.colorDialogRunner = [&asked](std::uint32_t initial) {
        asked.push_back(initial);
        return ColorChoice{true, 0x0000C0};
    };
    // The swatch reacts to the release of the button, so a lone release inside its area counts as
    // a click.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window().swatch(kIdForeground), &click);
    // Asked once, and with the colour in use, black, as the dialog's starting value.
    EXPECT_EQ(asked, std::vector<std::uint32_t>{0});
    EXPECT_EQ(swatchCentre(kIdForeground), qRgb(0xC0, 0, 0));
    EXPECT_EQ(dlg.m_crForeground, 0x0000C0u);
}

// Looks at the visible entries alone: the menu also holds items for a loaded text, hidden in a new
// window, and the indexes used here count without them.
TEST_F(WindowTest, AboutBoxComesFromTheContextMenu) {
    QList<QAction*> actions;
    for (QAction* action : window().contextMenu()->actions()) {
        if (action->isVisible()) {
            actions.append(action);
        }
    }
    ASSERT_EQ(actions.size(), 6);
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_EQ(actions[1]->text(), QString::fromUtf8("粘贴图像(&P)\tCtrl+V"));
    EXPECT_EQ(actions[2]->text(), QString::fromUtf8("从屏幕读取(&S)"));
    EXPECT_EQ(actions[3]->text(), QString::fromUtf8("从摄像头扫描(&C)"));
    EXPECT_TRUE(actions[4]->isSeparator());
    EXPECT_EQ(actions[5]->text(), "&About Glyphor...");
    QString caption;
    // Has to be queued before trigger(), which does not return until the box is closed. The timer
    // fires inside the box's own event loop, notes the caption and accepts the box; without it the
    // test would wait there for good.
    QTimer::singleShot(0, [&caption] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            caption = box->windowTitle();
            qobject_cast<QDialog*>(box)->accept();
        }
    });
    actions[5]->trigger();
    EXPECT_EQ(caption, "Glyphor v1.0");
}

// Follows one symbol through both ways out, the file and the clipboard, and compares each with a
// raster computed here from the dialog's own bitmap.
TEST_F(WindowTest, SaveAndCopyGoThroughTheHostsDialogsAndClipboard) {
    typeText("Glyphor");
    test::TempDir dir;
    const std::string path = dir.file("symbol.bmp");
    std::vector<FileDialogRequest> requests;
    host.fileDialogRunner = [&](const FileDialogRequest& r) {
        requests.push_back(r);
        return FileDialogResult{true, path, 1};
    };
    button(kIdSave)->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].open);
    // For typed text the symbol bitmap has one pixel per module, so four times its width gives the
    // picture at the default module size. For version 1 that is 29 x 4 = 116.
    const Raster output =
        makeOutputImage(test::rasterOf(dlg.m_symbolBitmap), 4 * dlg.m_symbolBitmap.width());
    const std::vector<std::uint8_t> expected = encodeBitmapFile(output, false);
    // The file is compared byte for byte, headers included, so a picture with the right pixels but
    // another bitmap layout would fail too.
    EXPECT_EQ(test::readFileBytes(path), std::string(expected.begin(), expected.end()));

    button(kIdCopy)->click();
    EXPECT_TRUE(messages.empty());
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    const QByteArray bmp = mime->data("image/bmp");
    // A complete bitmap file: 14 bytes of file header, 40 of info header, then 4 bytes a pixel. At
    // 116 x 116 this comes to 54 + 53824 = 53878 bytes.
    ASSERT_EQ(bmp.size(), qsizetype(14 + 40 + output.width() * output.height() * 4));
    EXPECT_EQ(bmp.left(2), "BM");
    const QImage pasted = QGuiApplication::clipboard()->image();
    ASSERT_EQ(pasted.size(), QSize(output.width(), output.height()));
    for (int y = 0; y < output.height(); y += 3) {
        // A step of 3 is shorter than a module's 4 pixels, so each module is still sampled at
        // least once in both directions.
        for (int x = 0; x < output.width(); x += 3) {
            // The mask drops the alpha byte, which QImage carries and the raster's colours are
            // compared without.
            ASSERT_EQ(pasted.pixel(x, y) & 0xFFFFFF, output.pixel(x, y)) << x << "," << y;
        }
    }
}

// Saves a symbol, changes the settings and the text, and loads the file back through the button
// and by a drop. Last comes a file that is no picture, which must leave the text loaded before it
// alone.
TEST_F(WindowTest, SavedSymbolComesBackThroughTheFileDialogAndByDrop) {
    typeText(QString::fromUtf8("二维码 Glyphor"));
    test::TempDir dir;
    const std::string path = dir.file("round.bmp");
    host.fileDialogRunner = [&path](const FileDialogRequest&) {
        return FileDialogResult{true, path, 1};
    };
    button(kIdSave)->click();
    // Level and text are both moved away from what was saved, so finding them restored proves that
    // they were read from the picture.
    choose(kIdEcLevel, 3);
    typeText("x");
    const int paints = host.paints;

    button(kIdLoad)->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window().textEdit()->toPlainText(), QString::fromUtf8("二维码 Glyphor"));
    EXPECT_EQ(combo(kIdEcLevel)->currentText(), "M(15%)");
    // Three Chinese characters at 3 bytes each and 8 ASCII characters make 17 bytes, more than the
    // 14 that version 1 holds at level M.
    EXPECT_EQ(combo(kIdVersion)->currentText(), "2");  // 17 bytes of UTF-8 need 2-M
    EXPECT_EQ(label(kIdVersionLabel), "(2)");
    // Version 2 is 25 modules wide, so (25 + 8) x 4 = 132.
    EXPECT_EQ(label(kIdSizeLabel), "132 x 132");
    EXPECT_EQ(host.paints, paints + 1);  // the picture, and no regeneration after it
    EXPECT_EQ(dlg.m_bLoadedImage, 1);

    // Editing turns the loaded picture back into a symbol made from the text, which clears the
    // flag. The drop that follows must therefore set it anew for the check to hold.
    typeText("y");
    EXPECT_EQ(dlg.m_bLoadedImage, 0);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    dropOnto(mime);
    EXPECT_EQ(window().textEdit()->toPlainText(), QString::fromUtf8("二维码 Glyphor"));
    EXPECT_EQ(dlg.m_bLoadedImage, 1);

    const std::string junk = dir.file("junk.bmp");
    test::writeFileBytes(junk, "not a picture");
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(junk))});
    // The failed load reports once and changes nothing: the text from the previous drop is still
    // in the box afterwards.
    dropOnto(mime);
    ASSERT_EQ(messages.size(), 1u);
    // The file's name and the reason on a second line.
    EXPECT_THAT(messages[0], ::testing::StartsWith("提示信息：: 载入图像失败！\r\ncannot read '" +
                                                   junk + "': "));
    EXPECT_EQ(window().textEdit()->toPlainText(), QString::fromUtf8("二维码 Glyphor"));
}

// A round trip through a file for text that the ANSI charset cannot hold. In UTF-8 it comes back
// whole, with an empty warning label, and the line break, which the dialog holds as CR LF, is a
// single one again in the text box.
TEST_F(WindowTest, Utf8LoadShowsCharactersThatCodePage936Lacks) {
    const QString text = QString::fromUtf8("Grüße 한 😀\n二维码");
    // Set in one piece, because typeText would split the emoji into two key events.
    window().textEdit()->setPlainText(text);
    test::TempDir dir;
    const std::string path = dir.file("utf8.bmp");
    host.fileDialogRunner = [&path](const FileDialogRequest&) {
        return FileDialogResult{true, path, 1};
    };
    button(kIdSave)->click();
    typeText("x");

    button(kIdLoad)->click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window().textEdit()->toPlainText(), text);
    EXPECT_EQ(label(kIdCharsetWarning), "");
}

// Saves what the dialog shows through its save button, with the given file type.
void saveThrough(QtDialogHost& host, QPushButton* save, const std::string& path, int filter) {
    // The filter number is the one a real dialog would report for the chosen file type, counted
    // from 1; it takes part in deciding the format written.
    host.fileDialogRunner = [&path, filter](const FileDialogRequest&) {
        return FileDialogResult{true, path, filter};
    };
    // click() runs the handler before it returns, so the file can be read by the caller right
    // away.
    save->click();
}

// Loads path through the load button. Filter 1 of the load dialog covers all the picture types it
// reads, so the same answer serves for bitmaps and PNG files.
void loadThrough(QtDialogHost& host, QPushButton* load, const std::string& path) {
    host.fileDialogRunner = [&path](const FileDialogRequest&) {
        return FileDialogResult{true, path, 1};
    };
    load->click();
}

// What zbarimg reads in an SVG file, drawn into a PNG by librsvg first.
std::optional<std::string> readSvgWithZbarimg(const std::string& svg) {
    // The drawing goes beside the SVG, into the caller's temporary folder. If the conversion fails
    // the result is empty, which compares unequal to an expected text and so fails the test that
    // asked.
    const std::string png = svg + ".png";
    if (test::runProcess({RSVG_CONVERT, "-o", png, svg}).exitCode != 0) {
        return std::nullopt;
    }
    return test::readWithZbarimg(png);
}

// A loaded picture that is not square, with its symbol far to the right, must be kept whole. Code
// that cuts to a square from the left, or saves just the symbol, fails one of the checks.
TEST_F(WindowTest, WidePictureIsSavedWholeAndReadBack) {
    window().textEdit()->setPlainText("RIGHT SIDE");
    // Ten characters fit version 1, so at 8 pixels a module the symbol is 29 x 8 = 232 wide.
    // Placed below at 1200 - 232 - 50 = 918, it ends at 1150.
    const Raster symbol =
        makeOutputImage(test::rasterOf(dlg.m_symbolBitmap), 8 * dlg.m_symbolBitmap.width());
    Raster picture(1200, 600, makePixel(255, 255, 255));
    picture.copyFrom(symbol, 1200 - symbol.width() - 50, 150, symbol.width(), symbol.height(), 0,
                     0);
    test::TempDir dir;
    const std::string path = dir.file("wide.bmp");
    ASSERT_TRUE(writeBitmapFile(path, picture, false));
    // Replaces the text that made the symbol, so that nothing of it is left in the window when the
    // file is loaded.
    window().textEdit()->setPlainText("x");
    loadThrough(host, button(kIdLoad), path);
    ASSERT_TRUE(messages.empty());
    EXPECT_EQ(label(kIdSizeLabel), "1200 x 600");
    // The save dialog's type 1 is a bitmap and 4 is PNG. Both keep exact pixels, so the file must
    // equal the picture that was put in, and the outside reader must find the same text in it.
    for (const auto& [name, filter] : {std::pair{"whole.bmp", 1}, std::pair{"whole.png", 4}}) {
        SCOPED_TRACE(name);
        const std::string saved = dir.file(name);
        saveThrough(host, button(kIdSave), saved, filter);
        EXPECT_EQ(readPictureFile(saved), picture);
        EXPECT_EQ(test::readWithZbarimg(saved), "RIGHT SIDE");
    }
    // The preview shows all of it: the symbol's dark modules reach its right half.
    const QImage shown = window().preview()->surface();
    // Nine tenths of the width matches column 1080 of the picture, inside the symbol's span of 918
    // to 1150. One black pixel in that column is enough, since its light modules and the margins
    // are white.
    bool darkOnTheRight = false;
    for (int y = 0; y < shown.height(); ++y) {
        darkOnTheRight = darkOnTheRight || shown.pixel(shown.width() * 9 / 10, y) == qRgb(0, 0, 0);
    }
    EXPECT_TRUE(darkOnTheRight);
}

// Checks the two newer formats by their first bytes and through an outside reader. Types 4 and 5
// name PNG and SVG themselves; type 3 is all files, where the extension of the path decides.
TEST_F(WindowTest, PngAndSvgSavesAreReadBack) {
    const QString text = QString::fromUtf8("PNG 与 SVG 二维码");
    window().textEdit()->setPlainText(text);
    test::TempDir dir;
    const struct {
        const char* name;
        int filter;
        bool svg;
    } saves[] = {{"typed.png", 4, false},
                 {"typed.svg", 5, true},
                 {"any.png", 3, false},
                 {"any.svg", 3, true}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        const std::string path = dir.file(save.name);
        saveThrough(host, button(kIdSave), path, save.filter);
        ASSERT_TRUE(messages.empty());
        const std::string bytes = test::readFileBytes(path);
        // The comparison takes four bytes for the PNG signature and five for the XML declaration,
        // the lengths of the two literals.
        EXPECT_EQ(bytes.substr(0, save.svg ? 5 : 4), save.svg ? "<?xml" : "\x89PNG");
        EXPECT_EQ(save.svg ? readSvgWithZbarimg(path) : test::readWithZbarimg(path),
                  text.toStdString());
    }
    // A loaded picture as a vector is the symbol read from it.
    loadThrough(host, button(kIdLoad), dir.file("typed.png"));
    ASSERT_TRUE(messages.empty());
    const std::string svg = dir.file("loaded.svg");
    // What was loaded here is a raster, yet the SVG must be readable again.
    saveThrough(host, button(kIdSave), svg, 5);
    EXPECT_EQ(readSvgWithZbarimg(svg), text.toStdString());
}

// The window reads Micro QR and rMQR symbols into its text box; their version is only
// shown in the label, since the list holds the QR Code versions the dialog makes.
TEST_F(WindowTest, MicroQrAndRmqrLoadWithTheVersionListOnAutomatic) {
    test::TempDir dir;
    const struct {
        std::vector<std::string> options;
        const char* text;
        const char* versionShown;
    } cases[] = {{{"--micro"}, "PART-0042", "(M3)"},
                 {{"--size", "R13x59", "-l", "H"}, "LOT-7 BOX 12", "(R13x59)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The command line program makes these symbols, because the dialog itself can read them
        // but offers no version for them.
        const std::string path = dir.file("symbol.png");
        std::vector<std::string> args = {GLYPHOR_CLI, "encode", "-m", "2", "-o", path};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.text);
        ASSERT_EQ(test::runProcess(args).exitCode, 0);
        // A fixed version and some other text are set first, on each round, so the change back to
        // automatic and the new text must both come from the load.
        choose(kIdVersion, 7);
        typeText("x");
        loadThrough(host, button(kIdLoad), path);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(window().textEdit()->toPlainText(), QString::fromUtf8(c.text));
        EXPECT_EQ(combo(kIdVersion)->currentText(), QString::fromUtf8("自动"));
        EXPECT_EQ(label(kIdVersionLabel), c.versionShown);
    }
}

// Code page 936 and UTF-8 symbols read as their text whichever charset is chosen, and the list
// shows the one that stores the text again.
TEST_F(WindowTest, AnsiAndUtf8SymbolsLoadInEitherMode) {
    test::TempDir dir;
    const std::string ansi = dir.file("ansi.png");
    const std::string utf8 = dir.file("utf8.png");
    ASSERT_EQ(
        test::runProcess({GLYPHOR_CLI, "encode", "--charset", "ansi", "-o", ansi, "你好，二维码"})
            .exitCode,
        0);
    // A symbol from another encoder, so that reading UTF-8 does not depend on how this program
    // writes it.
    ASSERT_EQ(test::runProcess({QRENCODE, "-o", utf8, "你好"}).exitCode, 0);
    // Entry 0 of the charset list is ANSI and entry 1 UTF-8. The choice sets the starting point
    // for the first load of a round; that load turns the list to ANSI, from where the second must
    // bring it back to UTF-8. Between them the two rounds cover a list that already fits and one
    // that has to change.
    for (int chosen : {0, 1}) {
        SCOPED_TRACE(chosen);
        choose(kIdCharset, chosen);
        loadThrough(host, button(kIdLoad), ansi);
        EXPECT_EQ(window().textEdit()->toPlainText(), QString::fromUtf8("你好，二维码"));
        EXPECT_EQ(combo(kIdCharset)->currentText(), "ANSI");
        loadThrough(host, button(kIdLoad), utf8);
        EXPECT_EQ(window().textEdit()->toPlainText(), QString::fromUtf8("你好"));
        EXPECT_EQ(combo(kIdCharset)->currentText(), "UTF-8");
    }
    EXPECT_TRUE(messages.empty());
}

// The text box has drop handling of its own, so a file dropped there must be loaded as on the
// window and not inserted as a path.
TEST_F(WindowTest, FileDroppedOnTheTextBoxLoadsAsACopy) {
    typeText("dropped");
    test::TempDir dir;
    const std::string path = dir.file("dropped.bmp");
    saveThrough(host, button(kIdSave), path, 1);
    window().textEdit()->setPlainText("x");
    // A scroll area receives its drag and drop events at the viewport, so this is the widget to
    // send them to.
    QWidget* box = window().textEdit()->viewport();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // A file manager proposes a move when the user holds Shift, or by its own habit.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::ShiftModifier);
    // The constructor picks an action from those offered; this makes the proposal a move, which
    // the handler then has to change.
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(box, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::ShiftModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(box, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The source reads the action after the drop. Had it stayed a move, a file manager would go on
    // to delete the user's file.
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window().textEdit()->toPlainText(), "dropped");
    EXPECT_EQ(dlg.m_bLoadedImage, 1);
    EXPECT_TRUE(std::filesystem::exists(path));

    // Text from another program is copied in, never moved out of it.
    QMimeData words;
    words.setText(" more");
    // The cursor and the drop position, near the lower right corner of the box, both point behind
    // the last character, so the words are added at the end.
    window().textEdit()->moveCursor(QTextCursor::End);
    QDragEnterEvent textEnter(QPoint(box->width() - 2, box->height() - 2),
                              Qt::CopyAction | Qt::MoveAction, &words, Qt::LeftButton,
                              Qt::NoModifier);
    textEnter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(box, &textEnter);
    EXPECT_EQ(textEnter.dropAction(), Qt::CopyAction);
    QDropEvent textDrop(QPointF(box->width() - 2, box->height() - 2),
                        Qt::CopyAction | Qt::MoveAction, &words, Qt::LeftButton, Qt::NoModifier);
    textDrop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(box, &textDrop);
    EXPECT_TRUE(textDrop.isAccepted());
    EXPECT_EQ(textDrop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(window().textEdit()->toPlainText(), "dropped more");
}

// Answers the next modal dialog of type T once it is up.
template <typename T>
void whenShown(std::function<void(T&)> answer) {
    // Call it before the function that opens the dialog: the timer runs in that dialog's event
    // loop. The answer is copied, as it is used after this function has returned, but whatever it
    // refers to must live until the dialog closes. ASSERT_NE leaves the lambda here and not the
    // test, and the answer itself has to accept or reject the dialog, or the call does not return.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

// The Windows form lists description and pattern in turn, split by bars and closed by two. In Qt's
// form the patterns stand in brackets after the description, separated by spaces in place of
// semicolons. "*.*" becomes "*", since in a Qt pattern the dot would have to be in the name.
TEST(QtDialogHostFilters, BecomeQtNameFiltersThatMatchTheSameFiles) {
    EXPECT_EQ(nameFiltersFromFilter(QString::fromUtf8(
                  "位图格式(*.bmp)|*.bmp|单色位图格式(*.bmp)|*.bmp|所有文件格式 (*.*)|*.*||")),
              QStringList({QString::fromUtf8("位图格式(*.bmp) (*.bmp)"),
                           QString::fromUtf8("单色位图格式(*.bmp) (*.bmp)"),
                           QString::fromUtf8("所有文件格式 (*.*) (*)")}));
    EXPECT_EQ(nameFiltersFromFilter("Pictures|*.bmp;*.png||"),
              QStringList({"Pictures (*.bmp *.png)"}));
    EXPECT_TRUE(nameFiltersFromFilter("").isEmpty());
}

// Runs Qt's own file dialog, without a runner, to see that the request's title and types arrive in
// it and that the answer follows the Windows rules: a missing extension is added and the type is
// counted from 1.
TEST_F(WindowTest, RealSaveDialogAddsTheExtensionAndReportsTheFilter) {
    test::TempDir dir;
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "bmp";
    request.flags = kOfnOverwritePrompt | kOfnHideReadOnly | kOfnPathMustExist;
    request.filter = Utf8ToAnsi("位图格式(*.bmp)|*.bmp|单色位图格式(*.bmp)|*.bmp||");
    request.title = Utf8ToAnsi("保存二维码图片");
    request.initialName = dir.file("first.bmp");
    QString title;
    whenShown<QFileDialog>([&](QFileDialog& d) {
        title = d.windowTitle();
        EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d.nameFilters().size(), 2);
        // Both types have the same pattern, so the answer has to go by position: entry 1 in Qt's
        // list is reported as filter 2.
        d.selectNameFilter(d.nameFilters()[1]);
        d.selectFile(QString::fromStdString(dir.file("symbol")));
        // accept() is protected in QFileDialog but public in QDialog. The call through the base is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog&>(d).accept();  // as its save button does
    });
    FileDialogResult result = host.RunFileDialog(request);
    EXPECT_EQ(title, QString::fromUtf8("保存二维码图片"));
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.path, dir.file("symbol.bmp"));
    EXPECT_EQ(result.filterIndex, 2);

    // The PNG type names a file typed without an extension .png.
    request.filter =
        Utf8ToAnsi("位图格式(*.bmp)|*.bmp|所有文件格式 (*.*)|*.*|PNG 图像(*.png)|*.png||");
    // Type 3 is PNG and gives typed.png. Type 2 is all files, which has no extension to offer, so
    // the request's default applies and gives typed.bmp.
    for (int type : {3, 2}) {
        whenShown<QFileDialog>([&](QFileDialog& d) {
            // As the user picks it in the list of types.
            auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            // Qt counts its list from 0, the request's types from 1. Changing the index alone does
            // not raise the signals that a user's choice does, hence the two that follow.
            types->setCurrentIndex(type - 1);
            emit types->activated(type - 1);  // the signals a click in the list raises
            emit types->textActivated(types->currentText());
            d.selectFile(QString::fromStdString(dir.file("typed")));
            static_cast<QDialog&>(d).accept();
        });
        result = host.RunFileDialog(request);
        EXPECT_EQ(result.path, dir.file(type == 3 ? "typed.png" : "typed.bmp"));
        EXPECT_EQ(result.filterIndex, type);
    }

    // A cancelled dialog gives an empty path and filter 1, whatever was picked in the runs before
    // it.
    whenShown<QFileDialog>([](QFileDialog& d) { d.reject(); });
    result = host.RunFileDialog(request);
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.path, "");
    EXPECT_EQ(result.filterIndex, 1);
}

// The title is handed over in the ANSI charset, the items in UTF-8. The answer is the chosen row
// counted from 0, or -1 after a cancel.
TEST_F(WindowTest, RealListOfSymbolsToChooseFrom) {
    whenShown<QInputDialog>([](QInputDialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("选择要载入的二维码"));
        EXPECT_EQ(d.comboBoxItems(), QStringList({"A", QString::fromUtf8("第二")}));
        d.setTextValue(QString::fromUtf8("第二"));
        d.accept();
    });
    EXPECT_EQ(host.ChooseItem(Utf8ToAnsi("选择要载入的二维码"), {"A", "第二"}), 1);
    whenShown<QInputDialog>([](QInputDialog& d) { d.reject(); });
    EXPECT_EQ(host.ChooseItem(Utf8ToAnsi("选择要载入的二维码"), {"A", "B"}), -1);
    // Two symbols of the same text are told apart by their row.
    whenShown<QInputDialog>([](QInputDialog& d) {
        auto* list = d.findChild<QListView*>();
        ASSERT_NE(list, nullptr);
        // Row 2 is chosen in the view itself. Looking the text "A" up among the items would find
        // row 0.
        list->setCurrentIndex(list->model()->index(2, 0));
        d.accept();
    });
    EXPECT_EQ(host.ChooseItem(Utf8ToAnsi("选择要载入的二维码"), {"A", "B", "A"}), 2);
}

TEST_F(WindowTest, RealColourDialogAndMessageBox) {
    whenShown<QColorDialog>([](QColorDialog& d) {
        EXPECT_EQ(d.currentColor(), QColor(0x10, 0x20, 0x30));
        d.setCurrentColor(QColor(0xAA, 0xBB, 0xCC));
        d.accept();
    });
    // Red is the low byte: 0x302010 is red 0x10, green 0x20, blue 0x30, as the answer above
    // expects. The choice comes back the same way, with red 0xAA at the end of 0xCCBBAA.
    const ColorChoice chosen = host.RunColorDialog(0x302010);
    EXPECT_TRUE(chosen.accepted);
    EXPECT_EQ(chosen.color, 0xCCBBAAu);
    whenShown<QColorDialog>([](QColorDialog& d) { d.reject(); });
    EXPECT_FALSE(host.RunColorDialog(0).accepted);

    // Takes away the fixture's recorder, so that the call below opens a real message box.
    host.messageBoxRunner = nullptr;
    whenShown<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8("提示信息："));
        EXPECT_EQ(box.text(), QString::fromUtf8("保存图像失败！"));
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(host.MessageBox(Utf8ToAnsi("保存图像失败！"), Utf8ToAnsi("提示信息："), kMbOk),
              kIdOk);
}

// Pastes through the window's shortcut and through the menu: first with no picture on the
// clipboard, which must leave the text alone, then with a symbol in a wide transparent border.
TEST_F(WindowTest, PastedPictureLoadsAsALoadedFile) {
    typeText(QString::fromUtf8("粘贴 QR"));
    const Raster symbol =
        makeOutputImage(test::rasterOf(dlg.m_symbolBitmap), 4 * dlg.m_symbolBitmap.width());
    QImage picture(symbol.width() + 40, symbol.height() + 40, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);  // a transparent border reads as white, as in a PNG file
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            // The raster's colour has no alpha, so the top byte is set to make the symbol opaque.
            // The offset of 20 centres it in a picture 40 pixels larger.
            picture.setPixel(x + 20, y + 20, 0xFF000000u | symbol.pixel(x, y));
        }
    }
    typeText("x");

    QGuiApplication::clipboard()->setText("no picture");
    press(combo(kIdMask), Qt::Key_V, QString());  // no Ctrl: nothing
    EXPECT_TRUE(messages.empty());
    // Ctrl+V carries the control character 0x16 as its text, as a keyboard sends it. The event
    // goes to a list, which has no paste of its own, so the window has to act on it.
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    combo(kIdMask)->setFocus();
    QApplication::sendEvent(combo(kIdMask), &paste);
    EXPECT_EQ(messages, std::vector<std::string>{
                            "提示信息：: 载入图像失败！\r\nthe clipboard holds no picture"});
    EXPECT_EQ(window().textEdit()->toPlainText(), QString::fromUtf8("粘贴 QRx"));

    QGuiApplication::clipboard()->setImage(picture);
    QApplication::sendEvent(combo(kIdMask), &paste);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(window().textEdit()->toPlainText(), QString::fromUtf8("粘贴 QR"));
    // A loaded picture is shown with its own size: 9 bytes of text fit version 1, 116 pixels wide,
    // and the border makes it 156 x 156.
    EXPECT_EQ(label(kIdSizeLabel), QStringLiteral("%1 x %1").arg(picture.width()));
    EXPECT_EQ(dlg.m_bLoadedImage, 1);
    // The corner lies in the transparent border, so it must have been turned to white and not to
    // black, the colour behind a fully transparent pixel.
    EXPECT_EQ(dlg.m_symbolBitmap.rgb(0, 0), 0xFFFFFFu);

    // The context menu's item reads the picture too.
    window().textEdit()->moveCursor(QTextCursor::End);
    typeText("y");
    EXPECT_EQ(window().textEdit()->toPlainText(), QString::fromUtf8("粘贴 QRy"));
    // Entry 1 is the paste item, after the separator at 0. The index counts hidden items too, so
    // one placed before it would shift it.
    window().contextMenu()->actions()[1]->trigger();
    EXPECT_EQ(window().textEdit()->toPlainText(), QString::fromUtf8("粘贴 QR"));
    EXPECT_EQ(messages.size(), 1u);
}

// The window's own drop handling, apart from that of the text box: it takes a proposed move as a
// copy, and the source file must still exist afterwards.
TEST_F(WindowTest, DropIsAcceptedAsACopyOnly) {
    typeText("drop");
    test::TempDir dir;
    const std::string path = dir.file("dropped.bmp");
    host.fileDialogRunner = [&path](const FileDialogRequest&) {
        return FileDialogResult{true, path, 1};
    };
    button(kIdSave)->click();
    typeText("x");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // A file manager proposes a move when the user holds Shift, or by its own habit.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::ShiftModifier);
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::ShiftModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&window(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(window().textEdit()->toPlainText(), "drop");
    EXPECT_TRUE(std::filesystem::exists(path));

    // A source that offers nothing but a move is refused.
    QDropEvent moveOnly(QPointF(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Cleared beforehand, so that an accepted event could only be the handler's doing.
    moveOnly.setAccepted(false);
    QApplication::sendEvent(&window(), &moveOnly);
    EXPECT_FALSE(moveOnly.isAccepted());
}

// Opens the real load dialog and cancels it. The first type covers all readable pictures and is
// the one selected; a cancel is no failure, so no message may appear.
TEST_F(WindowTest, LoadDialogOpensOnEveryPictureItReads) {
    QStringList filters;
    QString selected;
    whenShown<QFileDialog>([&](QFileDialog& d) {
        filters = d.nameFilters();
        selected = d.selectedNameFilter();
        d.reject();
    });
    button(kIdLoad)->click();
    ASSERT_EQ(filters.size(), 3);
    EXPECT_EQ(
        filters[0],
        QString::fromUtf8(
            "图像文件(*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff;*.pbm;*.pgm;*.ppm;*.pnm) "
            "(*.bmp *.png *.jpg *.jpeg *.gif *.webp *.tif *.tiff *.pbm *.pgm *.ppm *.pnm)"));
    // With the patterns hidden the dialog names the filter by its description.
    EXPECT_EQ(selected, QString::fromUtf8("图像文件(*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*."
                                          "tiff;*.pbm;*.pgm;*.ppm;*.pnm)"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(WindowTest, ReplacedCharactersAndTooLongTextsAreShown) {
    // Entry 0 is ANSI. Characters it lacks are stored as question marks, and the user is told so
    // in a label and pointed to UTF-8 by a tool tip; changing to UTF-8 must remove both.
    choose(kIdCharset, 0);
    window().textEdit()->setPlainText(QString::fromUtf8("Grüße 😀"));
    EXPECT_EQ(label(kIdCharsetWarning), QString::fromUtf8("部分字符已替换为“?”"));
    EXPECT_TRUE(window().control(kIdCharsetWarning)->isVisible());
    EXPECT_TRUE(window().textEdit()->toolTip().contains("UTF-8"));
    choose(kIdCharset, 1);
    EXPECT_EQ(label(kIdCharsetWarning), "");
    EXPECT_EQ(window().textEdit()->toolTip(), "");

    // A fixed version comes first, because the auto-extend box is disabled while the version is
    // automatic and click() does nothing on a disabled button.
    choose(kIdVersion, 1);
    qobject_cast<QCheckBox*>(window().control(kIdAutoExtend))->click();
    // One byte over the 14 that version 1 holds at level M. With extending turned off no larger
    // version is tried, so there is no symbol, the size is 0 x 0 and the preview's tool tip gives
    // both numbers.
    window().textEdit()->setPlainText(QString(15, 'a'));
    EXPECT_EQ(label(kIdSizeLabel), "0 x 0");
    EXPECT_EQ(window().preview()->toolTip(),
              QString::fromUtf8("文本过长：版本 1、纠错等级 M 最多 14 字节，现有 15 字节"));
}

TEST_F(WindowTest, QtsOwnButtonsSpeakChineseInAChineseLocale) {
    // English needs no translator, so null is the regular answer here. For Chinese, null means
    // that Qt's translation files are not installed.
    EXPECT_EQ(installQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::English)),
              nullptr);
    QTranslator* chinese = installQtTranslations(*QCoreApplication::instance(),
                                                 QLocale(QLocale::Chinese, QLocale::China));
    ASSERT_NE(chinese, nullptr) << "qt6-translations-l10n is missing";
    QMessageBox box(QMessageBox::NoIcon, "t", "m", QMessageBox::Ok | QMessageBox::Cancel);
    const QString ok = box.button(QMessageBox::Ok)->text();
    const QString cancel = box.button(QMessageBox::Cancel)->text();
    QFileDialog files(nullptr);
    // Qt's own widgets are needed: a native dialog has no QDialogButtonBox to find.
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto* buttons = files.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    const QString open = buttons->button(QDialogButtonBox::Open)->text();
    // The texts were copied while the translator was in place. It is removed and deleted by the
    // caller, since later tests in this process expect Qt's English texts, such as the "OK" of the
    // About box.
    QCoreApplication::removeTranslator(chinese);
    delete chinese;
    EXPECT_EQ(ok, QString::fromUtf8("确定"));
    EXPECT_EQ(cancel, QString::fromUtf8("取消"));
    EXPECT_EQ(open, QString::fromUtf8("打开(&O)"));
}

// Walks the focus once round with Tab and notes the control ids. The last expected entry repeats
// the first, which shows that the ring closes. The text box is part of it, so it has to hand Tab
// on and not insert it.
TEST_F(WindowTest, TabFollowsTheLayoutByRows) {
    // Disabled controls are left out of the Tab order. The text enables save and copy, and the
    // fixed version enables the auto-extend box.
    typeText("TAB");
    choose(kIdVersion, 2);  // every control enabled
    combo(kIdEcLevel)->setFocus();
    const std::vector<int> expected = {kIdEcLevel,    kIdModuleSize, kIdVersion,   kIdForeground,
                                       kIdBackground, kIdAutoExtend, kIdCopy,      kIdSave,
                                       kIdMask,       kIdLoad,       kIdInputType, kIdCharset,
                                       kIdText,       kIdEcLevel};
    std::vector<int> visited = {window().controlId(window().focusWidget())};
    for (std::size_t i = 1; i < expected.size(); ++i) {
        // The focus moves with each key, so the widget to send the next one to is asked for anew.
        QWidget* focused = window().focusWidget();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focused, &tab);
        visited.push_back(window().controlId(window().focusWidget()));
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(WindowTest, KeyboardReachesSwatchesMenusAndCommands) {
    std::vector<std::uint32_t> asked;
    host.colorDialogRunner = [&asked](std::uint32_t initial) {
        asked.push_back(initial);
        return ColorChoice{};
    };
    // One key for each swatch, Space and Return, and each must ask with the colour of its own
    // swatch, black for the foreground and white for the background.
    press(window().swatch(kIdForeground), Qt::Key_Space, " ");
    press(window().swatch(kIdBackground), Qt::Key_Return);
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{0x000000, 0xFFFFFF}));

    // The Menu key and Shift+F10 open the dialog's menu at a list.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        combo(kIdMask)->setFocus();
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(combo(kIdMask), &down);
        QApplication::processEvents();
        EXPECT_TRUE(window().contextMenu()->isVisible()) << key;
        // Hidden again after each round, so the second key combination cannot pass on a menu the
        // first one left open.
        window().contextMenu()->hide();
    }

    std::vector<FileDialogRequest> requests;
    host.fileDialogRunner = [&requests](const FileDialogRequest& r) {
        requests.push_back(r);
        return FileDialogResult{};
    };
    auto shortcut = [this](QWidget* at, int key, Qt::KeyboardModifiers modifiers) {
        at->setFocus();
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(at, &down);
    };
    // The shortcuts are sent from the text box as well as from a list, because a text box handles
    // many keys itself before the window sees them.
    shortcut(window().textEdit(), Qt::Key_O, Qt::ControlModifier);
    // Saving needs a symbol, and without text there is none.
    typeText("KEYS");
    shortcut(combo(kIdMask), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].open);
    EXPECT_FALSE(requests[1].open);
    // Emptied first, so the picture found below must come from this copy. The shortcut has Shift
    // in it, as plain Ctrl+C copies the selected text in the box.
    QGuiApplication::clipboard()->clear();
    shortcut(window().textEdit(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->image().width(), 4 * dlg.m_nImageSide);
    EXPECT_TRUE(messages.empty());
}

// In the text box Ctrl+V has to choose by content: a picture or a copied file is loaded as a
// symbol, plain text is inserted.
TEST_F(WindowTest, CtrlVInTheTextBoxPastesAPictureOrACopiedFile) {
    typeText("PASTED");
    test::TempDir dir;
    const std::string path = dir.file("copied.png");
    saveThrough(host, button(kIdSave), path, 4);
    QImage picture(QString::fromStdString(path));
    ASSERT_FALSE(picture.isNull());
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));

    window().textEdit()->setPlainText("x");
    QGuiApplication::clipboard()->setImage(picture);  // a picture without text
    window().textEdit()->setFocus();
    QApplication::sendEvent(window().textEdit(), &paste);
    EXPECT_EQ(window().textEdit()->toPlainText(), "PASTED");
    EXPECT_EQ(dlg.m_bLoadedImage, 1);

    // A file manager's copy: the file as text/uri-list, its name as text.
    window().textEdit()->setPlainText("x");
    // Made with new and not deleted here, because the clipboard takes ownership in setMimeData.
    auto* file = new QMimeData;
    file->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // Both forms are on offer, and the file has to win: going by the text would put the path into
    // the box. m_strLoadPath below confirms that the load went by the file.
    file->setText(QString::fromStdString(path));
    QGuiApplication::clipboard()->setMimeData(file);
    QApplication::sendEvent(window().textEdit(), &paste);
    EXPECT_EQ(window().textEdit()->toPlainText(), "PASTED");
    EXPECT_EQ(dlg.m_strLoadPath, path);

    // Text is pasted as text.
    window().textEdit()->setPlainText("");
    QGuiApplication::clipboard()->setText("words");
    QApplication::sendEvent(window().textEdit(), &paste);
    EXPECT_EQ(window().textEdit()->toPlainText(), "words");
    EXPECT_TRUE(messages.empty());
}

TEST_F(WindowTest, EveryControlHasANameForScreenReaders) {
    // Exact names for the controls a user works with or reads values from. Ids missing here, such
    // as the warnings, just need a name that is not empty.
    const std::map<int, const char*> names = {
        {kIdText, "文本信息"},       {kIdEcLevel, "纠错等级"},    {kIdVersion, "版本"},
        {kIdMask, "掩码"},           {kIdModuleSize, "模块大小"}, {kIdSave, "保存图像"},
        {kIdAutoExtend, "自动扩张"}, {kIdPreview, "图像预览"},    {kIdSizeLabel, "实际图像大小"},
        {kIdCopy, "复制图像"},       {kIdForeground, "前景"},     {kIdBackground, "背景"},
        {kIdLoad, "载入图像"},       {kIdCharset, "字符集"},      {kIdInputType, "输入类型"},
    };
    // Takes the ids from kIdText to kIdContrastWarning as one run without gaps, so a new id inside
    // it must have a control with a name.
    for (int id = kIdText; id <= kIdContrastWarning; ++id) {
        QWidget* widget = window().control(id);
        ASSERT_NE(widget, nullptr) << id;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr) << id;
        QString name = accessible->text(QAccessible::Name);
        if (qobject_cast<QComboBox*>(widget) != nullptr) {
            // A list's name on Linux is its item; what it is comes from its label.
            const auto labels = accessible->relations(QAccessible::Label);
            ASSERT_EQ(labels.size(), 1) << id;
            name = labels.first().first->text(QAccessible::Name);
        }
        EXPECT_FALSE(name.isEmpty()) << id;
        if (names.count(id) != 0) {
            EXPECT_EQ(name, QString::fromUtf8(names.at(id))) << id;
        }
    }
    QStringList groups;
    for (const auto* group : window().findChildren<QGroupBox*>()) {
        // The interface query takes a plain pointer, hence the cast. Both lists are sorted before
        // they are compared, since the order of the child widgets is of no concern.
        groups.append(QAccessible::queryAccessibleInterface(const_cast<QGroupBox*>(group))
                          ->text(QAccessible::Name));
    }
    groups.sort();
    QStringList expected = {QString::fromUtf8("纠错等级"), QString::fromUtf8("版本"),
                            QString::fromUtf8("掩码"),     QString::fromUtf8("模块大小"),
                            QString::fromUtf8("文本信息"), QString::fromUtf8("操作"),
                            QString::fromUtf8("图像预览")};
    expected.sort();
    EXPECT_EQ(groups, expected);
}

// Takes the colours through both warnings and back. The warning is judged from the two colours
// together, so each step depends on what the step before left.
TEST_F(WindowTest, ContrastWarningShowsAboveThePreview) {
    QLabel* warning = qobject_cast<QLabel*>(window().control(kIdContrastWarning));
    EXPECT_FALSE(warning->isVisible());
    host.colorDialogRunner = [](std::uint32_t) { return ColorChoice{true, 0xFFFFFF}; };
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    // White on the white background: no contrast at all.
    QApplication::sendEvent(window().swatch(kIdForeground), &click);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), QString::fromUtf8("前景与背景对比度过低，可能无法识读"));
    host.colorDialogRunner = [](std::uint32_t) { return ColorChoice{true, 0x000000}; };
    // The foreground is still white, so a black background gives full contrast but an inverted
    // symbol, which has a warning of its own.
    QApplication::sendEvent(window().swatch(kIdBackground), &click);
    EXPECT_EQ(warning->text(), QString::fromUtf8("浅色模块在深色背景上，部分识读器无法识读"));
    // Across the top of the preview, its one line whole.
    const QRect preview = window().preview()->geometry();
    EXPECT_TRUE(preview.intersects(warning->geometry()));
    EXPECT_LT(warning->geometry().bottom(), preview.center().y());
    // The label is at least as wide as its text asks for, so nothing is cut off. The two checks
    // before place it over the preview, in its upper half.
    EXPECT_LE(warning->sizeHint().width(), warning->width());
    host.colorDialogRunner = [](std::uint32_t) { return ColorChoice{true, 0xFFFFFF}; };
    // White on white again for a moment; the warning goes away once the foreground is black.
    QApplication::sendEvent(window().swatch(kIdBackground), &click);
    host.colorDialogRunner = [](std::uint32_t) { return ColorChoice{true, 0x000000}; };
    QApplication::sendEvent(window().swatch(kIdForeground), &click);
    EXPECT_FALSE(warning->isVisible());
}

TEST_F(WindowTest, AboutBoxButtonIsQtsOwnInEitherLanguage) {
    CAboutDlg english;
    // Built before the Chinese translator is installed, so its button has Qt's English text. The
    // second box is built afterwards and takes the translated one, while the title stays the same
    // in both.
    auto box = host.BuildAboutBox(english);
    auto* buttons = box->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), "OK");
    EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isDefault());
    EXPECT_EQ(box->windowTitle(), "Glyphor v1.0");
    QTranslator* chinese = installQtTranslations(*QCoreApplication::instance(),
                                                 QLocale(QLocale::Chinese, QLocale::China));
    ASSERT_NE(chinese, nullptr) << "qt6-translations-l10n is missing";
    CAboutDlg about;
    auto chineseBox = host.BuildAboutBox(about);
    const QString ok =
        chineseBox->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text();
    QCoreApplication::removeTranslator(chinese);
    delete chinese;
    EXPECT_EQ(ok, QString::fromUtf8("确定"));
    EXPECT_EQ(chineseBox->windowTitle(), "Glyphor v1.0");
}

TEST_F(WindowTest, LoadedTextIsCopiedAndItsLinkOpenedFromTheMenu) {
    // Finds an entry by its text, hidden ones included; these two are hidden until a symbol has
    // been loaded.
    auto action = [this](const QString& text) -> QAction* {
        for (QAction* a : window().contextMenu()->actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        return nullptr;
    };
    QAction* copyText = action(QString::fromUtf8("复制文本"));
    QAction* openLink = action(QString::fromUtf8("打开链接"));
    ASSERT_NE(copyText, nullptr);
    ASSERT_NE(openLink, nullptr);
    EXPECT_FALSE(copyText->isVisible());
    EXPECT_FALSE(openLink->isVisible());

    // A link with Chinese characters in its path, to see that these survive encoding, reading and
    // the way into a QUrl.
    window().textEdit()->setPlainText(QString::fromUtf8("https://example.org/路径"));
    test::TempDir dir;
    const std::string path = dir.file("link.png");
    saveThrough(host, button(kIdSave), path, 4);
    window().textEdit()->setPlainText("x");
    loadThrough(host, button(kIdLoad), path);
    EXPECT_TRUE(copyText->isVisible());
    EXPECT_TRUE(openLink->isVisible());
    copyText->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("https://example.org/路径"));
    QList<QUrl> opened;
    // Takes the place of the system's browser. Returning true reports that the link was opened, so
    // the dialog has no reason to complain.
    host.urlOpener = [&opened](const QUrl& url) {
        opened.append(url);
        return true;
    };
    openLink->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].host(), "example.org");
    EXPECT_EQ(opened[0].path(), QString::fromUtf8("/路径"));
    // After an edit the text is no longer that of the loaded symbol, so the copy item must go
    // again.
    typeText("x");
    EXPECT_FALSE(copyText->isVisible());
    EXPECT_TRUE(messages.empty());
}

// Two runs of the program: what the first chose, the second starts with.
TEST(WindowSettings, AreKeptAcrossTwoStarts) {
    test::TempDir dir;
    {
        // The inner scope ends the first run completely: dialog and host are gone before the
        // second pair is made, so what that one knows must come from the stored settings.
        QtDialogHost host;
        CGlyphorDlg dlg{host};
        // DoModal blocks until the window closes, so the whole session is queued beforehand and
        // runs inside its event loop.
        QTimer::singleShot(0, [&] {
            GlyphorWindow& w = host.window();
            // The indexes give Q, version 5, mask 2, 8 pixels and ANSI. The mask list has
            // automatic at 0, so entry 3 is mask 2; the module sizes start at 1, so entry 7 is 8.
            for (const auto& [id, index] :
                 {std::pair{kIdEcLevel, 2}, std::pair{kIdVersion, 5}, std::pair{kIdMask, 3},
                  std::pair{kIdModuleSize, 7}, std::pair{kIdCharset, 0}}) {
                w.combo(id)->setCurrentIndex(index);
                emit w.combo(id)->activated(index);
            }
            host.colorDialogRunner = [](std::uint32_t) { return ColorChoice{true, 0x204080}; };
            dlg.OnForegroundColor();
            w.textEdit()->setPlainText("remembered");
            const std::string path = dir.file("saved.bmp");
            // The path is captured by value, because the runner stays with the host after this
            // lambda and its local string have ended.
            host.fileDialogRunner = [path](const FileDialogRequest&) {
                return FileDialogResult{true, path, 1};
            };
            // Saving is part of the session for its folder, which the next start must offer again.
            dlg.OnSaveImage();
            w.close();  // the window's close button
        });
        host.DoModal(dlg);
    }
    QtDialogHost host;
    CGlyphorDlg dlg{host};
    FileDialogRequest asked;
    QTimer::singleShot(0, [&] {
        GlyphorWindow& w = host.window();
        EXPECT_EQ(w.combo(kIdEcLevel)->currentText(), "Q(25%)");
        EXPECT_EQ(w.combo(kIdVersion)->currentText(), "5");
        EXPECT_EQ(w.combo(kIdMask)->currentText(), "2");
        EXPECT_EQ(w.combo(kIdModuleSize)->currentText(), "8");
        EXPECT_EQ(w.combo(kIdCharset)->currentText(), "ANSI");
        EXPECT_TRUE(w.control(kIdAutoExtend)->isEnabled());
        // The colour is asked of the dialog in the same 0x00BBGGRR form in which it was chosen.
        EXPECT_EQ(dlg.OnCtlColor(kIdForeground), 0x204080u);
        EXPECT_EQ(w.textEdit()->toPlainText(), "");  // the text is not kept
        host.fileDialogRunner = [&asked](const FileDialogRequest& r) {
            asked = r;
            return FileDialogResult{};
        };
        dlg.OnSaveImage();
        w.close();
    });
    host.DoModal(dlg);
    // The folder of the first run's file, taken from the request that the second run's save dialog
    // received.
    EXPECT_EQ(asked.initialFolder, dir.path().string());
    QSettings(QStringLiteral("Glyphor"), QStringLiteral("glyphor")).clear();  // for the tests after
}

// scripts/screenshot.sh has it write the README's pictures into docs/.
TEST_F(WindowTest, ScreenshotForReview) {
    // Without the variable the pictures go to the build folder, so an ordinary test run leaves the
    // source tree unchanged.
    const QString dir = qEnvironmentVariableIsEmpty("GLYPHOR_SCREENSHOT_DIR")
                            ? QStringLiteral(GLYPHOR_BINARY_DIR)
                            : qEnvironmentVariable("GLYPHOR_SCREENSHOT_DIR");
    typeText(QString::fromUtf8("Glyphor 二维码生成与识别"));
    // grab() paints the widget into a picture by itself, so this works without a screen.
    const QImage shot = window().grab().toImage();
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/glyphor_window.png")));
    CAboutDlg about;
    const std::unique_ptr<QDialog> box = host.BuildAboutBox(about);
    EXPECT_EQ(box->windowTitle(), "Glyphor v1.0");
    EXPECT_TRUE(box->grab().toImage().save(dir + QStringLiteral("/glyphor_about.png")));
}

}  // namespace
}  // namespace glyphor

// The application has to outlive every widget and go before the libraries unload.
int main(int argc, char** argv) {
    // Listing the tests happens outside CTest's environment too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // QApplication picks its platform plugin when it is constructed, so the variable must be
        // set before that. A value already given is respected, which allows a run on a real
        // display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Kept settings go to a folder of the run's own, never the user's.
    const QTemporaryDir settings;
    // Has to come before a QSettings object is made, as setPath has no effect on existing ones.
    // The folder object is declared ahead of the application and so is destroyed, and its folder
    // removed, after it.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QApplication application(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    // The result becomes the exit code, by which the caller sees that a test has failed.
    return RUN_ALL_TESTS();
}
