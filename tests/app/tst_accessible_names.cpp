// What a screen reader meets on each screen of the real application window (offscreen): every visible
// interactive item of the ten tabs, the shell around them, the task editor, the pages pushed from settings, the
// media pickers, now playing, the sign-in and profile steps and the welcome, as QAccessible lists them, has a
// name; a nameless one fails the test with where it stands.

#include "app/gate_router.h"
#include "screen_rig.h"
#include "data/models/iran_city.h"
#include "services/music/song.h"
#include "state/azan/azan_controller.h"
#include "state/player/player_controller.h"

#include "app_window_rig.h"
#include "quick_items.h"
#include "wave_file.h"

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
    case QAccessible::ListItem: // a row that opens or picks something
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
    if (qEnvironmentVariableIsSet("DUMP_TREE"))
        qDebug() << QByteArray(depth, ' ').constData() << face->role() << face->text(QAccessible::Name)
                 << face->state().invisible << pathOf(face->object());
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
    // The controls take their accessible roles when assistive technology turns active; made after that (all
    // of them, as the platform here never reports it active), they have none and would be left out of the tree.
    // Telling them again now gives every control that exists its role.
    QAccessible::setActive(true);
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
        testing::useShippedLook();
        // Qt Quick's controls give themselves roles and names only once assistive technology is active.
        QAccessible::setActive(true);
    }

    void tabs_data();
    void tabs();
    void taskEditor();
    void pages_data();
    void pages();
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

void TestAccessibleNames::pages_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("page");
    const QString settings = QStringLiteral("qrc:/Vorela/features/settings/");
    const QString azan = QStringLiteral("qrc:/Vorela/features/azan/");
    QTest::newRow("privacy and sessions") << "pushPageAt" << settings + "PrivacySecurityScreen.qml" << QVariantMap()
                                          << "privacyScreen";
    QTest::newRow("account deletion") << "pushPageAt" << settings + "DeleteAccountScreen.qml" << QVariantMap()
                                      << "deleteAccountScreen";
    QTest::newRow("alarm sound picker") << "pushPageAt" << settings + "MediaPickerScreen.qml"
                                        << QVariantMap{{QStringLiteral("kind"), QStringLiteral("sound")}}
                                        << "mediaPicker";
    QTest::newRow("background picker") << "pushPageAt" << settings + "MediaPickerScreen.qml"
                                       << QVariantMap{{QStringLiteral("kind"), QStringLiteral("background")}}
                                       << "mediaPicker";
    // With a city, so that the day's table and its prayer ticks are shown.
    QTest::newRow("azan settings") << "pushPageAt" << azan + "AzanSettingsScreen.qml" << QVariantMap()
                                   << "azanSettingsScreen";
    QTest::newRow("azan sound") << "pushPageAt" << azan + "AzanSoundScreen.qml" << QVariantMap() << "azanSoundScreen";
    QTest::newRow("city picker") << "pushPageAt" << azan + "CityPickerScreen.qml" << QVariantMap() << "cityPicker";
    QTest::newRow("background music") << "pushPageAt" << QStringLiteral("qrc:/Vorela/features/music/MusicScreen.qml")
                                      << QVariantMap() << "musicScreen";
    QTest::newRow("now playing") << "pushWholeWindow"
                                 << QStringLiteral("qrc:/Vorela/features/player/NowPlayingScreen.qml") << QVariantMap()
                                 << "nowPlayingScreen";
}

// Each page pushed over the shell, opened through the window's own functions as its row or button opens it; now
// playing with a song in the real player.
void TestAccessibleNames::pages()
{
    QFETCH(QString, opener);
    QFETCH(QString, address);
    QFETCH(QVariantMap, properties);
    QFETCH(QString, page);
    AppWindowRig app(QDateTime(kToday, QTime(9, 0)), "dark", QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.find(QStringLiteral("mainShell")));
    if (page == QLatin1String("azanSettingsScreen"))
        QVERIFY(app.rig.services->azan().setCity(
            IranCity{QString::fromUtf8("مشهد"), QString::fromUtf8("خراسان رضوی"), 36.2605, 59.6168}));
    if (page == QLatin1String("nowPlayingScreen")) {
        const QString path = app.rig.dir.filePath(QStringLiteral("silence.wav"));
        // Half a second of silence, a song the real player can open.
        QVERIFY(testing::writeWaveFile(path, testing::waveFile(500, 8000)));
        Song song;
        song.id = 1;
        song.title = QString::fromUtf8("سکوت");
        song.artist = QString::fromUtf8("آزمون");
        song.uri = QUrl::fromLocalFile(path).toString();
        song.durationMs = 500;
        PlayerController &player = app.rig.services->player();
        player.playList({song});
        QTRY_VERIFY(player.hasSong());
        player.pause();
    }
    QVERIFY(QMetaObject::invokeMethod(app.window, opener.toLatin1().constData(), Q_ARG(QVariant, QUrl(address)),
                                      Q_ARG(QVariant, properties)));
    QTRY_COMPARE(app.depth(), 2);
    QTRY_VERIFY(app.find(page) && app.find(page)->isVisible());
    app.window->grabWindow();
    QTest::qWait(50);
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
