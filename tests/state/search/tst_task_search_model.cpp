// The search screen's model over a real planner: its three views, the lines of a result card in Persian, the
// tag of the other space, the editor's day, and results that follow the planner.

#include "core/utils/dates.h"
#include "services/search/search_texts.h"
#include "state/search/task_search_model.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"
#include "state/shared/space_controller.h"

#include "planner_records.h"
#include "screen_rig.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace vorela;
using namespace vorela::testing;

namespace {

// Every expected date below is counted from this Wednesday. Moving it would change the weekday
// names, the Mehr dates and the weekly task's past and next days.
const QDate kToday(2025, 10, 15); // Wednesday, 23 Mehr 1404

// A role without a value also reads as an empty string here, so comparing with QString() checks
// that the card shows no such line, not why.
QString line(const TaskSearchModel &model, int row, TaskSearchModel::Role role)
{
    return model.data(model.index(row), role).toString();
}

} // namespace

class TestTaskSearchModel : public QObject
{
    Q_OBJECT
private slots:
    void viewsAndHints()
    {
        ScreenRig rig(QDateTime(kToday, QTime(9, 0)));
        rig.seed({makeTask(QStringLiteral("a"), QStringLiteral("مطالعه"))});
        TaskSearchModel model(rig.clock());
        // Attached before the planner and the query are set, so the tester checks the row signals
        // and indexes of each later change and reports a broken one as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPlanner(&rig.planner());
        QCOMPARE(model.view(), QStringLiteral("hint"));
        QCOMPARE(model.hintText(), search_texts::emptyQueryHint);
        // Spaces alone count as no query, so the view stays on the hint instead of reporting that
        // nothing was found.
        model.setQuery(QStringLiteral("   "));
        QCOMPARE(model.view(), QStringLiteral("hint"));
        // The zero-width non-joiner is not white space, so trimming leaves a one-character query
        // that matches nothing. The message wraps it in U+2068 and U+2069, which keep the query's
        // direction from reordering the sentence around it.
        model.setQuery(QStringLiteral(" \u200c "));
        QCOMPARE(model.view(), QStringLiteral("none"));
        QCOMPARE(model.hintText(), QStringLiteral("کاری با «\u2068\u200c\u2069» پیدا نشد."));
        model.setQuery(QStringLiteral(" مطال "));
        QCOMPARE(model.view(), QStringLiteral("results"));
        QCOMPARE(model.countText(), QStringLiteral("۱ کار پیدا شد"));
    }

    void cardLines()
    {
        ScreenRig rig(QDateTime(kToday, QTime(9, 0)));
        // Daily since 10 days ago, 4 past days done, today done with 45 minutes spent.
        Task daily = makeTask(QStringLiteral("d"), QStringLiteral("نماز صبح"), QStringLiteral("05:15"));
        // Starting ten days back gives ten past turns, days -10 to -1. The loop below marks four
        // of them done, hence "4 of 10"; today is done as well but is not counted in that record.
        daily.date = dateKey(kToday.addDays(-10));
        daily.repeat = TaskRepeat::daily;
        daily.pinned = true;
        // withProgress returns the changed task, so each result must be assigned back or that day
        // would be lost.
        for (int k : {1, 2, 6, 9})
            daily = daily.withProgress(kToday.addDays(-k), DayProgress{TaskStatus::done, 1, 0, std::nullopt});
        // 2700 seconds / 60 = the 45 minutes expected in today's line.
        daily = daily.withProgress(kToday, DayProgress{TaskStatus::done, 1, 2700, std::nullopt});
        // A weekly study task, last on Saturday, next on the coming Saturday.
        Task study = makeTask(QStringLiteral("s"), QStringLiteral("نماز جماعت مدرسه"), std::nullopt, Space::study);
        // Four days before Wednesday is Saturday 19 Mehr, weekday 0 in the Iranian week. The next
        // turn is seven days later, 26 Mehr.
        study.date = dateKey(kToday.addDays(-4));
        study.repeat = TaskRepeat::weekly;
        study.weekdays = {0};
        // Seeded with the study task first, while the daily one is expected in row 0: the results
        // do not simply keep this order.
        rig.seed({study, daily});

        TaskSearchModel model(rig.clock());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPlanner(&rig.planner());
        model.setQuery(QStringLiteral("نماز"));
        QCOMPARE(model.rowCount(), 2);

        QCOMPARE(line(model, 0, TaskSearchModel::TaskIdRole), QStringLiteral("d"));
        QCOMPARE(model.data(model.index(0), TaskSearchModel::PinnedRole).toBool(), true);
        QCOMPARE(line(model, 0, TaskSearchModel::SpaceTagRole), QString());
        QCOMPARE(line(model, 0, TaskSearchModel::RepeatTagRole), search_texts::everyDay);
        // Today still counts as the next turn although it is already done, while the last turn
        // below looks only at days before today.
        QCOMPARE(line(model, 0, TaskSearchModel::NextTextRole),
                 QStringLiteral("نوبت بعدی: امروز (چهارشنبه ۲۳ مهر)، ساعت ۰۵:۱۵"));
        QCOMPARE(line(model, 0, TaskSearchModel::LastTextRole), QStringLiteral("آخرین بار: دیروز (سه\u200cشنبه ۲۲ مهر) — انجام شد"));
        QCOMPARE(line(model, 0, TaskSearchModel::LastStatusRole), QStringLiteral("done"));
        QCOMPARE(line(model, 0, TaskSearchModel::TodayTextRole), QStringLiteral("امروز: انجام شد (۴۵ دقیقه)"));
        QCOMPARE(line(model, 0, TaskSearchModel::RecordTextRole), QStringLiteral("۴ بار از ۱۰ نوبتِ گذشته انجام شده"));
        QCOMPARE(line(model, 0, TaskSearchModel::OpenDayRole), dateKey(kToday));

        QCOMPARE(line(model, 1, TaskSearchModel::SpaceTagRole), spaceShortLabel(Space::study));
        QCOMPARE(line(model, 1, TaskSearchModel::SpaceIconRole), QStringLiteral("school"));
        QCOMPARE(line(model, 1, TaskSearchModel::RepeatTagRole), iranWeekdayName(0));
        QCOMPARE(line(model, 1, TaskSearchModel::NextTextRole), QStringLiteral("نوبت بعدی: شنبه ۲۶ مهر"));
        QCOMPARE(line(model, 1, TaskSearchModel::LastTextRole), QStringLiteral("آخرین بار: شنبه ۱۹ مهر — شروع نشده"));
        // Wednesday is not one of this task's weekdays, so it has no line for today.
        QCOMPARE(line(model, 1, TaskSearchModel::TodayTextRole), QString());
        QCOMPARE(line(model, 1, TaskSearchModel::RecordTextRole), QString()); // a single past day

        // In the study space the tag moves to the daily task.
        rig.services().space().select(Space::study);
        QCOMPARE(line(model, 0, TaskSearchModel::SpaceTagRole), spaceShortLabel(Space::daily));
        QCOMPARE(line(model, 1, TaskSearchModel::SpaceTagRole), QString());
    }

    void resultsFollowThePlanner()
    {
        ScreenRig rig(QDateTime(kToday, QTime(9, 0)));
        Task far = makeTask(QStringLiteral("f"), QStringLiteral("سفر"));
        // The only turn is 200 days away, beyond what the model reports as next, so the card says
        // there is none and the editor's day falls back to today.
        far.date = dateKey(kToday.addDays(200));
        rig.seed({far});
        TaskSearchModel model(rig.clock());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setPlanner(&rig.planner());
        model.setQuery(QStringLiteral("سفر"));
        QCOMPARE(line(model, 0, TaskSearchModel::NextTextRole), search_texts::noNext);
        QCOMPARE(line(model, 0, TaskSearchModel::LastTextRole), QString());
        QCOMPARE(line(model, 0, TaskSearchModel::OpenDayRole), dateKey(kToday));
        // The copy keeps the id "f", so saving it replaces the stored task and row 0 stays the row
        // to read.
        Task soon = far;
        soon.date = dateKey(kToday.addDays(1));
        rig.planner().saveTask(soon);
        QVERIFY(line(model, 0, TaskSearchModel::NextTextRole).startsWith(QStringLiteral("نوبت بعدی: فردا (")));
        QCOMPARE(line(model, 0, TaskSearchModel::OpenDayRole), dateKey(kToday.addDays(1)));
        // The days worked out with the texts follow an edit too: a repeat rule, then a day ticked done.
        Task daily = soon;
        daily.date = dateKey(kToday.addDays(-3));
        daily.repeat = TaskRepeat::daily;
        rig.planner().saveTask(daily);
        QCOMPARE(line(model, 0, TaskSearchModel::LastStatusRole), taskStatusName(TaskStatus::none));
        // Kept only to be compared: ticking one of the three past days must change this text,
        // whatever its wording.
        const QString noneDone = line(model, 0, TaskSearchModel::RecordTextRole);
        // Yesterday is the latest past turn, so this one tick must change both the last status and
        // the record.
        rig.planner().setStatus(QStringLiteral("f"), kToday.addDays(-1), TaskStatus::done);
        QCOMPARE(line(model, 0, TaskSearchModel::LastStatusRole), taskStatusName(TaskStatus::done));
        QVERIFY(line(model, 0, TaskSearchModel::RecordTextRole) != noneDone);
        // The query is still set, so losing the only match leads to "none" and not back to the
        // hint.
        rig.planner().deleteTask(QStringLiteral("f"));
        QCOMPARE(model.view(), QStringLiteral("none"));
    }
};

QTEST_GUILESS_MAIN(TestTaskSearchModel)
#include "tst_task_search_model.moc"
