#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "app/glyphor_dlg.h"
#include "app/qt/glyphor_window.h"
#include "app/qt/qt_dialog_host.h"

namespace glyphor {
namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "glyphor_window_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

TEST(GlyphorWindow, Screenshot) {
    application();
    QtDialogHost host;
    CGlyphorDlg dlg(host);
    host.Attach(dlg);
    host.window().show();
    QApplication::processEvents();
    const QImage shot = host.window().grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral(GLYPHOR_BINARY_DIR "/glyphor_window.png")));
}

}  // namespace
}  // namespace glyphor
