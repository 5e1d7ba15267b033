/*
 * Loads Qt's Chinese message catalogue and hooks it into the application; for other languages, or
 * when the catalogue cannot be loaded, it installs nothing and returns null.
 */
#include "qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace glyphor {

QTranslator* installQtTranslations(QCoreApplication& application, const QLocale& locale) {
    if (locale.language() != QLocale::Chinese) {
        return nullptr;
    }
    auto* translator = new QTranslator(&application);
    // qt_zh_CN gathers the catalogues of every Qt module, qtbase's among them.
    if (!translator->load(QStringLiteral("qt_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Deleted here, or a failed load would leave a useless child on the application until
        // exit.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace glyphor
