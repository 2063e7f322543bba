// What a task tile shows and does: the status styles in both palettes, the time column, the marks, the chip and
// the menu on today and other days, the completion it reports, and the snack bar's "done" after a stop, which
// works on the task as stored (by id), not on the tile's copy.
#include "core/display_text.h"
#include "core/theme/app_colors.h"
#include "core/utils/dates.h"
#include "state/task/task_texts.h"
#include "state/task/task_tile_presenter.h"

#include "offline_planner.h"
#include "planner_records.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vorela;
using namespace vorela::testing;

namespace {

// Shows one stored task through a TaskTilePresenter and checks both what it displays and what its
// actions write. The Tile fixture seeds the store, builds the planner and ties the presenter to
// one task id and one day. Display tests read view() and the chip; action tests move the rig's
// clock by hand and then compare the tile, its done signal and the stored task. Some actions go
// through the planner instead of the tile, to show that the tile follows changes it did not make
// itself.
const QDate kToday(2025, 3, 26);
// Must name the same day as kToday, since fixtures use this key while the clock and the progress
// use the date.
const QString kTodayKey = QStringLiteral("2025-03-26");

// The task starts on 20 March and repeats daily, so it falls on both days the tests show, the 24th
// and the 26th.
Task task(const QString &id, const QString &title = QStringLiteral("ورزش"))
{
    Task t = makeTask(id, title, QStringLiteral("07:30"));
    t.date = QStringLiteral("2025-03-20");
    t.repeat = TaskRepeat::daily;
    t.checklistTotal = 3;
    return t;
}

// The order of the members matters: the presenter holds pointers to the rig's clock and planner,
// and members are destroyed in reverse order, so the rig has to be declared first to outlive it.
struct Tile
{
    OfflinePlanner rig{QDateTime(kToday, QTime(9, 0))};
    TaskTilePresenter tile;

    Tile(const Task &t, const QString &dayKey = kTodayKey)
    {
        rig.repository->saveCategory(makeColumn("morning", "صبح", "06:00", "12:00"));
        // The task goes into the store before build(), and the presenter then finds it by id; it
        // is never handed the Task itself.
        rig.repository->saveTask(t);
        tile.setClock(&rig.clock);
        tile.setPlanner(&rig.build());
        tile.setTaskId(t.id);
        tile.setDayKey(dayKey);
    }
};

} // namespace

// Lets TaskStatus be the type of a test column and be read back with QFETCH. The macro has to
// stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(vorela::TaskStatus)

class TestTaskTile : public QObject
{
    Q_OBJECT
private slots:
    void statusStyle_data();
    void statusStyle();
    void whatTheTileShows_data();
    void whatTheTileShows();
    void chipAndMenu_data();
    void chipAndMenu();
    void completionIsReportedOnce();
    void stopThenDoneFromTheSnackBar();
    void doneFromTheSnackBarAfterADelete();
    void pinMessages();
    void onlyARunningStopwatchTicks();
};

// Four statuses in two palettes give eight rows. The main colours of done and failed are fixed and
// the same in both themes, while their backgrounds and text colours come from the palette.
void TestTaskTile::statusStyle_data()
{
    QTest::addColumn<TaskStatus>("status");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("bg");
    QTest::addColumn<QColor>("textColor");
    QTest::addColumn<QColor>("checkColor");
    for (bool light : {false, true}) {
        const AppPalette &p = light ? AppPalette::lightPalette() : AppPalette::dark();
        const char *theme = light ? "light" : "dark";
        // The one status whose check colour differs from its main colour: a muted icon, but ticks
        // in the accent.
        QTest::addRow("none %s", theme) << TaskStatus::none << light << VORELA_TT(statusNone) << "radio_button_unchecked"
                                        << p.muted4 << p.surfaceRaised << p.text << fixedcolors::accent;
        QTest::addRow("in progress %s", theme) << TaskStatus::inProgress << light << VORELA_TT(statusInProgress)
                                               << "hourglass_top" << p.progress << p.progressBg << p.progressText
                                               << p.progress;
        QTest::addRow("done %s", theme) << TaskStatus::done << light << VORELA_TT(statusDone) << "check_circle"
                                        << fixedcolors::accent << p.primaryDark << p.primaryPale << fixedcolors::accent;
        QTest::addRow("failed %s", theme) << TaskStatus::failed << light << VORELA_TT(statusFailed) << "cancel"
                                          << fixedcolors::danger << p.failedBg << p.failedText << fixedcolors::danger;
    }
}

void TestTaskTile::statusStyle()
{
    QFETCH(TaskStatus, status);
    QFETCH(bool, light);
    const StatusStyle style = StatusStyle::of(status, light ? AppPalette::lightPalette() : AppPalette::dark());
    // QTEST compares the value with the named column of the current row.
    QTEST(style.label, "label");
    QTEST(style.icon, "icon");
    QTEST(style.color, "color");
    QTEST(style.bg, "bg");
    QTEST(style.textColor, "textColor");
    QTEST(style.checkColor, "checkColor");

    // The QML styles follow a palette switch.
    StatusStyles styles;
    // Made before the palette is touched, as it counts only later signals.
    QSignalSpy changed(&styles, &StatusStyles::stylesChanged);
    AppColors::instance().setPalette(light ? AppPalette::lightPalette() : AppPalette::dark());
    QCOMPARE(styles.styles().value(taskStatusName(status)).toMap(), style.toMap());
    // Going to the opposite palette guarantees a real switch, whereas the call above may set the
    // palette already in use. That is why the count is checked as at least one.
    AppColors::instance().setPalette(light ? AppPalette::dark() : AppPalette::lightPalette());
    QVERIFY(changed.size() >= 1);
    // The palette belongs to a shared instance, so it is put back to dark for the rows and tests
    // that follow.
    AppColors::instance().setPalette(AppPalette::dark());
}

void TestTaskTile::whatTheTileShows_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("reminder");
    QTest::addColumn<int>("notify");
    QTest::addColumn<QString>("startText");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<QString>("reminderIcon");
    QTest::addColumn<bool>("earlyBell");
    QTest::newRow("no start time") << "" << "" << "none" << 0 << VORELA_TT(noStartTime) << "" << "" << false;
    // An early notice of 10 minutes is set, yet there is no second bell: with a plain notification
    // one bell stands for both.
    QTest::newRow("start only, notification with early: the bell alone")
        << "07:30" << "" << "notification" << 10 << "۰۷:۳۰" << "" << "notifications" << false;
    QTest::newRow("both times, alarm with early: alarm and ringing bell")
        << "07:30" << "08:15" << "alarm" << 10 << "۰۷:۳۰" << "۰۸:۱۵" << "alarm" << true;
    // The early bell does not need a main reminder: the icon is empty, but 5 minutes of notice
    // still show it.
    QTest::newRow("no reminder but early") << "07:30" << "" << "none" << 5 << "۰۷:۳۰" << "" << "" << true;
}

void TestTaskTile::whatTheTileShows()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, reminder);
    QFETCH(int, notify);
    Task t = task("t1");
    // An empty column stands for no time at all, so it becomes nullopt and not an empty text.
    t.startTime = start.isEmpty() ? std::nullopt : std::optional(start);
    t.endTime = end.isEmpty() ? std::nullopt : std::optional(end);
    // Dereferenced without a check, so the rows may use only names that parseReminderType accepts.
    t.reminderType = *parseReminderType(reminder);
    t.notifyBeforeMinutes = notify;
    t.categoryId = QStringLiteral("morning");
    Tile fixture(t);
    const TaskTileView &view = fixture.tile.view();
    QVERIFY(view.exists);
    QTEST(view.startText, "startText");
    QTEST(view.endText, "endText");
    QTEST(view.reminderIcon, "reminderIcon");
    QTEST(view.earlyBell, "earlyBell");
    // The task holds only the id "morning"; the title comes from the column the fixture saved.
    QCOMPARE(view.columnTitle, QStringLiteral("صبح"));
    QVERIFY(view.repeats);
}

void TestTaskTile::chipAndMenu_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<TaskStatus>("status");
    QTest::addColumn<qint64>("spent");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("showChip");
    QTest::addColumn<QString>("chipText");
    QTest::addColumn<QString>("chipAction");
    QTest::addColumn<QString>("menu"); // entries offered besides the statuses and the pin
    const QString idle = VORELA_TT(chipIdle);
    QTest::newRow("today, nothing spent") << kTodayKey << TaskStatus::none << qint64(0) << false << true << idle << "start"
                                          << "start";
    // Done with nothing spent hides the chip only. Its text and action keep their idle values, and
    // the menu still offers to start.
    QTest::newRow("today, done, nothing spent: no chip")
        << kTodayKey << TaskStatus::done << qint64(0) << false << false << idle << "start" << "start";
    // 125 seconds are shown as whole minutes, so the odd 5 are dropped. Reset appears because
    // there is time to clear.
    QTest::newRow("today, spent") << kTodayKey << TaskStatus::inProgress << qint64(125) << false << true << "۲ دقیقه"
                                  << "start" << "start reset";
    // 60 seconds stored plus the 30 since the start make 90, shown as 01:30. A running stopwatch
    // counts in minutes and seconds, a stopped one in words.
    QTest::newRow("today, running") << kTodayKey << TaskStatus::inProgress << qint64(60) << true << true << "۰۱:۳۰"
                                    << "stop" << "stop reset";
    // A past day cannot be started, so the chip has an empty action and the menu offers only the
    // reset.
    QTest::newRow("past day, spent: shown, not tappable")
        << "2025-03-24" << TaskStatus::none << qint64(3600) << false << true << "۱ ساعت" << "" << "reset";
    // The chip is hidden, so its idle text and "start" never reach the user, and the menu has
    // nothing to offer for the stopwatch.
    QTest::newRow("past day, nothing spent: no chip")
        << "2025-03-24" << TaskStatus::none << qint64(0) << false << false << idle << "start" << "";
    // A stopwatch left running on a past day must still be stoppable, so the rule against starting
    // there does not block the stop.
    QTest::newRow("past day, running: stop offered")
        << "2025-03-24" << TaskStatus::inProgress << qint64(0) << true << true << "۰۰:۳۰" << "stop" << "stop reset";
}

void TestTaskTile::chipAndMenu()
{
    QFETCH(QString, day);
    QFETCH(TaskStatus, status);
    QFETCH(qint64, spent);
    QFETCH(bool, running);
    const QDate date = *parseDateKey(day);
    Task t = task("t1");
    // Thirty seconds before the fixture's clock, which stands at 09:00. The running rows count on
    // that gap, so the two times must change together.
    const QDateTime started = QDateTime(kToday, QTime(9, 0)).addSecs(-30);
    t = t.withProgress(date, DayProgress{status, 0, spent, running ? std::optional(started) : std::nullopt});
    Tile fixture(t, day);
    const TaskTileView &view = fixture.tile.view();
    QTEST(view.showChip, "showChip");
    QCOMPARE(view.running, running);
    QCOMPARE(view.borderWidth, running ? 1.6 : 1.0);
    const StopwatchChip chip = fixture.tile.chipView();
    QTEST(chip.text, "chipText");
    QTEST(fixture.tile.chip().value("action").toString(), "chipAction");
    // Built in the fixed order start, stop, reset, which the rows' texts have to follow.
    QStringList menu;
    if (view.menuStart)
        menu << "start";
    if (view.menuStop)
        menu << "stop";
    if (view.menuReset)
        menu << "reset";
    QTEST(menu.join(' '), "menu");
}

void TestTaskTile::completionIsReportedOnce()
{
    Tile fixture(task("t1"));
    QSignalSpy done(&fixture.tile, &TaskTilePresenter::done);
    // Boxes count from 0, so with a total of 3 the tap on box 2 completes the day.
    fixture.tile.tapCheck(0);
    fixture.tile.tapCheck(1);
    QCOMPARE(done.size(), 0);
    fixture.tile.tapCheck(2); // the last box
    QCOMPARE(done.size(), 1);
    fixture.tile.chooseStatus("done"); // already done
    QCOMPARE(done.size(), 1);
    // Leaving done and coming back is a new completion, so it is reported again, unlike choosing
    // done twice in a row.
    fixture.tile.chooseStatus("failed");
    fixture.tile.chooseStatus("done");
    QCOMPARE(done.size(), 2);
    QCOMPARE(fixture.tile.checks(), 3);
}

// The stopwatch stopped at 09:10; the user taps "done" on the snack bar ten minutes later. The day is marked done
// with the time of the stop, and the tile hears it.
void TestTaskTile::stopThenDoneFromTheSnackBar()
{
    // The markup in the title must reach the message as plain characters, neither removed nor
    // altered.
    Tile fixture(task("t1", QStringLiteral("<b>ورزش</b>")));
    PlannerController &planner = *fixture.rig.planner;
    QSignalSpy done(&fixture.tile, &TaskTilePresenter::done);
    fixture.tile.startTimer();
    QVERIFY(fixture.tile.running());
    fixture.rig.clock.advanceSeconds(600);
    const QVariantMap stopped = fixture.tile.stopTimer();
    QCOMPARE(stopped.value("message").toString(),
             VORELA_TT(stoppedPrefix) + isolated(QStringLiteral("<b>ورزش</b>")) + VORELA_TT(stoppedJoin) + "۱۰ دقیقه" + VORELA_TT(stoppedSuffix));
    QVERIFY(stopped.value("offerDone").toBool());

    // Time after the stop must not count: the day keeps 600 seconds, not 1200.
    fixture.rig.clock.advanceSeconds(600);
    QVERIFY(planner.markDone("t1", kTodayKey));
    const DayProgress day = fixture.rig.stored("t1")->progressOn(kToday);
    QCOMPARE(day.status, TaskStatus::done);
    QCOMPARE(day.spentSeconds, 600);
    // The marking went through the planner, not the tile, and the tile still reports it once.
    QCOMPARE(done.size(), 1);
    QVERIFY(!planner.markDone("t1", kTodayKey)); // done already: no second completion

    // Stopping a day that is done already offers no "done".
    fixture.tile.startTimer();
    fixture.rig.clock.advanceSeconds(5);
    QVERIFY(!fixture.tile.stopTimer().value("offerDone").toBool());
}

void TestTaskTile::doneFromTheSnackBarAfterADelete()
{
    Tile fixture(task("t1"));
    PlannerController &planner = *fixture.rig.planner;
    fixture.tile.startTimer();
    fixture.rig.clock.advanceSeconds(60);
    // The offer was valid when it was made; the deletion comes between it and the tap.
    QVERIFY(fixture.tile.stopTimer().value("offerDone").toBool());
    planner.deleteTask("t1");
    // Taken after the deletion, so comparing the whole task shows that a late "done" leaves no
    // progress on it.
    const Task deleted = *fixture.rig.stored("t1");
    QVERIFY(!planner.markDone("t1", kTodayKey));
    QCOMPARE(*fixture.rig.stored("t1"), deleted); // stays deleted, unchanged
    QVERIFY(!fixture.tile.exists());
    QVERIFY(!planner.markDone("t1", "2025-3-26")); // not a date key
}

void TestTaskTile::pinMessages()
{
    Tile fixture(task("t1"));
    QCOMPARE(fixture.tile.togglePin(), VORELA_TT(pinnedPrefix) + isolated(QStringLiteral("ورزش")) + VORELA_TT(pinnedSuffix));
    QVERIFY(fixture.tile.pinned());
    // Unpinning has a fixed message without the title, while pinning names the task.
    QCOMPARE(fixture.tile.togglePin(), VORELA_TT(unpinned));
    QVERIFY(!fixture.tile.pinned());
}

void TestTaskTile::onlyARunningStopwatchTicks()
{
    Tile fixture(task("t1"));
    QVERIFY(!fixture.tile.ticking());
    fixture.tile.startTimer();
    QVERIFY(fixture.tile.ticking());
    fixture.rig.clock.advanceSeconds(75);
    // The running chip is worked out from the clock when it is read, so 75 seconds give 01:15
    // without any stop or stored change.
    QCOMPARE(fixture.tile.chip().value("text").toString(), QStringLiteral("۰۱:۱۵"));
    // Resetting while the stopwatch runs both stops it and drops the 75 seconds; they are not
    // first added to the day.
    fixture.tile.resetTimer();
    QVERIFY(!fixture.tile.ticking());
    QCOMPARE(fixture.rig.stored("t1")->progressOn(kToday).spentSeconds, 0);
}

QTEST_GUILESS_MAIN(TestTaskTile)
#include "tst_task_tile.moc"
