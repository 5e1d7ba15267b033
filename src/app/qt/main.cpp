/*
 * Starts the program: help and version requests are answered on standard output, and otherwise Qt,
 * its translations and the icon are set up before the application object runs on the Qt host. The
 * order matters, because widgets and pixmaps need the QApplication.
 */
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "glyphor/version.h"
#include "glyphor_app.h"
#include "qt/glyphor_icon.h"
#include "qt/qt_dialog_host.h"
#include "qt/qt_translations.h"

namespace {

// Answered before Qt starts, so that they work without a display and open no window.
bool answeredOnTheCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Nothing after this counts as an option here: "glyphor -- --help" goes on to start Qt.
        if (arg == "--") {
            return false;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(
                "usage: glyphor [FILE]\n"
                "Makes QR Code symbols and reads them from pictures, in a dialog window.\n"
                "With FILE (BMP, PNG, JPEG, GIF, WebP, TIFF or PNM), starts with that\n"
                "picture loaded.\n"
                "\n"
                "  -h, --help     print this text and exit\n"
                "  -V, --version  print the program's version and exit\n"
                "Qt's own options (-platform offscreen, ...) are taken as well.\n",
                stdout);
            return true;
        }
        if (arg == "--version" || arg == "-V") {
            std::printf("glyphor %s\n", GLYPHOR_VERSION_STRING);
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (answeredOnTheCommandLine(argc, argv)) {
        // Output is buffered, so a full disk may show only at the flush; the exit code then
        // reports it.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QApplication application(argc, argv);  // takes Qt's own options out of argv
    glyphor::installQtTranslations(application, QLocale::system());
    QApplication::setWindowIcon(glyphor::glyphorIcon());
    glyphor::QtDialogHost host;
    glyphor::CGlyphorApp app;
    // Built after QApplication has shortened argc and argv, so it holds just what Qt left, without
    // the program's name.
    app.ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    app.InitInstance(host);
    return 0;
}
