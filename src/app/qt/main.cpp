#include <QApplication>

#include "app/glyphor_app.h"
#include "app/qt/glyphor_icon.h"
#include "app/qt/qt_dialog_host.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(glyphor::glyphorIcon());
    glyphor::QtDialogHost host;
    glyphor::CGlyphorApp app;
    app.InitInstance(host);
    return 0;
}
