// Qt's own words in Persian: the standard buttons of a message box (the damaged-store question, the Quick
// dialogs' buttons) come from the system's qtbase catalogue; without it they stay English and start-up goes on.
// The Quick file dialog's few words that catalogue lacks come from our own.

#include "app/qt_translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;

namespace {
// The catalogue's "&" mnemonics aside.
QString buttonText(QMessageBox &box, QMessageBox::StandardButton which)
{
    return box.button(which)->text().remove(QLatin1Char('&'));
}
} // namespace

class TestQtTranslations : public QObject
{
    Q_OBJECT
private slots:
    // Runs first, while nothing is installed.
    void missingCatalogueLeavesEnglish_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("emptyFolder");
        QTest::newRow("no catalogue in the folder") << QStringLiteral("fa_IR") << true;
        QTest::newRow("a locale without one") << QStringLiteral("tlh") << false;
    }
    void missingCatalogueLeavesEnglish()
    {
        QFETCH(QString, locale);
        QFETCH(bool, emptyFolder);
        QTemporaryDir empty;
        QVERIFY(!installQtTranslations(*qApp, QLocale(locale), emptyFolder ? empty.path() : QString()));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(buttonText(box, QMessageBox::Yes), QStringLiteral("Yes"));
        QCOMPARE(buttonText(box, QMessageBox::No), QStringLiteral("No"));
    }

    void persianStandardButtons()
    {
        QVERIFY2(installQtTranslations(*qApp),
                 qPrintable(QStringLiteral("qtbase_fa.qm is missing from %1 (scripts/setup installs it)")
                                .arg(QLibraryInfo::path(QLibraryInfo::TranslationsPath))));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Open | QMessageBox::Cancel);
        QCOMPARE(buttonText(box, QMessageBox::Yes), QString::fromUtf8("بله"));
        QCOMPARE(buttonText(box, QMessageBox::No), QString::fromUtf8("نه"));
        QVERIFY(buttonText(box, QMessageBox::Cancel) != QStringLiteral("Cancel"));
        QVERIFY(buttonText(box, QMessageBox::Open) != QStringLiteral("Open"));
        // The Quick file dialog's own words, from our catalogue.
        QCOMPARE(QCoreApplication::translate("FileDialog", "File name"), QString::fromUtf8("نام فایل"));
        QCOMPARE(QCoreApplication::translate("FileDialog", "Filter"), QString::fromUtf8("نوع فایل"));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qt_translations.moc"
