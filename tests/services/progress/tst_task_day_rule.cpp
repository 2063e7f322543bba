/*
 * Holds TaskDayRule, a task's repeat rule turned into days, against the task it was made from.
 * Each row builds a Task and a rule from it, then walks a range of days asking both whether the
 * task occurs. The range also goes through the rule's window, which must not leave out an
 * occurring day. A second table pins down which texts dayOfKey reads as a day; an invalid QDate is
 * its refusal.
 */
#include "core/utils/dates.h"
#include "data/models/task.h"
#include "services/progress/task_day_rule.h"

#include <QtTest>

using vorela::Task;
using vorela::TaskDayRule;
using vorela::TaskRepeat;

Q_DECLARE_METATYPE(TaskRepeat)

class TestTaskDayRule : public QObject
{
    Q_OBJECT
private slots:
    // The rule read into days answers exactly what the task answers, also for keys that are not plain day keys.
    void agreesWithTheTask_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<TaskRepeat>("repeat");
        QTest::addColumn<QList<int>>("weekdays");
        QTest::addColumn<QString>("until"); // "" for none
        QTest::newRow("one-time") << "2025-03-18" << TaskRepeat::none << QList<int>{} << "";
        QTest::newRow("one-time, ends before") << "2025-03-18" << TaskRepeat::none << QList<int>{} << "2025-03-10";
        QTest::newRow("daily") << "2025-03-18" << TaskRepeat::daily << QList<int>{} << "";
        QTest::newRow("daily until") << "2025-03-18" << TaskRepeat::daily << QList<int>{} << "2025-04-02";
        QTest::newRow("weekly, its date's weekday") << "2025-03-18" << TaskRepeat::weekly << QList<int>{} << "";
        QTest::newRow("weekly, listed") << "2025-03-18" << TaskRepeat::weekly << QList<int>{0, 6, 6} << "2025-04-30";
        // The list is not empty but holds no weekday from 0 to 6, unlike the empty list above,
        // which stands for the weekday of the date.
        QTest::newRow("weekly, no real weekday") << "2025-03-18" << TaskRepeat::weekly << QList<int>{7, -1} << "";
        // As text "2025-03-18" sorts before "2025-03-18T08:00", so comparing texts and comparing
        // days differ on the first day.
        QTest::newRow("date with a time") << "2025-03-18T08:00" << TaskRepeat::daily << QList<int>{} << "";
        QTest::newRow("date not a day") << "2025-02-30" << TaskRepeat::weekly << QList<int>{} << "";
        // As text "2025-3-25" sorts after "2025-05-15", because '3' is greater than '0', so this
        // end is not reached within the tested range.
        QTest::newRow("unpadded end") << "2025-03-18" << TaskRepeat::daily << QList<int>{} << "2025-3-25";
        QTest::newRow("end with a time") << "2025-03-18" << TaskRepeat::daily << QList<int>{} << "2025-03-25T00:00";
    }
    void agreesWithTheTask()
    {
        QFETCH(QString, date);
        QFETCH(TaskRepeat, repeat);
        QFETCH(QList<int>, weekdays);
        QFETCH(QString, until);
        Task task;
        task.id = task.title = QStringLiteral("t");
        task.date = date;
        task.repeat = repeat;
        task.weekdays = weekdays;
        if (!until.isEmpty())
            task.repeatUntil = until;
        const TaskDayRule rule(task);
        // Starts before the tasks' dates and runs past the latest padded end, 2025-04-30, so both
        // edges of a rule are crossed.
        const QDate first(2025, 3, 1), last(2025, 5, 15);
        const auto [from, to] = rule.window(first, last);
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            QCOMPARE(rule.occursOn(day), task.occursOn(day));
            // Checked in one direction: the window may hold days on which the task does not occur,
            // but may not cut off one on which it does.
            if (task.occursOn(day))
                QVERIFY2(day >= from && day <= to, qPrintable(vorela::dateKey(day)));
        }
    }

    void dayOfKeyTakesOnlyPlainKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QDate>("day");
        QTest::newRow("plain") << "2025-03-21" << QDate(2025, 3, 21);
        QTest::newRow("first year") << "0001-01-01" << QDate(1, 1, 1);
        // QDate has no year 0, so the right shape alone is not enough.
        QTest::newRow("year 0") << "0000-01-01" << QDate();
        QTest::newRow("not a day") << "2025-02-29" << QDate();
        QTest::newRow("unpadded") << "2025-3-21" << QDate();
        QTest::newRow("with a time") << "2025-03-21T00:00" << QDate();
        // These are digits to Unicode too, so a check by QChar::isDigit would let them through.
        QTest::newRow("Persian digits") << QString::fromUtf16(u"۲۰۲۵-03-21") << QDate();
        QTest::newRow("slashes") << "2025/03/21" << QDate();
    }
    void dayOfKeyTakesOnlyPlainKeys()
    {
        QFETCH(QString, key);
        QFETCH(QDate, day);
        QCOMPARE(TaskDayRule::dayOfKey(key), day);
        // An accepted key must come back unchanged, which for year 1 includes the padding to four
        // digits.
        if (day.isValid())
            QCOMPARE(vorela::dateKey(day), key);
    }
};

QTEST_GUILESS_MAIN(TestTaskDayRule)
#include "tst_task_day_rule.moc"
