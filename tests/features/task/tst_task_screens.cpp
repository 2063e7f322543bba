// The task screens in the real application window (offscreen): a task is created through the editor with the
// keyboard and the mouse, shows up as a tile, is ticked, timed (with the snack bar's "done"), edited and deleted
// from there. With VORELA_SCREENSHOT_DIR set (scripts/screenshots runs it under Xvfb), it also saves pictures of
// the editor and of a day's tiles.

#include "app/alarm_listener.h"
#include "app/gate_router.h"
#include "core/display_text.h"
#include "core/theme/app_colors.h"
#include "screen_rig.h"
#include "core/theme/system_color_scheme.h"
#include "data/local/local_store.h"
#include "data/repositories/planner_repository.h"
#include "services/alarm/alarm_engine.h"
#include "services/permission_service.h"
#include "services/reminder_scheduler.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"
#include "state/shared/theme_controller.h"
#include "state/task/catalog_picker_model.h"

#include "app_window_rig.h"
#include "fake_alarm_services.h"
#include "memory_secret_store.h"
#include "planner_records.h"
#include "quick_items.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

using namespace vorela;
using namespace vorela::testing;

namespace {

const QDate kToday(2025, 3, 26);
const QString kTodayKey = QStringLiteral("2025-03-26");

// The application window over a store of its own, signed in, on this test's day.
struct App : AppWindowRig
{
    explicit App(const char *themeChoice = "dark", QSize size = QSize(1000, 860))
        : AppWindowRig(QDateTime(kToday, QTime(9, 0)), themeChoice, size)
    {
    }
};

} // namespace

class TestTaskScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testing::useShippedLook();
    }
    void init() { testing::installQmlWarningGuard(); }

    void createTickTimeEditAndDeleteThroughTheScreens();
    void catalogPickFillsTheTitle();
    void newTaskFromACellStartsAtItsColumn();
    void dateFieldAndWheelSheet();
    void minutesSheetFromTheEditor();
    void hugeTitleTileLaysOutABoundedText();
    void screenshots();
};

void TestTaskScreens::createTickTimeEditAndDeleteThroughTheScreens()
{
    App app;
    QVERIFY(app.window);
    QTRY_VERIFY(app.find("mainShell"));

    // A new task for today: the title takes the focus at once; Ctrl+Enter saves from it.
    QMetaObject::invokeMethod(app.window, "showNewTaskEditor", Q_ARG(QVariant, kTodayKey), Q_ARG(QVariant, QString()));
    QTRY_COMPARE(app.depth(), 2);
    QQuickItem *editor = app.page();
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("taskEditor"));
    QTRY_VERIFY(app.find("titleField")->hasActiveFocus());
    QTest::keyClick(app.window, Qt::Key_Return, Qt::ControlModifier); // empty title: refused, page stays
    QCOMPARE(app.depth(), 2);
    QCOMPARE(app.find("snackBarText")->property("text").toString(), QString::fromUtf8("عنوان کار را بنویس"));
    app.type(QString::fromUtf8("ورزش صبح"));
    // Tiles lower on the page come into view when they take the focus, and Space chooses them.
    app.find("repeat_daily")->forceActiveFocus();
    QTest::keyClick(app.window, Qt::Key_Space);
    QTest::keyClick(app.window, Qt::Key_Tab);
    QVERIFY(app.find("repeat_weekly")->hasActiveFocus());
    app.clickInForm(app.find("ticks3"));
    QTest::keyClick(app.window, Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(app.depth(), 1);

    const auto tasks = app.planner().state().allTasks();
    QCOMPARE(tasks.size(), size_t(1));
    const Task created = tasks.front();
    QCOMPARE(created.title, QString::fromUtf8("ورزش صبح"));
    QCOMPARE(created.checklistTotal, 3);
    QCOMPARE(created.repeat, TaskRepeat::daily);
    QCOMPARE(created.date, kTodayKey);
    QCOMPARE(created.startTime, QStringLiteral("10:00"));

    // Its tile on the today screen.
    QTRY_VERIFY(app.find("taskRow_" + created.id));
    QQuickItem *tile = app.find("taskRow_" + created.id);
    QSignalSpy completions(tile, SIGNAL(done()));
    // The tile's parts; the list makes its tiles again when its rows change (a pin moves a task to the top).
    auto part = [&](const QString &name) {
        QList<QQuickItem *> found;
        collect(app.find("taskRow_" + created.id), name, found);
        return found.value(0);
    };
    QCOMPARE(part("tileTitle")->property("text").toString(), created.title);
    QCOMPARE(part("tileTitle")->property("textFormat").toInt(), int(Qt::PlainText));

    // Timed from the chip; stopping shows the time with "done", which marks the day even ten minutes later.
    app.click(part("stopwatchChip"));
    QVERIFY(app.planner().state().taskById(created.id)->progressOn(kToday).isRunning());
    app.rig.clock.advanceSeconds(300);
    app.click(part("stopwatchChip"));
    QVERIFY(!app.planner().state().taskById(created.id)->progressOn(kToday).isRunning());
    QTRY_VERIFY(app.find("snackBarAction") && app.find("snackBarAction")->isVisible());
    QVERIFY(app.find("snackBarText")->property("text").toString().contains(QString::fromUtf8("۵ دقیقه")));
    app.rig.clock.advanceSeconds(600);
    app.click(app.find("snackBarAction"));
    DayProgress day = app.planner().state().taskById(created.id)->progressOn(kToday);
    QCOMPARE(day.status, TaskStatus::done);
    QCOMPARE(day.spentSeconds, 300);
    QCOMPARE(completions.count(), 1);

    // Ticking: the first box takes the day back to in progress; all three finish it again.
    app.click(part("checkBox2")); // the last ticked box: unticks it
    QCOMPARE(app.planner().state().taskById(created.id)->progressOn(kToday).status, TaskStatus::inProgress);
    app.click(part("checkBox2"));
    QCOMPARE(app.planner().state().taskById(created.id)->progressOn(kToday).status, TaskStatus::done);
    QCOMPARE(completions.count(), 2);

    // Pinned from the menu, with the keyboard.
    tile = app.find("taskRow_" + created.id);
    tile->forceActiveFocus();
    QTest::keyClick(app.window, Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(app.findAnywhere("tileMenu_pin"));
    app.click(app.findAnywhere("tileMenu_pin"));
    QVERIFY(app.planner().state().taskById(created.id)->pinned);

    // Edited: the tile opens the editor on the task; a change is saved with Enter on the save button.
    app.click(part("tileTitle"));
    QTRY_COMPARE(app.depth(), 2);
    editor = app.page();
    QCOMPARE(editor->property("titleText").toString(), created.title);
    QCOMPARE(app.find("editorTitle")->property("text").toString(), QString::fromUtf8("ویرایش کار"));
    app.clickInForm(app.find("reminder_none"));
    QCOMPARE(app.find("earlySubtitle")->property("text").toString(), QString::fromUtf8("خاموش"));
    editor->setProperty("titleText", QString::fromUtf8("ورزش عصر"));
    app.find("saveButton")->forceActiveFocus();
    QTest::keyClick(app.window, Qt::Key_Space);
    QTRY_COMPARE(app.depth(), 1);
    const Task edited = *app.planner().state().taskById(created.id);
    QCOMPARE(edited.title, QString::fromUtf8("ورزش عصر"));
    QCOMPARE(edited.reminderType, ReminderType::none);
    QCOMPARE(edited.notifyBeforeMinutes, 0);
    QVERIFY(edited.pinned); // kept from the stored task
    QCOMPARE(edited.progressOn(kToday).status, TaskStatus::done);
    QTRY_COMPARE(part("tileTitle")->property("text").toString(), edited.title);

    // Deleted from the editor, after the question; Escape on the question keeps the task.
    app.click(part("tileTitle"));
    QTRY_COMPARE(app.depth(), 2);
    app.click(app.find("editorDelete"));
    QTRY_VERIFY(app.findAnywhere("confirmText"));
    QCOMPARE(app.findAnywhere("confirmText")->property("text").toString(),
             QString::fromUtf8("این کار و همه تکرارهایش حذف شود؟"));
    QTest::keyClick(app.window, Qt::Key_Escape);
    QTRY_VERIFY(!app.findAnywhere("confirmText"));
    QCOMPARE(app.depth(), 2);
    app.click(app.find("editorDelete"));
    QTRY_VERIFY(app.findAnywhere("confirmAccept"));
    app.click(app.findAnywhere("confirmAccept"));
    QTRY_COMPARE(app.depth(), 1);
    QVERIFY(!app.planner().state().taskById(created.id));
    QVERIFY(app.rig.services->plannerRepository().task(created.id)->isDeleted());
    QTRY_VERIFY(!app.find("taskRow_" + created.id));
}

void TestTaskScreens::catalogPickFillsTheTitle()
{
    App app;
    QVERIFY(app.window);
    QTRY_VERIFY(app.find("mainShell"));
    QMetaObject::invokeMethod(app.window, "showNewTaskEditor", Q_ARG(QVariant, kTodayKey), Q_ARG(QVariant, QString()));
    QTRY_COMPARE(app.depth(), 2);
    app.click(app.find("pickFromCatalog"));
    QTRY_COMPARE(app.depth(), 3);
    QQuickItem *picker = app.page();
    QCOMPARE(picker->objectName(), QStringLiteral("catalogPicker"));
    QTRY_COMPARE(app.find("catalogEmpty")->property("text").toString(),
                 QString::fromUtf8("فهرست هنوز دریافت نشده؛ اینترنت را بررسی کن."));

    auto *model = picker->property("catalog").value<CatalogPickerModel *>();
    QVERIFY(model);
    CatalogItem group{QStringLiteral("home"), std::nullopt, QString::fromUtf8("کارهای خانه"), {}, 0, Space::daily};
    CatalogItem dishes{QStringLiteral("dishes"), QStringLiteral("home"), QString::fromUtf8("شستن ظرف‌ها"), {}, 0,
                       Space::daily};
    model->setItems({group, dishes});
    // Enter opens the group from the search field; Escape walks back up and a second Escape would close.
    QTRY_VERIFY(app.find("catalogSearch")->hasActiveFocus());
    QTest::keyClick(app.window, Qt::Key_Return);
    QCOMPARE(model->depth(), 1);
    QTest::keyClick(app.window, Qt::Key_Escape);
    QCOMPARE(model->depth(), 0);
    QCOMPARE(app.depth(), 3);
    app.type(QString::fromUtf8("ظرفها"));
    QTRY_VERIFY(app.find("catalogRow_dishes"));
    app.click(app.find("catalogRow_dishes"));
    QTRY_COMPARE(app.depth(), 2);
    QCOMPARE(app.page()->property("titleText").toString(), QString::fromUtf8("شستن ظرف‌ها"));
}

namespace {
const char *kPickersQml = R"(
    import QtQuick
    import QtQuick.Controls
    import Vorela
    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        property alias field: dateField
        property alias header: dayHeader
        property var picks: []
        DayHeader {
            id: dayHeader
            objectName: "dayHeader"
            width: parent.width
            title: "سه‌شنبه"
            subtitle: "سه‌شنبه ۲۸ اسفند ۱۴۰۳"
            showToday: true
        }
        JalaliDateField {
            id: dateField
            objectName: "dateField"
            width: parent.width
            value: "2025-03-19"
            minYearsBack: -1
            maxYearsBack: 10
            initialYearsBack: 0
            hint: TaskTexts.pickDateHint
            onPicked: (key) => picks = picks.concat([key])
        }
    })";

QQuickItem *showPickers(App &app)
{
    QQmlComponent component(app.engine.get());
    component.setData(kPickersQml, QUrl(QStringLiteral("qrc:/Vorela/tests/Pickers.qml")));
    QQuickItem *tab = app.find("tabFrame_today");
    auto *pickers = qobject_cast<QQuickItem *>(component.create(qmlContext(tab)));
    if (!pickers) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    pickers->setParentItem(tab);
    pickers->setParent(tab);
    return pickers;
}

QObject *wheelList(QQuickItem *wheel)
{
    QList<QQuickItem *> found;
    collect(wheel, "wheel", found);
    return found.value(0);
}
} // namespace

// The field shows its date; the sheet opens on it, follows the month's length, and answers only on "تأیید".
// The whole path in the real window at 03:20: the week tab, a tap on today's cell of the 03:00 column, the
// sheet's add button, the editor: the new task starts at the column's start, not at the next whole hour.
void TestTaskScreens::newTaskFromACellStartsAtItsColumn()
{
    App app;
    QVERIFY(app.window);
    QTRY_VERIFY(app.find("mainShell"));
    app.rig.clock.set(QDateTime(kToday, QTime(3, 20)));
    app.planner().saveCategory(makeColumn(QStringLiteral("c-night"), QString::fromUtf8("سحر"), QStringLiteral("03:00"),
                                          QStringLiteral("05:00")));
    app.planner().saveCategory(makeColumn(QStringLiteral("c-day"), QString::fromUtf8("کار"), QStringLiteral("08:00"),
                                          QStringLiteral("12:00")));
    QObject *shell = app.find("mainShell")->property("controller").value<QObject *>();
    QMetaObject::invokeMethod(shell, "open", Q_ARG(int, 1));
    // Wednesday is the week's fifth row; the 03:00 column comes first.
    QQuickItem *cell = nullptr;
    QTRY_VERIFY((cell = app.find("cell_4_0")) && cell->isVisible());
    app.click(cell);
    QQuickItem *add = nullptr;
    QTRY_VERIFY((add = app.findAnywhere("addToCell")));
    app.click(add);
    QTRY_COMPARE(app.depth(), 2);
    QQuickItem *editor = app.page();
    QVERIFY(editor);
    QCOMPARE(editor->objectName(), QStringLiteral("taskEditor"));
    QTRY_VERIFY(app.find("titleField")->hasActiveFocus());
    app.type(QString::fromUtf8("نماز شب"));
    QCOMPARE(app.find("titleFieldLabel")->isVisible(), true); // the label stays once the hint has gone
    QTest::keyClick(app.window, Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(app.depth(), 1);
    const auto tasks = app.planner().state().allTasks();
    QCOMPARE(tasks.size(), size_t(1));
    QCOMPARE(tasks.front().date, kTodayKey);
    QCOMPARE(tasks.front().startTime, QStringLiteral("03:00"));
    QCOMPARE(tasks.front().categoryId.value_or(QString()), QStringLiteral("c-night"));
}

void TestTaskScreens::dateFieldAndWheelSheet()
{
    App app;
    QVERIFY(app.window);
    QTRY_VERIFY(app.find("mainShell"));
    QQuickItem *pickers = showPickers(app);
    QVERIFY(pickers);
    QCOMPARE(app.find("dateFieldText")->property("text").toString(), QString::fromUtf8("۲۹ اسفند ۱۴۰۳"));
    QCOMPARE(app.find("backToToday")->isVisible(), true);

    // Enter on the focused field opens the sheet on its date.
    app.find("dateField")->forceActiveFocus();
    QTest::keyClick(app.window, Qt::Key_Space);
    QTRY_VERIFY(app.findAnywhere("dayWheel"));
    QCOMPARE(app.findAnywhere("wheelSheetTitle")->property("text").toString(), QString::fromUtf8("۲۹ اسفند ۱۴۰۳"));
    // The wheels as the band shows them; the day wheel is made afresh when the month's length changes.
    auto wheel = [&](const char *name) { return app.findAnywhere(QString::fromLatin1(name)); };
    auto index = [&](const char *name) { return wheel(name)->property("currentIndex").toInt(); };
    auto rows = [&](const char *name) { return wheelList(wheel(name))->property("count").toInt(); };
    QCOMPARE(index("dayWheel"), 28);
    QCOMPARE(index("monthWheel"), 11);
    QCOMPARE(rows("dayWheel"), 30); // Esfand of 1403, a leap year
    QCOMPARE(wheelList(wheel("dayWheel"))->property("currentIndex").toInt(), 28); // the list itself
    // Day 30, then a year that is not leap: the day is pulled back to 29 and the wheel has 29 days.
    wheel("dayWheel")->forceActiveFocus();
    QTest::keyClick(app.window, Qt::Key_Down);
    QCOMPARE(app.findAnywhere("wheelSheetTitle")->property("text").toString(), QString::fromUtf8("۳۰ اسفند ۱۴۰۳"));
    wheel("yearWheel")->forceActiveFocus();
    QTest::keyClick(app.window, Qt::Key_Down);
    QCOMPARE(app.findAnywhere("wheelSheetTitle")->property("text").toString(), QString::fromUtf8("۲۹ اسفند ۱۴۰۴"));
    QTRY_COMPARE(rows("dayWheel"), 29);
    QTRY_COMPARE(index("dayWheel"), 28);
    QTRY_COMPARE(wheelList(wheel("dayWheel"))->property("currentIndex").toInt(), 28);

    // Escape dismisses: nothing picked, the field keeps its date.
    QTest::keyClick(app.window, Qt::Key_Escape);
    QTRY_VERIFY(!app.findAnywhere("dayWheel"));
    QCOMPARE(pickers->property("picks").toList().size(), 0);
    QCOMPARE(app.find("dateFieldText")->property("text").toString(), QString::fromUtf8("۲۹ اسفند ۱۴۰۳"));

    QMetaObject::invokeMethod(pickers->property("field").value<QObject *>(), "open");
    QTRY_VERIFY(app.findAnywhere("wheelSheetConfirm"));
    QCOMPARE(index("yearWheel"), 9); // 1394 .. 1405: on 1403 again
    wheel("yearWheel")->forceActiveFocus();
    QTest::keyClick(app.window, Qt::Key_Down);
    app.click(app.findAnywhere("wheelSheetConfirm"));
    QTRY_VERIFY(!app.findAnywhere("dayWheel"));
    QCOMPARE(pickers->property("picks").toList(), QVariantList{QStringLiteral("2026-03-20")});
    QCOMPARE(app.find("dateFieldText")->property("text").toString(), QString::fromUtf8("۲۹ اسفند ۱۴۰۴"));
}

void TestTaskScreens::minutesSheetFromTheEditor()
{
    App app;
    QVERIFY(app.window);
    QTRY_VERIFY(app.find("mainShell"));
    QMetaObject::invokeMethod(app.window, "showNewTaskEditor", Q_ARG(QVariant, kTodayKey), Q_ARG(QVariant, QString()));
    QTRY_COMPARE(app.depth(), 2);
    QQuickItem *editor = app.page();
    QList<QQuickItem *> offsets;
    collect(editor, "reminderOffsets", offsets);
    QList<QQuickItem *> custom;
    collect(offsets.value(0), "minutesTile6", custom);
    app.clickInForm(custom.value(0));
    QTRY_VERIFY(app.findAnywhere("minutesSheetTotal"));
    QCOMPARE(app.findAnywhere("minutesSheetTotal")->property("text").toString(), QString::fromUtf8("۴۵ دقیقه قبل"));
    app.findAnywhere("minutesSheetMinutes")->forceActiveFocus();
    for (int i = 0; i < 45; ++i)
        QTest::keyClick(app.window, Qt::Key_Up);
    QCOMPARE(app.findAnywhere("minutesSheetTotal")->property("text").toString(), QString::fromUtf8("حداقل ۱ دقیقه"));
    QVERIFY(!app.findAnywhere("minutesSheetConfirm")->isEnabled());
    for (int i = 0; i < 35; ++i)
        QTest::keyClick(app.window, Qt::Key_Down);
    app.findAnywhere("minutesSheetHours")->forceActiveFocus();
    QTest::keyClick(app.window, Qt::Key_Down);
    app.click(app.findAnywhere("minutesSheetConfirm"));
    QTRY_VERIFY(!app.findAnywhere("minutesSheetTotal"));
    auto *state = editor->property("editor").value<QObject *>();
    QCOMPARE(state->property("reminderOffset").toInt(), 95);
    QList<QQuickItem *> label;
    collect(offsets.value(0), "minutesTile6", label);
    QCOMPARE(label.value(0)->property("label").toString(), QString::fromUtf8("۱:۳۵"));
    QVERIFY(label.value(0)->property("selected").toBool());
}

void TestTaskScreens::hugeTitleTileLaysOutABoundedText()
{
    // A title as long as any service may send, with a direction override in it: the tile draws a bounded,
    // elided, cleaned text, while the stored title stays as it came.
    App app;
    QVERIFY(app.window);
    QTRY_VERIFY(app.find("mainShell"));
    PlannerRepository &repository = app.rig.services->plannerRepository();
    const QString title = QString::fromUtf8("\u202Eسلام ") + QString(100000, QLatin1Char('a'));
    Task huge = makeTask("huge", title);
    huge.date = kTodayKey;
    repository.saveTask(huge);
    app.planner().saveTask(*repository.task("huge")); // reloads the state

    QTRY_VERIFY(app.find("taskRow_huge"));
    QQuickItem *text = nullptr;
    QList<QQuickItem *> titles;
    collect(app.find("taskRow_huge"), QStringLiteral("tileTitle"), titles);
    text = titles.value(0);
    QVERIFY(text);
    const QString shown = text->property("text").toString();
    QCOMPARE(shown.size(), maxShownChars + 1); // the kept characters and the ellipsis
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(!shown.contains(QChar(0x202E)));
    QVERIFY(shown.startsWith(QString::fromUtf8("سلام")));
    QVERIFY(text->property("lineCount").toInt() <= text->property("maximumLineCount").toInt());
    QVERIFY(text->property("truncated").toBool());
    QCOMPARE(repository.task("huge")->title, title);
}

void TestTaskScreens::screenshots()
{
    const QString folder = qEnvironmentVariable("VORELA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("set VORELA_SCREENSHOT_DIR to save screenshots");
    QDir().mkpath(folder);
    for (const char *theme : {"dark", "light"}) {
        App app(theme, QSize(900, 1000));
        QVERIFY(app.window);
        QTRY_VERIFY(app.find("mainShell"));
        PlannerRepository &repository = app.rig.services->plannerRepository();
        repository.saveCategory(makeColumn("morning", QString::fromUtf8("صبح"), "06:00", "12:00"));
        repository.saveCategory(makeColumn("evening", QString::fromUtf8("عصر"), "16:00", "22:00"));
        Task run = makeTask("run", QString::fromUtf8("دویدن در پارک <b>۵</b> کیلومتر"), QStringLiteral("07:00"));
        run.date = kTodayKey;
        run.endTime = QStringLiteral("07:45");
        run.categoryId = QStringLiteral("morning");
        run.checklistTotal = 3;
        run.reminderType = ReminderType::alarm;
        run.notifyBeforeMinutes = 10;
        run.repeat = TaskRepeat::daily;
        run.pinned = true;
        run = run.withProgress(kToday, DayProgress{TaskStatus::inProgress, 1, 0, QDateTime(kToday, QTime(8, 40))});
        Task read = makeTask("read", QString::fromUtf8("مطالعه کتاب"), QStringLiteral("17:30"));
        read.date = kTodayKey;
        read.categoryId = QStringLiteral("evening");
        read.checklistTotal = 2;
        read.reminderType = ReminderType::notification;
        read = read.withProgress(kToday, DayProgress{TaskStatus::done, 2, 1500, std::nullopt});
        Task call = makeTask("call", QString::fromUtf8("تماس با مادربزرگ"));
        call.date = kTodayKey;
        call = call.withProgress(kToday, DayProgress{TaskStatus::failed, 0, 0, std::nullopt});
        Task plan = makeTask("plan", QString::fromUtf8("برنامه‌ریزی هفته"), QStringLiteral("21:00"));
        plan.date = kTodayKey;
        for (const Task &task : {run, read, call, plan})
            repository.saveTask(task);
        app.planner().saveCategory(*repository.category("morning")); // reloads the state

        QTRY_VERIFY(app.find("taskRow_plan"));
        QTest::qWait(400); // let the first frames settle (software GL under Xvfb)
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/task-tiles-%2.png").arg(folder, theme)));

        QMetaObject::invokeMethod(app.window, "showTaskEditor", Q_ARG(QVariant, QStringLiteral("run")),
                                  Q_ARG(QVariant, kTodayKey));
        QTRY_COMPARE(app.depth(), 2);
        QTest::qWait(600);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/task-editor-%2.png").arg(folder, theme)));
        auto *scroller = app.find("titleField")->parentItem();
        while (scroller && !scroller->inherits("QQuickFlickable"))
            scroller = scroller->parentItem();
        QVERIFY(scroller);
        scroller->setProperty("contentY", 560);
        QTest::qWait(300);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/task-editor-lower-%2.png").arg(folder, theme)));
        app.clickInForm(app.find("startTile"));
        QTRY_VERIFY(app.findAnywhere("hourWheel"));
        QTest::qWait(400);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/time-picker-%2.png").arg(folder, theme)));
        QTest::keyClick(app.window, Qt::Key_Escape);
        app.find("navigator")->metaObject()->invokeMethod(app.window, "popPage");
        QTRY_COMPARE(app.depth(), 1);

        // The day header and a Jalali date field with its wheel sheet open.
        QQuickItem *pickers = showPickers(app);
        QVERIFY(pickers);
        QMetaObject::invokeMethod(pickers->property("field").value<QObject *>(), "open");
        QTRY_VERIFY(app.findAnywhere("dayWheel"));
        QTest::qWait(500);
        QVERIFY(app.window->grabWindow().save(QStringLiteral("%1/jalali-wheels-%2.png").arg(folder, theme)));
    }
}

QTEST_MAIN(TestTaskScreens)
#include "tst_task_screens.moc"
