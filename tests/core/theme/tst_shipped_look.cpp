// The shipped look and the check of it: a process starts in Qt's own style and the system's fonts, and after the
// look is applied it is in the project's style and Vazirmatn; the windows the rigs show (the whole signed-in shell,
// a screen in the screen host) draw their texts in the bundled families only, and a text that falls back to a
// system family is seen as one.

#include "core/theme/fonts.h"
#include "core/theme/quick_style.h"
#include "core/theme/shipped_look.h"

#include "app_window_rig.h"
#include "screen_rig.h"

#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

class TestShippedLook : public QObject
{
    Q_OBJECT
private slots:
    // First, before anything in this process has applied the look.
    void aProcessStartsOutsideTheLookAndTheRigsBringItIn()
    {
        const theme::LookInUse before = theme::lookInUse();
        QVERIFY2(!before.isShipped(), qPrintable(before.describe()));
        QVERIFY(before.missingFamilies.contains(QLatin1String(fonts::text)));

        useShippedLook();
        useShippedLook(); // once per process: a second call changes nothing
        const theme::LookInUse after = theme::lookInUse();
        QVERIFY2(after.isShipped(), qPrintable(after.describe()));
        QCOMPARE(after.style, QLatin1String(theme::kQuickStyle));
        QCOMPARE(after.textFamily, QLatin1String(fonts::text));
        QVERIFY(after.describe().contains(QLatin1String("Material")));
    }

    // The whole application root, signed in: the shell's texts and icons come from the bundled fonts alone.
    void theSignedInShellDrawsInTheBundledFamilies()
    {
        installQmlWarningGuard();
        AppWindowRig app(QDateTime(QDate(2025, 10, 15), QTime(9, 0)), "dark", QSize(1280, 800));
        QVERIFY(app.window);
        QTRY_VERIFY(!app.findShown(QStringLiteral("mainShell")).isEmpty());
        QCOMPARE(QQuickStyle::name(), QLatin1String(theme::kQuickStyle));
        const QStringList families = theme::familiesShown(app.window);
        QVERIFY2(families.contains(QLatin1String(fonts::text)), qPrintable(families.join(", ")));
        QVERIFY2(families.contains(QLatin1String(fonts::iconsOutlined))
                     || families.contains(QLatin1String(fonts::iconsFilled)),
                 qPrintable(families.join(", ")));
        QVERIFY2(theme::foreignFamilies(families).isEmpty(), qPrintable(families.join(", ")));
    }

    // The check sees a fallback: a text set in a system family, and only visible texts count.
    void aSystemFamilyIsSeenAsForeign()
    {
        ScreenRig rig(QDateTime(QDate(2025, 10, 15), QTime(9, 0)));
        QVERIFY(rig.show(R"(
            Column {
                Label { text: "سه‌شنبه" }
                Text { text: "Latin"; font.family: "DejaVu Sans" }
                Text { text: "hidden"; font.family: "DejaVu Serif"; visible: false }
            })",
                         400, 300));
        const QStringList families = theme::familiesShown(rig.find(QStringLiteral("stack"))->window());
        QVERIFY2(families.contains(QLatin1String(fonts::text)), qPrintable(families.join(", ")));
        QCOMPARE(theme::foreignFamilies(families), QStringList{QStringLiteral("DejaVu Sans")});
    }
};

QTEST_MAIN(TestShippedLook)
#include "tst_shipped_look.moc"
