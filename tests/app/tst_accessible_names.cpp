// What a screen reader meets on each screen of the real application window (offscreen): every visible
// interactive item of the ten tabs, the shell around them, the task editor, the sign-in and profile steps and the
// welcome, as QAccessible lists them, has a name; a nameless one fails the test with where it stands.

#include "app/gate_router.h"
#include "core/theme/fonts.h"
#include "core/theme/quick_style.h"

#include "app_window_rig.h"
#include "quick_items.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {

const QDate kToday(2025, 3, 26);

bool interactive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// The item and its parents' object names, for a message that says where a nameless control stands.
QString pathOf(QObject *object)
{
    QStringList names;
    for (auto *item = qobject_cast<QQuickItem *>(object); item; item = item->parentItem()) {
        if (!item->objectName().isEmpty())
            names.prepend(item->objectName());
    }
    return QString::fromLatin1(object ? object->metaObject()->className() : "?") + QLatin1String(" in ")
           + names.join(QLatin1Char('/'));
}

// Every visible interactive element under `face` whose name is empty; `seen` counts the interactive ones.
void nameless(QAccessibleInterface *face, QStringList &out, int &seen, int depth = 0)
{
    if (!face || !face->isValid() || depth > 200)
        return;
    if (face->state().invisible)
        return;
    if (interactive(face->role())) {
        ++seen;
        if (face->text(QAccessible::Name).trimmed().isEmpty())
            out << pathOf(face->object());
    }
    for (int i = 0; i < face->childCount(); ++i)
        nameless(face->child(i), out, seen, depth + 1);
}

// The nameless controls of the window; a window with fewer than `least` controls in all is reported as one
// whose tree was not read.
QStringList namelessIn(QQuickWindow *window, int least = 3)
{
    QStringList out;
    int seen = 0;
    nameless(QAccessible::queryAccessibleInterface(window), out, seen);
    if (seen < least)
        out << QStringLiteral("only %1 controls in the accessible tree").arg(seen);
    return out;
}

} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        theme::useProjectStyle();
        fonts::load();
        // Qt Quick's controls give themselves roles and names only once assistive technology is active.
        QAccessible::setActive(true);
    }

    void tabs_data();
    void tabs();
    void taskEditor();
    void signInSteps();
};

void TestAccessibleNames::tabs_data()
{
    QTest::addColumn<QString>("tab");
    for (const char *tab : {"today", "week", "calendar", "progress", "music", "notes", "assistant", "books", "money",
                            "settings"})
        QTest::newRow(tab) << QString::fromLatin1(tab);
}

// Each tab in the shell, wide, with the shell's own controls around it.
void TestAccessibleNames::tabs()
{
    QFETCH(QString, tab);
    AppWindowRig app(QDateTime(kToday, QTime(9, 0)), "dark", QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.find(QStringLiteral("mainShell")));
    QMetaObject::invokeMethod(app.find(QStringLiteral("mainShell")), "openTab", Q_ARG(QVariant, tab));
    QTRY_VERIFY(app.find(QStringLiteral("tab_") + tab)->property("screen").value<QQuickItem *>());
    app.window->grabWindow();
    QTest::qWait(50);
    const QStringList missing = namelessIn(app.window);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String("\n"))));
}

// The editor of a new task, which holds most kinds of control.
void TestAccessibleNames::taskEditor()
{
    AppWindowRig app(QDateTime(kToday, QTime(9, 0)), "dark", QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.find(QStringLiteral("mainShell")));
    QMetaObject::invokeMethod(app.window, "openTaskEditor", Q_ARG(QVariant, QString()), Q_ARG(QVariant, QString()),
                              Q_ARG(QVariant, QString()));
    QTRY_COMPARE(app.depth(), 2);
    app.window->grabWindow();
    const QStringList missing = namelessIn(app.window);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String("\n"))));
}

// The steps before the shell: the phone number, the code, the profile form and the welcome.
void TestAccessibleNames::signInSteps()
{
    AppWindowRig app(false);
    app.load(false);
    QVERIFY(app.window);
    app.window->resize(1000, 800);
    app.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.window));
    app.router->setSessionStatus(GateRouter::SessionStatus::LoggedOut);
    QTRY_VERIFY(app.find(QStringLiteral("phoneField")));
    QStringList missing = namelessIn(app.window, 1);
    QVERIFY2(missing.isEmpty(), qPrintable(QLatin1String("sign-in: ") + missing.join(QLatin1String("\n"))));

    app.router->setSessionStatus(GateRouter::SessionStatus::LoggedIn);
    app.router->setProfile(true, false);
    QTRY_VERIFY(app.find(QStringLiteral("profileScreen")));
    app.window->grabWindow();
    missing = namelessIn(app.window);
    QVERIFY2(missing.isEmpty(), qPrintable(QLatin1String("profile: ") + missing.join(QLatin1String("\n"))));

    app.router->setProfile(true, true);
    QTRY_VERIFY(app.find(QStringLiteral("startPlanningButton")));
    app.window->grabWindow();
    missing = namelessIn(app.window, 1);
    QVERIFY2(missing.isEmpty(), qPrintable(QLatin1String("welcome: ") + missing.join(QLatin1String("\n"))));
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
