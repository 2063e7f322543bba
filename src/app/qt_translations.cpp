/*
 * Installs two catalogues, the dialog words from the resources and Qt's base texts from a folder,
 * with the result depending on the second alone.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace vorela {

bool installQtTranslations(QCoreApplication &app, const QLocale &locale, const QString &folder)
{
    // Our own words for Qt's Quick file dialog (its "File name" and "Filter"), which Qt's catalogues lack.
    auto *dialogs = new QTranslator(&app);
    if (dialogs->load(locale, QStringLiteral("qt_dialogs"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        app.installTranslator(dialogs);
    else
        delete dialogs;

    const QString where = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto *translator = new QTranslator(&app);
    // load() falls back to less specific names, so fa_IR can be served by qtbase_fa.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), where)) {
        std::fprintf(stderr, "Vorela: Qt's own texts stay in English: no qtbase catalogue for %s in %s\n",
                     locale.name().toUtf8().constData(), where.toUtf8().constData());
        delete translator;
        return false;
    }
    // The translator is a child of `app`, which keeps it alive while installed.
    app.installTranslator(translator);
    return true;
}

} // namespace vorela
