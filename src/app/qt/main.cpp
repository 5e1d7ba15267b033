#include <QApplication>
#include <QLocale>
#include <string>
#include <vector>

#include "app/glyphor_app.h"
#include "app/qt/glyphor_icon.h"
#include "app/qt/qt_dialog_host.h"
#include "app/qt/qt_translations.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);  // takes Qt's own options out of argv
    glyphor::installQtTranslations(application, QLocale::system());
    QApplication::setWindowIcon(glyphor::glyphorIcon());
    glyphor::QtDialogHost host;
    glyphor::CGlyphorApp app;
    app.ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    app.InitInstance(host);
    return 0;
}
