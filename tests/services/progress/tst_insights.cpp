/*
 * Checks which remarks buildInsights makes from a ProgressReport, in what order, and with what
 * Persian text and tone. Reports are built by hand with small helpers, so a row can set the
 * numbers that matter to one rule and leave the rest quiet. One test triggers all the remarks
 * together and compares them in full; the table tests then probe the limits of single rules,
 * mostly by comparing icons. The last test builds its tally day by day, to cover the rounding
 * error of a running sum.
 */
#include "core/display_text.h"
#include "services/progress/insights.h"

#include <QtTest>
#include <functional>

using vorela::ColumnLabels;
using vorela::Insight;
using vorela::InsightIcon;
using vorela::ProgressPeriod;
using vorela::ProgressReport;
using vorela::Tally;
using vorela::TaskTally;

using Setup = std::function<void(ProgressReport &)>;
// These types are used as test data columns and so must be storable in a QVariant. Setup is among
// them, which lets a row carry a function that edits the report.
Q_DECLARE_METATYPE(ProgressPeriod)
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(QList<InsightIcon>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// A tally of `count` task-days at `percent`.
Tally tally(int count, double percent)
{
    Tally t;
    t.count = count;
    // The score is a sum of fractions, one per task-day: 10 task-days at 60 percent score 6.0.
    t.score = percent * count / 100.0;
    // Set to the full count whatever the percent is, so in these tallies the percent shows in the
    // score alone.
    t.done = count;
    return t;
}

TaskTally taskTally(const QString &title, int count, double percent)
{
    TaskTally entry;
    // The title doubles as the id, so tasks with different titles are also distinct by id.
    entry.task.id = title;
    entry.task.title = title;
    entry.tally = tally(count, percent);
    return entry;
}

// A report with task-days that gives no remark of its own.
ProgressReport quietReport(double percent = 60)
{
    ProgressReport report;
    report.total = tally(10, percent);
    // Seven days are below the 14 that the weekday remark needs, and no previous percent, streak,
    // column or task is set.
    report.countedDays = 7;
    report.activeDays = 7;
    return report;
}

QList<InsightIcon> iconsOf(const std::vector<Insight> &insights)
{
    // Keeps the order of the remarks, so comparing two lists also checks which comes first.
    QList<InsightIcon> icons;
    for (const Insight &insight : insights)
        icons << insight.icon;
    return icons;
}

// The Latin digit in the second label shows whether label text is left alone while numbers in the
// remarks become Persian digits. The id c9, used in a row further down, is left out on purpose.
const ColumnLabels kLabels
    = {{"c1", QStringLiteral("صبح")}, {"c2", QStringLiteral("عصر 2")}, {"c3", QStringLiteral("شب")}};

} // namespace

class TestInsights : public QObject
{
    Q_OBJECT
private slots:
    void noTaskDaysNoRemarks()
    {
        // The total stays empty while a previous percent and a streak of 3 are set. Either could
        // earn a remark, so an empty result shows that having no task-days silences them.
        ProgressReport report;
        report.previousPercent = 40;
        report.bestStreak = 3;
        QVERIFY(vorela::buildInsights(report, ProgressPeriod::week, kLabels).empty());
    }

    void everyRuleInOrder()
    {
        ProgressReport report;
        report.total = tally(30, 57.6);
        report.total.none = 5;
        report.previousPercent = 50.2; // a change of 7.4, shown as 7
        report.bestStreak = 3;
        report.countedDays = 20;
        // Index 0 is Saturday, as the expected text shows. The best day has 90 and the weakest 75;
        // the third weekday is needed because two are too few for this remark.
        report.byWeekday[0] = tally(4, 90);
        report.byWeekday[1] = tally(3, 75);
        report.byWeekday[2] = tally(3, 85);
        // With the first column by percent and the last out of the contest, 85 beats 70 and c2 is
        // named.
        report.byColumn = {{"c1", tally(5, 70)}, {"", tally(10, 100)}, {"c2", tally(3, 85)}, {"c3", tally(1, 10)}};
        // The task named once has the lowest percent but a single task-day, so the flag goes to
        // the task at 40.
        report.tasks = {taskTally(QStringLiteral("ورزش"), 3, 100), taskTally("once", 1, 0),
            taskTally(QStringLiteral("کتاب"), 4, 40)};

        const std::vector<Insight> insights = vorela::buildInsights(report, ProgressPeriod::month, kLabels);
        const std::vector<Insight> want = {
            {InsightIcon::trendUp, QStringLiteral("۷٪ بهتر از ماه قبل! (ماه قبل: ۵۰٪) 👏"), true},
            {InsightIcon::flame, QStringLiteral("۳ روز پشت سر هم بالای ۸۰٪ انجام دادی 🔥"), true},
            {InsightIcon::calendar,
                QStringLiteral("قوی\u200Cترین روزت شنبه\u200Cهاست (۹۰٪) و یکشنبه\u200Cها بیشتر جا می\u200Cمانی (۷۵٪)."),
                std::nullopt},
            // The column without an id and the one with a single task-day take no part; the label keeps its digits.
            {InsightIcon::clock, QStringLiteral("بهترین بازده\u200Cات در «") + vorela::isolated(QStringLiteral("عصر 2")) + "» است (۸۵٪).", std::nullopt},
            {InsightIcon::star, "«" + vorela::isolated(QStringLiteral("ورزش")) + "» را هر بار انجام دادی؛ عالی است 🌟", true},
            {InsightIcon::flag, "«" + vorela::isolated(QStringLiteral("کتاب")) + "» بیشتر از بقیه جا ماند (۴۰٪)؛ شاید زمان بهتری برایش پیدا کنی.",
                false},
            {InsightIcon::tap, QStringLiteral("۵ کار بدون وضعیت مانده؛ با تیک زدنشان درختت رشد می\u200Cکند 🌱"),
                std::nullopt},
        };
        // Stops the test on a different count, so the loop below cannot index past the end of
        // insights.
        QCOMPARE(insights.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            QCOMPARE(insights[i].text, want[i].text);
            QCOMPARE(insights[i].icon, want[i].icon);
            QCOMPARE(insights[i].tone, want[i].tone);
        }
    }

    void comparedWithThePreviousRange_data()
    {
        QTest::addColumn<ProgressPeriod>("period");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("previous");
        QTest::addColumn<QString>("text"); // "" for no remark
        QTest::addColumn<std::optional<bool>>("tone");
        QTest::newRow("2 points is a change")
            << ProgressPeriod::week << 52.0 << 50.0 << QStringLiteral("۲٪ بهتر از هفته قبل! (هفته قبل: ۵۰٪) 👏")
            << std::optional(true);
        // The limit applies to the unrounded difference: 51.99 less 50 is 1.99 and counts as
        // level, though it would be shown as 2.
        QTest::newRow("1.99 points is level")
            << ProgressPeriod::week << 51.99 << 50.0
            << QStringLiteral("تقریباً هم\u200Cاندازه\u200Cی هفته قبل (۵۰٪) پیش رفتی؛ ثابت\u200Cقدم بمان.")
            << std::optional<bool>();
        QTest::newRow("level rounds the previous half up")
            << ProgressPeriod::day << 50.0 << 49.5
            << QStringLiteral("تقریباً هم\u200Cاندازه\u200Cی روز قبل (۵۰٪) پیش رفتی؛ ثابت\u200Cقدم بمان.")
            << std::optional<bool>();
        // 40 less 62.5 is -22.5, which is shown without its sign as 23.
        QTest::newRow("worse, the change rounded half away")
            << ProgressPeriod::day << 40.0 << 62.5
            << QStringLiteral("۲۳٪ کمتر از روز قبل؛ اشکالی ندارد، از همین امروز جبران کن 💪") << std::optional(false);
        // Rounding first would give 58 less 50, which is 8. The difference of 7.4 rounds to 7.
        QTest::newRow("the change is rounded, not the two percents")
            << ProgressPeriod::year << 57.6 << 50.2 << QStringLiteral("۷٪ بهتر از سال قبل! (سال قبل: ۵۰٪) 👏")
            << std::optional(true);
        // A previous percent of zero is a real value and must not be treated as a missing one.
        QTest::newRow("0 % before is still a comparison")
            << ProgressPeriod::month << 30.0 << 0.0 << QStringLiteral("۳۰٪ بهتر از ماه قبل! (ماه قبل: ۰٪) 👏")
            << std::optional(true);
        // The gap of 80 points would earn a remark in another period. The tone given here is not
        // compared, because the test returns once it has seen an empty list.
        QTest::newRow("never for a custom range")
            << ProgressPeriod::custom << 90.0 << 10.0 << QString() << std::optional<bool>();
    }
    void comparedWithThePreviousRange()
    {
        QFETCH(ProgressPeriod, period);
        QFETCH(double, current);
        QFETCH(double, previous);
        QFETCH(QString, text);
        QFETCH(std::optional<bool>, tone);
        ProgressReport report = quietReport(current);
        report.previousPercent = previous;
        const std::vector<Insight> insights = vorela::buildInsights(report, period, kLabels);
        if (text.isEmpty()) {
            QVERIFY(insights.empty());
            return;
        }
        // Exactly one remark also proves that the quiet report adds none of its own.
        QCOMPARE(insights.size(), size_t(1));
        QCOMPARE(insights[0].text, text);
        QCOMPARE(insights[0].tone, tone);
    }

    // Which remarks a report earns; each row changes a report that earns none.
    void whenEachRuleSpeaks_data()
    {
        QTest::addColumn<ProgressPeriod>("period");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QList<InsightIcon>>("icons");
        using Icons = QList<InsightIcon>;
        // Builds a Setup that gives each listed weekday two task-days. It captures by value
        // because it runs later, in the test slot, when this function's arguments are gone.
        const auto weekdays = [](int counted, std::vector<std::pair<int, double>> days) {
            return Setup([=](ProgressReport &r) {
                r.countedDays = counted;
                for (const auto &[weekday, percent] : days)
                    r.byWeekday[size_t(weekday)] = tally(2, percent);
            });
        };
        QTest::newRow("streak of 1") << ProgressPeriod::week << Setup([](ProgressReport &r) { r.bestStreak = 1; })
                                     << Icons{};
        QTest::newRow("streak of 2") << ProgressPeriod::day << Setup([](ProgressReport &r) { r.bestStreak = 2; })
                                     << Icons{InsightIcon::flame};
        // 14 counted days is enough and 13, in the next row, is not. The gap between best and
        // worst is 15 points.
        QTest::newRow("weekdays 90, 75, 85 over 14 days")
            << ProgressPeriod::custom << weekdays(14, {{0, 90}, {3, 75}, {5, 85}}) << Icons{InsightIcon::calendar};
        QTest::newRow("weekdays over 13 days")
            << ProgressPeriod::custom << weekdays(13, {{0, 90}, {3, 75}, {5, 85}}) << Icons{};
        QTest::newRow("weekdays in a day period")
            << ProgressPeriod::day << weekdays(20, {{0, 90}, {3, 75}, {5, 85}}) << Icons{};
        // The gap of 40 points is wide, so it is the number of weekdays that keeps this row
        // silent.
        QTest::newRow("only two weekdays") << ProgressPeriod::month << weekdays(14, {{1, 90}, {4, 50}}) << Icons{};
        // Three weekdays over 20 days are enough data, but 80 less 71 is 9 points, too close to
        // call one day the strongest.
        QTest::newRow("weekday gap of 9")
            << ProgressPeriod::month << weekdays(20, {{0, 80}, {1, 75}, {2, 71}}) << Icons{};
        QTest::newRow("columns 80 and 79") << ProgressPeriod::week << Setup([](ProgressReport &r) {
            r.byColumn = {{"c1", tally(3, 80)}, {"c2", tally(2, 79)}};
        }) << Icons{};
        // A column with one task-day does not count, which leaves c1 with nothing to be better
        // than.
        QTest::newRow("columns 90 and 80, the other with one day")
            << ProgressPeriod::week << Setup([](ProgressReport &r) {
                   r.byColumn = {{"c1", tally(3, 90)}, {"c2", tally(1, 80)}};
               })
            << Icons{};
        // c9 has no entry in kLabels and drops out, so again one column remains despite the
        // 80-point gap.
        QTest::newRow("unlabelled column") << ProgressPeriod::week << Setup([](ProgressReport &r) {
            r.byColumn = {{"c1", tally(3, 90)}, {"c9", tally(3, 10)}};
        }) << Icons{};
        QTest::newRow("one-day tasks") << ProgressPeriod::week << Setup([](ProgressReport &r) {
            r.tasks = {taskTally("a", 1, 100), taskTally("b", 1, 0)};
        }) << Icons{};
        // The same 40 percent earns a flag two rows from here, where another task is there to
        // compare with.
        QTest::newRow("a single steady task at 40")
            << ProgressPeriod::week << Setup([](ProgressReport &r) { r.tasks = {taskTally("a", 3, 40)}; }) << Icons{};
        // The weak task is listed first, yet the star still precedes the flag: the order follows
        // the rules, not the tasks.
        QTest::newRow("100 and 40") << ProgressPeriod::week << Setup([](ProgressReport &r) {
            r.tasks = {taskTally("a", 3, 40), taskTally("b", 3, 100)};
        }) << Icons{InsightIcon::star, InsightIcon::flag};
        // Just misses both: 98.9 is under the 99 that earns a star, and 50 is not low enough for a
        // flag.
        QTest::newRow("98.9 and 50") << ProgressPeriod::week << Setup([](ProgressReport &r) {
            r.tasks = {taskTally("a", 10, 98.9), taskTally("b", 2, 50)};
        }) << Icons{};
        QTest::newRow("5 without status in a week")
            << ProgressPeriod::week << Setup([](ProgressReport &r) { r.total.none = 5; }) << Icons{InsightIcon::tap};
        // The same five open tasks that earn a remark for a week earn none for a single day.
        QTest::newRow("5 without status in a day")
            << ProgressPeriod::day << Setup([](ProgressReport &r) { r.total.none = 5; }) << Icons{};
    }
    void whenEachRuleSpeaks()
    {
        QFETCH(ProgressPeriod, period);
        QFETCH(Setup, setup);
        ProgressReport report = quietReport();
        // Applied on top of the quiet report, so any icon that appears comes from what this row
        // changed.
        setup(report);
        // QTEST compares the result with the icons column of the current row, so that column needs
        // no QFETCH.
        QTEST(iconsOf(vorela::buildInsights(report, period, kLabels)), "icons");
    }

    // A task in progress with every check ticked scores 0.99 a day, so its average is 99 however many days there
    // are, even where adding up 0.99s lands below 99.
    void fullyTickedTaskEarnsTheStarAtAnyCount_data()
    {
        QTest::addColumn<int>("days");
        for (int days : {2, 3, 4, 19, 21, 30})
            QTest::addRow("%d days", days) << days;
    }
    void fullyTickedTaskEarnsTheStarAtAnyCount()
    {
        QFETCH(int, days);
        TaskTally entry;
        entry.task.title = QStringLiteral("مرور");
        // Adds the days one at a time so that the floating-point error builds up. The tally()
        // helper multiplies once and would not reproduce it.
        for (int i = 0; i < days; ++i)
            entry.tally.add(vorela::TaskDay{0.99, vorela::TaskStatus::inProgress, 0});
        ProgressReport report = quietReport();
        report.tasks = {entry};
        // One task alone earns no flag and nothing else in the report speaks, so the star must
        // stand by itself.
        QCOMPARE(iconsOf(vorela::buildInsights(report, ProgressPeriod::month, kLabels)),
            QList<InsightIcon>{InsightIcon::star});
    }
};

// The remarks are plain text, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestInsights)
#include "tst_insights.moc"
