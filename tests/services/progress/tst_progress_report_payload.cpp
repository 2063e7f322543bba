/*
 * Checks the JSON body built from a progress report and the text key under which a report is
 * saved. The tests start from one sample report, change the part they are about, and read the
 * resulting payload. Covered are the exact text with its key order, rounding, the limits on list
 * and text length, and the conditions under which optional fields are left out. The sample's
 * figures are chosen close to those limits, so the expected strings depend on them.
 */
#include "core/json.h"
#include "json_support.h"
#include "services/progress/progress_analytics.h"
#include "services/progress/progress_report_payload.h"

#include <QtTest>
#include <functional>

using vorela::ColumnLabels;
using vorela::DayRange;
using vorela::Json;
using vorela::ProgressPeriod;
using vorela::ProgressReport;
using vorela::Space;
using vorela::Tally;
using vorela::TaskTally;
using vorela::testing::jsonDump;

using Setup = std::function<void(ProgressReport &)>;
// Makes the function type usable as a test-table column, so a row can carry the change it makes to
// the sample report.
Q_DECLARE_METATYPE(Setup)

namespace {

// Works backwards from the wanted percent to the stored score: 62.46 percent of 10 task-days is a
// score of 6.246. A count of 0 gives a score of 0.
Tally tally(int count, double percent, int done = 0, qint64 spent = 0)
{
    Tally t;
    t.count = count;
    t.score = percent * count / 100.0;
    t.done = done;
    t.spentSeconds = spent;
    return t;
}

// The title doubles as the id, and the percent is fixed at 50 because the task entries in the
// payload do not show one.
TaskTally taskTally(const QString &title, int count, int done = 0, qint64 spent = 0)
{
    TaskTally entry;
    entry.task.id = entry.task.title = title;
    entry.tally = tally(count, 50, done, spent);
    return entry;
}

const ColumnLabels kLabels = {{"c1", QStringLiteral("صبح")}, {"c2", QStringLiteral("عصر")}};

ProgressReport sampleReport()
{
    ProgressReport report;
    // 3,725 seconds are 62 full minutes and 5 seconds, and the payload drops the rest. The failed
    // 1 and the 2 without status are sent together as notDone 3.
    report.total = tally(10, 62.46, 5, 3725);
    report.total.inProgress = 2;
    report.total.failed = 1;
    report.total.none = 2;
    report.activeDays = 9;
    report.countedDays = 20;
    report.bestStreak = 3;
    report.byWeekday[0] = tally(4, 85.4);
    report.byWeekday[1] = tally(3, 60);
    report.byWeekday[2] = tally(3, 75);
    // The tasks without a column reach 100 percent, but the empty key has no label, so the best
    // time of day is c1 with 80, just ahead of c2 with 79.
    report.byColumn = {{"c1", tally(3, 80)}, {"c2", tally(2, 79)}, {"", tally(5, 100)}};
    // The 59 seconds are less than a minute, so that entry has no minutes, while 119 seconds give
    // 1. The task planned on 5 days is sent before the one with 4, and the one with no days is not
    // sent.
    report.tasks = {taskTally(QStringLiteral("ورزش"), 4, 3, 59), taskTally(QStringLiteral("کتاب"), 5, 2, 119),
        taskTally("never", 0)};
    return report;
}

Json payloadOf(const ProgressReport &report, const QString &rangeLabel = QStringLiteral("اسفند ۱۴۰۳"))
{
    return vorela::progressReportPayload(kLabels, ProgressPeriod::month, rangeLabel, report, Space::study);
}

} // namespace

class TestProgressReportPayload : public QObject
{
    Q_OBJECT
private slots:
    void exactBody()
    {
        // Comparing the whole text fixes the order of the keys as well as their values. The raw
        // strings need the extra j delimiter because the weekday texts contain a bracket followed
        // by a quote, which would end a plain raw string early.
        QCOMPARE(jsonDump(payloadOf(sampleReport())),
            QString::fromUtf8(
                R"j({"space":"study","period":"month","rangeLabel":"اسفند ۱۴۰۳",)j"
                R"j("percent":62.5,"previousPercent":null,)j"
                R"j("done":5,"inProgress":2,"notDone":3,"activeDays":9,"countedDays":20,"bestStreak":3,)j"
                R"j("spentMinutes":62,"bestWeekday":"شنبه (85٪)","weakWeekday":"یکشنبه (60٪)",)j"
                R"j("bestTimeOfDay":"صبح (80٪)","tasks":[{"title":"کتاب","planned":5,"done":2,"minutes":1},)j"
                R"j({"title":"ورزش","planned":4,"done":3}]})j"));
    }

    void percentsAreFloatingPointWithOneDecimal()
    {
        ProgressReport report = sampleReport();
        report.total = tally(4, 100, 4);
        report.previousPercent = 100.0 / 3;
        const Json payload = payloadOf(report);
        // A whole percent must stay a floating-point number in the JSON, written as 100.0 and not
        // 100, so the field has one type for every report.
        QVERIFY(payload["percent"].is_number_float());
        QCOMPARE(payload["percent"].dump(), std::string("100.0"));
        QCOMPARE(payload["previousPercent"].get<double>(), 33.3);

        // A report without task-days sends 0.
        const Json empty = payloadOf(ProgressReport{});
        QCOMPARE(empty["percent"].dump(), std::string("0.0"));
        QVERIFY(empty["previousPercent"].is_null());
        QCOMPARE(empty["tasks"], Json::array());
    }

    void mostPlannedFortyTasksFirst()
    {
        ProgressReport report = sampleReport();
        report.tasks.clear();
        // The 45 tasks give five of each count from 9 down to 1, so the counts 9 to 2 fill exactly
        // 40 places. Task t8 has 9 days and 60 seconds, which puts it first with one minute.
        for (int i = 0; i < 45; ++i)
            report.tasks.push_back(taskTally(QStringLiteral("t%1").arg(i), 1 + i % 9, 0, i == 8 ? 60 : 0));
        const Json tasks = payloadOf(report)["tasks"];
        QCOMPARE(tasks.size(), size_t(40));
        // Nine tasks each of 9, 8, ..., 1 days; equal counts keep their order: t8, t17, t26, t35, t44, t7, ...
        QCOMPARE(tasks[0]["title"], Json("t8"));
        QCOMPARE(tasks[0]["minutes"], Json(1));
        QCOMPARE(tasks[1]["title"], Json("t17"));
        QCOMPARE(tasks[5]["title"], Json("t7"));
        QCOMPARE(tasks[39]["title"], Json("t37")); // the 1-day tasks t0, t9, t18, t27, t36 are all cut
        QCOMPARE(tasks[39]["planned"], Json(2));
        // Zero minutes are left out of an entry, not sent as 0.
        QVERIFY(!tasks[1].contains("minutes"));
    }

    void longTextsAreCutByUtf16Units()
    {
        // The letter takes two bytes in UTF-8 but one UTF-16 unit, so a cut by bytes would leave
        // half as many letters as expected here.
        const QString label95 = QString(95, QChar(u'ب'));
        QCOMPARE(QString::fromStdString(payloadOf(sampleReport(), label95)["rangeLabel"].get<std::string>()),
            label95.left(80));
        // A character outside the basic plane is never split: the cut falls before it.
        const QString withEmoji = QString(79, QChar(u'a')) + QStringLiteral("🌱 tail");
        QCOMPARE(QString::fromStdString(payloadOf(sampleReport(), withEmoji)["rangeLabel"].get<std::string>()),
            QString(79, QChar(u'a')));

        ProgressReport report = sampleReport();
        report.tasks = {taskTally(QString(130, QChar(u'x')), 2)};
        // The size is in bytes, which equals the number of UTF-16 units here because the title is
        // plain ASCII.
        QCOMPARE(payloadOf(report)["tasks"][0]["title"].get<std::string>().size(), size_t(120));
        // The column label is cut to 50 units before the percent is added, so the percent survives
        // a long title.
        const ColumnLabels longLabel = {{"c1", QString(60, QChar(u'y'))}, {"c2", QStringLiteral("عصر")}};
        const Json payload
            = vorela::progressReportPayload(longLabel, ProgressPeriod::week, "w", sampleReport(), Space::daily);
        QCOMPARE(QString::fromStdString(payload["bestTimeOfDay"].get<std::string>()),
            QString(50, QChar(u'y')) + QStringLiteral(" (80٪)"));
    }

    void weekdayPairAndBestColumn_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("bestWeekday"); // "" when the pair is left out
        QTest::addColumn<QString>("weakWeekday");
        QTest::addColumn<QString>("bestTimeOfDay"); // "" when left out
        // Builds a change that replaces all weekdays with the given percents, two task-days each,
        // starting at index 3, which is Tuesday. The values are captured by copy because the
        // function runs later, after this data function has returned.
        const auto weekdays = [](int counted, std::vector<double> percents) {
            return Setup([=](ProgressReport &r) {
                r.countedDays = counted;
                r.byWeekday = {};
                for (size_t i = 0; i < percents.size(); ++i)
                    r.byWeekday[i + 3] = tally(2, percents[i]);
            });
        };
        // Tuesday 90 is the best and Wednesday 75 the weakest. The gap of 15 is wide enough for
        // the pair to be sent, while the gap of 8 in the next row is not.
        QTest::newRow("gap of 15") << weekdays(20, {90, 75, 85}) << QStringLiteral("سه\u200Cشنبه (90٪)")
                                   << QStringLiteral("چهارشنبه (75٪)") << QStringLiteral("صبح (80٪)");
        QTest::newRow("gap of 8") << weekdays(20, {90, 82, 85}) << ""
                                  << "" << QStringLiteral("صبح (80٪)");
        QTest::newRow("13 counted days") << weekdays(13, {90, 75, 85}) << ""
                                         << "" << QStringLiteral("صبح (80٪)");
        // A gap of 50 is not enough by itself: with just two weekdays to compare, the pair is left
        // out.
        QTest::newRow("two weekdays") << weekdays(20, {90, 40}) << ""
                                      << "" << QStringLiteral("صبح (80٪)");
        // c2 has 100 percent but from a single task-day, so it does not take part. That leaves c1
        // without a rival, and no best column is named.
        QTest::newRow("one column with two days") << Setup([](ProgressReport &r) {
            r.byColumn = {{"c1", tally(3, 80)}, {"c2", tally(1, 100)}};
        }) << QStringLiteral("شنبه (85٪)") << QStringLiteral("یکشنبه (60٪)")
                                                  << "";
        // c7 has no entry in kLabels, so it can neither win nor serve as the second column that c1
        // needs.
        QTest::newRow("unlabelled columns do not count") << Setup([](ProgressReport &r) {
            r.byColumn = {{"c1", tally(3, 80)}, {"c7", tally(4, 100)}};
        }) << QStringLiteral("شنبه (85٪)") << QStringLiteral("یکشنبه (60٪)")
                                                         << "";
        // Both columns have 70 percent, and the one listed first in the report wins, here c2.
        QTest::newRow("equal percents keep column order") << Setup([](ProgressReport &r) {
            r.byColumn = {{"c2", tally(3, 70)}, {"c1", tally(2, 70)}};
        }) << QStringLiteral("شنبه (85٪)") << QStringLiteral("یکشنبه (60٪)")
                                                          << QStringLiteral("عصر (70٪)");
    }
    void weekdayPairAndBestColumn()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, bestWeekday);
        QFETCH(QString, weakWeekday);
        QFETCH(QString, bestTimeOfDay);
        ProgressReport report = sampleReport();
        setup(report);
        const Json payload = payloadOf(report);
        // A missing key is read as an empty text, which is how the table marks a field that must
        // be left out. Looking first also avoids reading a key that is not there.
        const auto text = [&](const char *key) {
            return payload.contains(key) ? QString::fromStdString(payload[key].get<std::string>()) : QString();
        };
        QCOMPARE(text("bestWeekday"), bestWeekday);
        QCOMPARE(text("weakWeekday"), weakWeekday);
        QCOMPARE(text("bestTimeOfDay"), bestTimeOfDay);
        // The optional keys keep their place between spentMinutes and tasks.
        const QStringList keys = vorela::testing::jsonKeys(payload);
        // Eleven keys come before spentMinutes, from space to bestStreak. Its place must not
        // depend on which optional keys follow.
        QCOMPARE(keys.indexOf("spentMinutes"), 11);
        QCOMPARE(keys.last(), QStringLiteral("tasks"));
    }

    // The key joins space, period and both ends of the range with bars. Dates are zero-padded, as
    // in 2025-01-05, so the same range gives the same text.
    void keyOfASavedReport()
    {
        QCOMPARE(vorela::progressReportKey(
                     Space::daily, ProgressPeriod::week, DayRange(QDate(2025, 3, 22), QDate(2025, 3, 28))),
            QStringLiteral("daily|week|2025-03-22|2025-03-28"));
        QCOMPARE(vorela::progressReportKey(
                     Space::study, ProgressPeriod::custom, DayRange(QDate(2025, 1, 5), QDate(2025, 2, 1))),
            QStringLiteral("study|custom|2025-01-05|2025-02-01"));
    }
};

QTEST_GUILESS_MAIN(TestProgressReportPayload)
#include "tst_progress_report_payload.moc"
