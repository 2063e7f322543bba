/*
 * Checks how ThemeController combines the stored theme choice with the desktop's preference and
 * applies the result to a shared AppColors object. The desktop is played by FixedColorScheme,
 * whose preference a test can flip at will. Tests write the "theme_choice" key before building the
 * controller when they need a given start, and count palette and choice signals to tell a real
 * swap from a mere change of choice.
 */
#include "core/theme/app_colors.h"
#include "core/theme/system_color_scheme.h"
#include "data/local/local_store.h"
#include "state/shared/theme_controller.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorela;

class TestThemeController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Held by pointer so that freshStore() can close and reopen it between tests. It is declared
    // after m_dir, so it is destroyed before the directory is removed.
    std::unique_ptr<LocalStore> m_store;

    void freshStore()
    {
        // The old store is released before its files are deleted, and the new one then starts on a
        // directory without them.
        m_store.reset();
        QVERIFY(m_dir.isValid());
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(f));
        m_store = std::make_unique<LocalStore>(m_dir.path());
        m_store->init();
    }

private slots:
    // The palette of the first frame, from what is stored and what the desktop prefers.
    void startPalette_data()
    {
        // An invalid QVariant stands for a missing key, which differs from the row holding an
        // empty text.
        QTest::addColumn<QVariant>("stored"); // invalid: absent
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("light");
        QTest::newRow("absent") << QVariant() << false << false;
        QTest::newRow("dark") << QVariant("dark") << false << false;
        // The desktop prefers dark here, so the row shows that an explicit choice wins over it.
        QTest::newRow("light") << QVariant("light") << true << true;
        QTest::newRow("system on a light desktop") << QVariant("system") << false << true;
        QTest::newRow("system on a dark desktop") << QVariant("system") << true << false;
        QTest::newRow("empty") << QVariant("") << false << false;
        QTest::newRow("other case") << QVariant("Light") << false << false;
        QTest::newRow("misspelt") << QVariant("lihgt") << false << false;
        QTest::newRow("not a text") << QVariant(1) << false << false;
    }
    void startPalette()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, systemDark);
        QFETCH(bool, light);
        freshStore();
        // Texts are stored as JSON strings and the number 1 as a JSON number; an invalid variant
        // stores nothing, which leaves the key absent.
        if (stored.metaType() == QMetaType::fromType<QString>())
            m_store->set(QStringLiteral("theme_choice"), stored.toString().toStdString());
        else if (stored.isValid())
            m_store->set(QStringLiteral("theme_choice"), stored.toInt());
        FixedColorScheme system(systemDark);
        // The colours begin dark, so rows expecting light pass only if building the controller
        // swaps the palette.
        AppColors colors(AppPalette::dark());
        ThemeController theme(*m_store, system, colors);
        QCOMPARE(colors.isLight(), light);
        QCOMPARE(colors.palette(), light ? AppPalette::lightPalette() : AppPalette::dark());
    }

    void followsTheDesktopOnlyWhileSystemIsChosen()
    {
        freshStore();
        m_store->set(QStringLiteral("theme_choice"), "system");
        FixedColorScheme system(false);
        AppColors colors(AppPalette::dark());
        ThemeController theme(*m_store, system, colors);
        // The spy is attached after the controller has already gone light for the light desktop,
        // so that first swap is not counted. The two flips that follow, to dark and back to light,
        // make the count 2.
        QSignalSpy swaps(&colors, &AppColors::paletteChanged);
        system.setPrefersDark(true);
        QVERIFY(!colors.isLight());
        system.setPrefersDark(false);
        QVERIFY(colors.isLight());
        QCOMPARE(swaps.count(), 2);

        // The palette is light at this point, so choosing dark is a third swap. From then on the
        // desktop's flips must leave both the palette and the count alone.
        theme.choose(ThemeChoice::Dark);
        QCOMPARE(swaps.count(), 3);
        system.setPrefersDark(true);
        system.setPrefersDark(false);
        QVERIFY(!colors.isLight());
        QCOMPARE(swaps.count(), 3);
    }

    void choosingStoresAndSwapsOnlyWhenThePaletteDiffers()
    {
        freshStore();
        FixedColorScheme system(true);
        AppColors colors(AppPalette::dark());
        ThemeController theme(*m_store, system, colors);
        QSignalSpy swaps(&colors, &AppColors::paletteChanged);
        QSignalSpy choices(&theme, &ThemeController::choiceChanged);

        // System on a dark desktop while dark is in use: stored, but nothing repaints.
        QVERIFY(theme.choose(QStringLiteral("system")));
        QCOMPARE(m_store->getString(QStringLiteral("theme_choice")), QStringLiteral("system"));
        QCOMPARE(swaps.count(), 0);
        // The choice moved from the default dark to system, so it is signalled even though the
        // palette stays the same.
        QCOMPARE(choices.count(), 1);

        QVERIFY(theme.choose(QStringLiteral("light")));
        QCOMPARE(swaps.count(), 1);
        QVERIFY(colors.isLight());
        QCOMPARE(theme.choiceName(), QStringLiteral("light"));

        // Kept across a sign-out, which clears everything else.
        m_store->clearAll();
        // Read from the store rather than from the live controller, so it passes only if the entry
        // itself survived clearAll().
        QCOMPARE(ThemeController::storedChoice(*m_store), ThemeChoice::Light);
    }

    void choices()
    {
        freshStore();
        FixedColorScheme system;
        AppColors colors(AppPalette::dark());
        ThemeController theme(*m_store, system, colors);
        const QVariantList list = theme.choices();
        QCOMPARE(list.size(), 3);
        // The order of the list is part of the check: dark comes first and the automatic choice
        // last.
        QCOMPARE(list[0].toMap().value("name").toString(), QStringLiteral("dark"));
        QCOMPARE(list[0].toMap().value("label").toString(), QString::fromUtf8("تیره"));
        QCOMPARE(list[2].toMap().value("label").toString(), QString::fromUtf8("خودکار"));
    }
};

QTEST_GUILESS_MAIN(TestThemeController)
#include "tst_theme_controller.moc"
