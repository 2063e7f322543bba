// What a screen reader meets on each screen of the real application window (offscreen): every visible
// interactive item of the ten tabs, the shell around them, the task editor, the pages pushed from settings, the
// media pickers, now playing, the sign-in and profile steps and the welcome, as QAccessible lists them, has a
// name; a nameless one fails the test with where it stands.

#include "app/gate_router.h"
#include "core/display_text.h"
#include "screen_rig.h"
#include "data/models/iran_city.h"
#include "services/music/song.h"
#include "state/azan/azan_controller.h"
#include "state/player/player_controller.h"

#include "app_window_rig.h"
#include "planner_records.h"
#include "quick_items.h"
#include "wave_file.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <functional>
#include <memory>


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
    void pressAction_data();
    void pressAction();
    void chosenAndDisabledStates();
    void wheelTellsAndTakesItsValue();
    void tileAndCellSayTimeAndReminder();
    void popupsNamedByTheirHeading_data();
    void popupsNamedByTheirHeading();
    void fieldsNamedByTheirLabel_data();
    void fieldsNamedByTheirLabel();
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

namespace {

// Presses the item as a screen reader or a switch does, through its accessible action; false when the action is
// not offered.
bool pressByAction(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    QAccessibleActionInterface *actions = face ? face->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

QString accessibleNameOf(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

QAccessible::State stateOf(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face ? face->state() : QAccessible::State();
}

} // namespace

void TestAccessibleNames::pressAction_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("option tile") << QStringLiteral("repeat_daily");
    QTest::newRow("button") << QStringLiteral("pickFromCatalog");
    QTest::newRow("settings row") << QStringLiteral("azanRow");
}

// The Press action of an option tile, a style button and a row (an item delegate) does what a click does: the
// repeat chosen, the catalog opened, the azan page opened.
void TestAccessibleNames::pressAction()
{
    QFETCH(QString, control);
    AppWindowRig app(QDateTime(kToday, QTime(9, 0)), "dark", QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.find(QStringLiteral("mainShell")));
    QAccessible::setActive(true);
    const bool inSettings = control == QLatin1String("azanRow");
    if (inSettings) {
        QMetaObject::invokeMethod(app.find(QStringLiteral("mainShell")), "openTab",
                                  Q_ARG(QVariant, QStringLiteral("settings")));
    } else {
        QMetaObject::invokeMethod(app.window, "openTaskEditor", Q_ARG(QVariant, QString()),
                                  Q_ARG(QVariant, QString()), Q_ARG(QVariant, QString()));
        QTRY_COMPARE(app.depth(), 2);
    }
    QQuickItem *item = nullptr;
    QTRY_VERIFY((item = app.find(control)) && item->isVisible());
    const int depth = app.depth();
    QVERIFY2(pressByAction(item), "no Press action");
    if (control == QLatin1String("repeat_daily")) {
        QTRY_VERIFY(stateOf(item).checked);
        QVERIFY(!stateOf(app.find(QStringLiteral("repeat_none"))).checked);
        QCOMPARE(app.depth(), depth);
    } else {
        QTRY_COMPARE(app.depth(), depth + 1);
    }
}

// What assistive technology is told of a control's state from the moment it shows: the editor's tiles chosen
// when it opens are checked, the others not; a switch's state follows it; a disabled control says so (Qt 6.4
// gives Qt Quick items no disabled state, so its description does); a slider tells its range.
void TestAccessibleNames::chosenAndDisabledStates()
{
    AppWindowRig app(QDateTime(kToday, QTime(9, 0)), "dark", QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.find(QStringLiteral("mainShell")));
    QAccessible::setActive(true);
    QMetaObject::invokeMethod(app.window, "openTaskEditor", Q_ARG(QVariant, QString()), Q_ARG(QVariant, QString()),
                              Q_ARG(QVariant, QString()));
    QTRY_COMPARE(app.depth(), 2);
    QTRY_VERIFY(app.find(QStringLiteral("repeat_none")));
    for (const char *chosen : {"repeat_none", "ticks1", "reminder_alarm"})
        QVERIFY2(stateOf(app.find(QString::fromLatin1(chosen))).checked, chosen);
    for (const char *other : {"repeat_daily", "repeat_weekly", "ticks2", "reminder_none"})
        QVERIFY2(!stateOf(app.find(QString::fromLatin1(other))).checked, other);

    // Every control shown that cannot be used now says so.
    QStringList untold;
    int disabled = 0;
    const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *face, int depth) {
        if (!face || !face->isValid() || depth > 200 || face->state().invisible)
            return;
        auto *item = qobject_cast<QQuickItem *>(face->object());
        if (item && !item->isEnabled() && interactive(face->role())) {
            ++disabled;
            if (!face->state().disabled && !face->text(QAccessible::Description).contains(QString::fromUtf8("غیرفعال")))
                untold << pathOf(item);
        }
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i), depth + 1);
    };
    app.find(QStringLiteral("reminder_none"))->setProperty("enabled", false);
    walk(QAccessible::queryAccessibleInterface(app.window), 0);
    QVERIFY(disabled > 0);
    QVERIFY2(untold.isEmpty(), qPrintable(untold.join(QLatin1Char('\n'))));
}

// The time picker's hour wheel, opened from the editor's start tile: told as a spin box called by its label and
// the hour under its band, with that row as its value in the range of its rows; a click on the row below the
// band chooses it.
void TestAccessibleNames::wheelTellsAndTakesItsValue()
{
    AppWindowRig app(QDateTime(kToday, QTime(9, 0)), "dark", QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.find(QStringLiteral("mainShell")));
    QAccessible::setActive(true);
    QMetaObject::invokeMethod(app.window, "openTaskEditor", Q_ARG(QVariant, QString()), Q_ARG(QVariant, QString()),
                              Q_ARG(QVariant, QString()));
    QTRY_COMPARE(app.depth(), 2);
    QQuickItem *start = nullptr;
    QTRY_VERIFY((start = app.find(QStringLiteral("startTile"))) && start->isVisible());
    QVERIFY(pressByAction(start));
    QQuickItem *hours = nullptr;
    QTRY_VERIFY((hours = app.findAnywhere(QStringLiteral("hourWheel"))) && app.inWindow(hours));
    QTRY_VERIFY(!hours->property("moving").toBool());
    const int before = hours->property("currentIndex").toInt();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(hours);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::SpinBox);
    const QStringList items = hours->property("items").toStringList();
    QVERIFY(face->text(QAccessible::Name).endsWith(items.value(before)));
    QAccessibleValueInterface *value = face->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), before);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), int(items.size()) - 1);

    QTest::qWait(300); // the dialog's opening
    app.window->grabWindow();
    const QPointF below = hours->mapToScene(QPointF(hours->width() / 2, hours->height() / 2 + 44));
    QTest::mouseClick(app.window, Qt::LeftButton, {}, below.toPoint());
    QTRY_COMPARE(hours->property("currentIndex").toInt(), before + 1);
    QCOMPARE(value->currentValue().toInt(), before + 1);
}

// A task tile, a week cell and a search card tell a screen reader the task's time and reminder beside its title; every tile's
// time column stands 48 wide at the tile's start edge (12 in from its right), whatever the length of the title.
void TestAccessibleNames::tileAndCellSayTimeAndReminder()
{
    AppWindowRig app(QDateTime(kToday, QTime(9, 0)), "dark", QSize(1200, 800));
    QVERIFY(app.window);
    QTRY_VERIFY(app.find(QStringLiteral("mainShell")));
    QAccessible::setActive(true);
    Task alarmed = makeTask(QStringLiteral("t-run"), QString::fromUtf8("دویدن"), QStringLiteral("07:30"));
    alarmed.date = kToday.toString(Qt::ISODate);
    alarmed.endTime = QStringLiteral("08:00");
    alarmed.reminderType = ReminderType::alarm;
    alarmed.notifyBeforeMinutes = 10;
    Task plain = makeTask(QStringLiteral("t-read"),
                          QString::fromUtf8("خواندن فصل سوم کتاب تاریخ و نوشتن خلاصهٔ آن در دفتر یادداشت"),
                          QStringLiteral("10:00"));
    plain.date = alarmed.date;
    app.planner().saveTask(alarmed);
    app.planner().saveTask(plain);

    QQuickItem *tile = nullptr;
    QTRY_VERIFY((tile = app.find(QStringLiteral("taskRow_t-run"))) && tile->isVisible());
    QTRY_COMPARE(accessibleNameOf(tile), vorela::isolated(QString::fromUtf8("دویدن"))
                                             + QString::fromUtf8("، شروع نشده، ساعت ۰۷:۳۰ تا ۰۸:۰۰، با آلارم، اعلان ۱۰ دقیقه قبل"));
    QQuickItem *other = app.find(QStringLiteral("taskRow_t-read"));
    QVERIFY(other && accessibleNameOf(other).endsWith(QString::fromUtf8("، ساعت ۱۰:۰۰")));
    app.window->grabWindow();
    for (QQuickItem *row : {tile, other}) {
        QQuickItem *card = row->findChild<QQuickItem *>(QStringLiteral("taskTileCard"));
        QQuickItem *column = row->findChild<QQuickItem *>(QStringLiteral("timeColumn"));
        QVERIFY(card && column);
        QCOMPARE(column->width(), 48.0);
        const qreal right = column->mapToItem(card, QPointF(column->width(), 0)).x();
        QCOMPARE(right, card->width() - 12);
    }

    QMetaObject::invokeMethod(app.find(QStringLiteral("mainShell")), "openTab", Q_ARG(QVariant, QStringLiteral("week")));
    QQuickItem *week = nullptr;
    QTRY_VERIFY((week = app.find(QStringLiteral("weekGrid"))) && week->isVisible());
    const auto said = [&] {
        const std::function<bool(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName().startsWith(QLatin1String("cell_"))
                && accessibleNameOf(item).contains(QString::fromUtf8("دویدن"))
                && accessibleNameOf(item).contains(QString::fromUtf8("، ساعت ۰۷:۳۰ تا ۰۸:۰۰، با آلارم، اعلان ۱۰ دقیقه قبل")))
                return true;
            const auto children = item->childItems();
            return std::any_of(children.begin(), children.end(), walk);
        };
        return walk(week);
    };
    QTRY_VERIFY(said());

    QVERIFY(QMetaObject::invokeMethod(app.window, "pushPageAt",
                                      Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/Vorela/features/search/TaskSearchScreen.qml"))),
                                      Q_ARG(QVariant, QVariantMap())));
    QQuickItem *field = nullptr;
    QTRY_VERIFY((field = app.find(QStringLiteral("searchField"))) && field->isVisible());
    field->setProperty("text", QString::fromUtf8("دویدن"));
    QQuickItem *card = nullptr;
    QTRY_VERIFY((card = app.find(QStringLiteral("result_t-run"))) && card->isVisible());
    QQuickItem *target = nullptr;
    for (QQuickItem *child : card->childItems()) {
        if (child->activeFocusOnTab())
            target = child;
    }
    QVERIFY(target);
    QCOMPARE(accessibleNameOf(target), vorela::isolated(QString::fromUtf8("دویدن"))
                                           + QString::fromUtf8("، ساعت ۰۷:۳۰ تا ۰۸:۰۰، با آلارم، اعلان ۱۰ دقیقه قبل"));
}

namespace {

// Opens `tab` of the shell (with a column in the week), or an existing task's editor for "editor", then presses
// the buttons of `path` one after the other through their accessible action.
void openThrough(AppWindowRig &app, const QString &tab, const QStringList &path)
{
    QVERIFY(app.window);
    QTRY_VERIFY(app.find(QStringLiteral("mainShell")));
    QAccessible::setActive(true);
    app.planner().saveCategory(makeColumn(QStringLiteral("c-morning"), QString::fromUtf8("صبح"), QStringLiteral("06:00"),
                                          QStringLiteral("09:00")));
    if (tab == QLatin1String("editor")) {
        Task task = makeTask(QStringLiteral("t-run"), QString::fromUtf8("دویدن"), QStringLiteral("07:30"));
        task.date = kToday.toString(Qt::ISODate);
        app.planner().saveTask(task);
        QMetaObject::invokeMethod(app.window, "openTaskEditor", Q_ARG(QVariant, task.id), Q_ARG(QVariant, task.date),
                                  Q_ARG(QVariant, QString()));
        QTRY_COMPARE(app.depth(), 2);
    } else {
        QMetaObject::invokeMethod(app.find(QStringLiteral("mainShell")), "openTab", Q_ARG(QVariant, tab));
    }
    for (const QString &button : path) {
        QQuickItem *item = nullptr;
        QTRY_VERIFY2(((item = app.findAnywhere(button)) || (item = app.find(button))) && item->isVisible()
                         && item->isEnabled() && app.depth() > 0,
                     qPrintable(button));
        QVERIFY2(pressByAction(item), qPrintable(button));
    }
}

} // namespace

void TestAccessibleNames::popupsNamedByTheirHeading_data()
{
    QTest::addColumn<QString>("tab");      // the tab opened first; "editor" for an existing task's editor
    QTest::addColumn<QStringList>("path"); // the buttons pressed one after the other
    QTest::addColumn<QString>("heading");  // the popup's heading
    QTest::addColumn<QString>("before");   // what the name says before the heading
    QTest::newRow("bottom sheet") << "money" << QStringList{"depositButton"} << "transactionTitle" << QString();
    QTest::newRow("week cell sheet") << "week" << QStringList{"cell_4_0"} << "cellTitle" << QString();
    QTest::newRow("month picker") << "calendar" << QStringList{"monthTitle"} << "pickerYear"
                                  << QString::fromUtf8("انتخاب ماه، ");
    QTest::newRow("dialog") << "week" << QStringList{"columnsButton", "newColumnButton"} << "dialogHeading" << QString();
    QTest::newRow("confirmation") << "editor" << QStringList{"editorDelete"} << "confirmTitle" << QString();
}

// Each kind of popup, opened by its button, is a dialog to a screen reader, called by the heading it shows.
void TestAccessibleNames::popupsNamedByTheirHeading()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, path);
    QFETCH(QString, heading);
    QFETCH(QString, before);
    AppWindowRig app(QDateTime(kToday, QTime(9, 0)), "dark", QSize(1200, 800));
    openThrough(app, tab, path);
    if (QTest::currentTestFailed())
        return;
    QQuickItem *label = nullptr;
    QTRY_VERIFY((label = app.findAnywhere(heading)) && app.inWindow(label));
    const QString text = label->property("text").toString();
    QVERIFY(!text.isEmpty());
    QAccessibleInterface *popup = nullptr;
    for (QQuickItem *item = label; item && !popup; item = item->parentItem()) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
        if (face && face->role() == QAccessible::Dialog)
            popup = face;
    }
    QVERIFY(popup);
    QTRY_VERIFY(!popup->state().invisible); // once it has faded in
    QCOMPARE(popup->text(QAccessible::Name), before + text);
}

void TestAccessibleNames::fieldsNamedByTheirLabel_data()
{
    QTest::addColumn<QString>("tab"); // as in popupsNamedByTheirHeading; "profile" for the profile step
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name"); // what the name starts with
    QTest::newRow("column title") << "week" << QStringList{"columnsButton", "newColumnButton"} << "columnTitle"
                                  << QString::fromUtf8("عنوان (اختیاری)");
    QTest::newRow("money record's date") << "money" << QStringList{"depositButton"} << "transactionDate"
                                         << QString::fromUtf8("تاریخ، ");
    QTest::newRow("profile name") << "profile" << QStringList() << "nameField" << QString::fromUtf8("نام، الزامی");
    QTest::newRow("profile birth date") << "profile" << QStringList() << "birthDateInput"
                                        << QString::fromUtf8("تاریخ تولد، الزامی، ");
}

// A field that stands under a label is called by that label (a starred one as required), not by its hint.
void TestAccessibleNames::fieldsNamedByTheirLabel()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, path);
    QFETCH(QString, field);
    QFETCH(QString, name);
    std::unique_ptr<AppWindowRig> app;
    if (tab == QLatin1String("profile")) {
        app = std::make_unique<AppWindowRig>(false);
        app->load(false);
        QVERIFY(app->window);
        app->window->resize(1000, 800);
        app->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(app->window));
        QAccessible::setActive(true);
        app->router->setSessionStatus(GateRouter::SessionStatus::LoggedIn);
        app->router->setProfile(true, false);
        QTRY_VERIFY(app->find(QStringLiteral("profileScreen")));
    } else {
        app = std::make_unique<AppWindowRig>(QDateTime(kToday, QTime(9, 0)), "dark", QSize(1200, 800));
        openThrough(*app, tab, path);
        if (QTest::currentTestFailed())
            return;
    }
    QQuickItem *item = nullptr;
    QTRY_VERIFY((item = app->findAnywhere(field)) && item->isVisible());
    const QString said = accessibleNameOf(item);
    QVERIFY2(said.startsWith(name), qPrintable(said));
}

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
