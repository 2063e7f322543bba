#pragma once

// Qt's own Persian: the standard buttons of message boxes and the Quick dialogs, the file dialogs' words. Debian
// ships them in qt6-translations-l10n (qtbase_fa and friends) under Qt's translations folder; the few words of
// the Quick file dialog that those lack come from a catalogue of our own in the resources (qt_dialogs_fa).

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace vorela {

// Installs Qt's base catalogue for `locale` from `folder` (Qt's own translations folder when empty). A missing
// or unreadable catalogue leaves the English words and prints one line; the answer says whether it loaded.
bool installQtTranslations(QCoreApplication &app, const QLocale &locale = QLocale(QLocale::Persian, QLocale::Iran),
                           const QString &folder = QString());

} // namespace vorela
