// The today screen's model over a real planner: the day's rows with their group labels, the progress texts,
// days stepped on the calendar across clock changes, and the texts that follow the space.

#include "core/utils/dates.h"
#include "services/tree/tree_stage.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"
#include "state/shared/space_controller.h"
#include "state/today/today_model.h"
#include "state/today/today_texts.h"

#include "planner_records.h"
#include "scoped_zone.h"
#include "screen_rig.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace vorela;
using namespace vorela::testing;

namespace {

// A fixed date, so no expected text or row depends on the day the tests run. The tests that use it
// start their rig at 09:00 of this day.
const QDate kToday(2025, 10, 15);

// The id is passed as the title too. Without a start the task is untimed, and `day` goes in as the
// text that dateKey makes of it, since a task's date is stored as a key and not as a QDate.
Task dayTask(const char *id, bool pinned, std::optional<QString> start = std::nullopt, QDate day = kToday)
{
    Task task = makeTask(QString::fromLatin1(id), QString::fromLatin1(id), std::move(start));
    task.date = dateKey(day);
    task.pinned = pinned;
    return task;
}

// Flattens the model into one list: a task row gives its id, a row of another kind gives the kind
// itself. One comparison then checks the tasks, their order and the place of the group labels.
// Task ids in these tests must therefore differ from kinds such as "pinnedLabel".
QStringList rows(const TodayModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QString kind = model.data(model.index(i), TodayModel::KindRole).toString();
        out << (kind == QLatin1String("task") ? model.data(model.index(i), TodayModel::TaskIdRole).toString() : kind);
    }
    return out;
}

} // namespace

// Each test builds its own rig and model, so nothing carries over between them. The rig is
// declared before the model on purpose: locals are destroyed in reverse order, so the model goes
// while the clock and planner it was given still exist.
class TestTodayModel : public QObject
{
    Q_OBJECT
private slots:
    void groups_data()
    {
        QTest::addColumn<QList<bool>>("pinned"); // tasks a (08:00), b (09:00), c (untimed)
        QTest::addColumn<QStringList>("expected");
        // With a single group there is nothing to tell apart, so no label row appears.
        QTest::newRow("none pinned") << QList<bool>{false, false, false} << QStringList{"a", "b", "c"};
        // "otherLabel" needs unpinned tasks below the pinned ones; with all three pinned, the
        // pinned label stands alone.
        QTest::newRow("all pinned") << QList<bool>{true, true, true} << QStringList{"pinnedLabel", "a", "b", "c"};
        // Pinning outranks time: a starts first at 08:00, yet it comes after b and c, and the
        // untimed c stays behind b within the pinned group.
        QTest::newRow("some pinned") << QList<bool>{false, true, true}
                                     << QStringList{"pinnedLabel", "b", "c", "otherLabel", "a"};
    }
    void groups()
    {
        QFETCH(QList<bool>, pinned);
        QFETCH(QStringList, expected);
        ScreenRig rig(QDateTime(kToday, QTime(9, 0)));
        // Seeded as c, b, a, the reverse of the expected order, so the rows come out right only if
        // the model sorts them: timed tasks by start, the untimed one last.
        rig.seed({dayTask("c", pinned[2]), dayTask("b", pinned[1], QStringLiteral("09:00")),
                  dayTask("a", pinned[0], QStringLiteral("08:00"))});
        TodayModel model(rig.clock());
        // Listens to the model's signals and reports a broken row count or index as a test
        // failure. It is attached before setPlanner so that the first filling is checked as well.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPlanner(&rig.planner());
        QCOMPARE(rows(model), expected);
        QCOMPARE(model.taskCount(), 3);

        // A change that leaves the rows as they were keeps the tiles; a pin that moves a task starts afresh.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        rig.planner().setStatus(QStringLiteral("c"), kToday, TaskStatus::done);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(model.doneCount(), 1);
        // The toggle changes the row list in all three data rows: from none pinned, a moves under
        // a new pinned label; from all pinned, it drops under a new other label; from some pinned,
        // it joins b and c and the other label goes.
        rig.planner().togglePin(QStringLiteral("a"));
        QCOMPARE(resets.size(), 1);
    }

    void progressOfTheDay()
    {
        ScreenRig rig(QDateTime(kToday, QTime(9, 0)));
        Task a = dayTask("a", false, QStringLiteral("08:00"));
        a = a.withProgress(kToday, DayProgress{TaskStatus::done, 1, 0, std::nullopt});
        Task b = dayTask("b", false);
        // Four checklist items, with the 1 in the progress set next, make b count as 1/4 = 0.25 of
        // a task while it is in progress.
        b.checklistTotal = 4;
        b = b.withProgress(kToday, DayProgress{TaskStatus::inProgress, 1, 0, std::nullopt});
        // Done, but three days ahead: it must stay out of today's three tasks, and it supplies the
        // done count of 1 when that day is shown further down.
        Task later = dayTask("later", false, std::nullopt, kToday.addDays(3));
        later = later.withProgress(kToday.addDays(3), DayProgress{TaskStatus::done, 1, 0, std::nullopt});
        rig.seed({a, b, dayTask("c", false), later});
        TodayModel model(rig.clock());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPlanner(&rig.planner());

        // (1 + 0.25 + 0) / 3 = 41.67 %
        QCOMPARE(model.doneCount(), 1);
        QCOMPARE(model.countText(), QStringLiteral("۱ از ۳ کار انجام شد"));
        // 41.67 is rounded for display; cutting it off would give 41.
        QCOMPARE(model.percentText(), QStringLiteral("۴۲٪"));
        // The expected line is put together from TreeStage and the shared middle text, so
        // rewording a stage does not break this check.
        QCOMPARE(model.stageLine(), TreeStage::of(41.67).emoji + today_texts::stageMiddle + TreeStage::of(41.67).name);
        QCOMPARE(model.title(), today_texts::greetingOpen + today_texts::greetingClose);
        model.setUserName(QStringLiteral("سارا"));
        // U+2068 and U+2069 isolate the name, so a name written in the other direction cannot
        // reorder the greeting around it.
        QCOMPARE(model.title(), QStringLiteral("سلام \u2068سارا\u2069 🌿"));

        // A day after today: its done count from the tasks, but 0 % and the first stage.
        model.showDay(kToday.addDays(3));
        QCOMPARE(model.doneCount(), 1);
        QCOMPARE(model.percent(), 0.0);
        QCOMPARE(model.stageLine(), QStringLiteral("🌰") + today_texts::stageMiddle + QStringLiteral("دانه"));
        // Away from today the title is the weekday's name, even though a user name is still set.
        QCOMPARE(model.title(), iranWeekdayName(iranWeekday(kToday.addDays(3))));
    }

    // The shown day moves by calendar days: a 23- or 25-hour day neither repeats nor skips a date.
    void steppingAcrossClockChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("before");
        // 30 March has 23 hours here. Adding 24 hours to 23:30 on the 29th would land on 00:30 of
        // the 31st and skip the 30th.
        QTest::newRow("Berlin, spring") << QByteArray("Europe/Berlin") << QDate(2025, 3, 29);
        // 26 October has 25 hours. Adding 24 hours to its midnight would reach 23:00 of the same
        // date, and the day would repeat.
        QTest::newRow("Berlin, autumn") << QByteArray("Europe/Berlin") << QDate(2025, 10, 25);
        // The clocks go from 00:00 to 01:00 on 22 March, so that day has no midnight, and a date
        // kept as local midnight would name a time that does not exist.
        QTest::newRow("Tehran, midnight skipped") << QByteArray("Asia/Tehran") << QDate(2021, 3, 21);
        // At the end of 21 September the clocks go back from 24:00 to 23:00, so the 23:30 this
        // test starts from occurs twice.
        QTest::newRow("Tehran, midnight twice") << QByteArray("Asia/Tehran") << QDate(2021, 9, 21);
    }
    void steppingAcrossClockChanges()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, before);
        // Must come before the rig: the QDateTime passed to it is local time and has to be
        // resolved in this zone.
        const ScopedTimeZone pinned(zone);
        ScreenRig rig(QDateTime(before, QTime(23, 30)));
        TodayModel model(rig.clock());
        model.setPlanner(&rig.planner());
        QCOMPARE(model.shownDay(), before);
        model.nextDay();
        QCOMPARE(model.shownDay(), before.addDays(1));
        model.nextDay();
        QCOMPARE(model.shownDay(), before.addDays(2));
        // Three steps back from two days ahead cross the clock change again and end one day before
        // the start, which also leaves today for the goToday check.
        model.previousDay();
        model.previousDay();
        model.previousDay();
        QCOMPARE(model.shownDay(), before.addDays(-1));
        QVERIFY(!model.isToday());
        model.goToday();
        QVERIFY(model.isToday());
    }

    void textsFollowTheSpace()
    {
        ScreenRig rig(QDateTime(kToday, QTime(9, 0)));
        Task study = dayTask("s", false);
        study.space = Space::study;
        rig.seed({dayTask("a", false), study});
        TodayModel model(rig.clock());
        model.setPlanner(&rig.planner());
        QSignalSpy changed(&model, &TodayModel::viewChanged);
        QCOMPARE(model.newTaskLabel(), today_texts::newTask);
        QCOMPARE(model.emptyTitle(), today_texts::emptyDailyTitle);
        // The space is switched on the rig's services and not on the model, so the new texts and
        // rows below show that the model follows the change by itself.
        rig.services().space().select(Space::study);
        // At least one signal is asked for, not an exact number, so the model may announce one
        // switch in several steps.
        QVERIFY(changed.count() > 0);
        QCOMPARE(model.newTaskLabel(), today_texts::newStudyTask);
        QCOMPARE(model.emptyHint(), today_texts::emptyStudyHint);
        QCOMPARE(rows(model), QStringList{"s"});
    }
};

QTEST_GUILESS_MAIN(TestTodayModel)
#include "tst_today_model.moc"
