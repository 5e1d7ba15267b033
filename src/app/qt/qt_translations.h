#pragma once

class QCoreApplication;
class QLocale;
class QTranslator;

namespace glyphor {

// Qt's own texts (standard buttons, file and colour dialogs, the text box's context menu) in
// Chinese for a Chinese locale, always the zh_CN catalogue; other locales keep Qt's English.
// Returns the installed translator, owned by the application; null when none was installed.
QTranslator* installQtTranslations(QCoreApplication& application, const QLocale& locale);

}  // namespace glyphor
