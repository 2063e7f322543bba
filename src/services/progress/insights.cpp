/*
 * Turns a finished progress report into remarks by running a fixed series of rules, each of which
 * appends to one shared list or stays silent. The rules read the report without changing it, and
 * their call order is the order of the result. Thresholds are compared through the percent
 * helpers, in millionths of a point, so floating-point noise cannot tip a verdict. At most seven
 * remarks come out, since the task rule can add two and the others one each.
 */
#include "services/progress/insights.h"

#include "core/display_text.h"
#include "core/utils/dates.h"
#include "services/progress/percent.h"
#include "services/progress/progress_texts.h"
#include "services/progress/ranking.h"

#include <algorithm>

namespace vorela {
namespace {

namespace t = progress_texts;

constexpr double kLevelBand = 2.0;       // a smaller change than this is "about the same"
constexpr double kRemarkableGap = 10.0;  // best and weakest weekday or column at least this far apart
constexpr int kMinRepeats = 2;           // task-days a column or task needs to take part
constexpr double kSteadyPercent = 99.0;  // a task done (nearly) every time
constexpr double kLaggingPercent = 50.0; // a task left behind more often than not

QString persian(qint64 value) { return toPersianDigits(QString::number(value)); }
QString persianPercent(qint64 value) { return persian(value) + t::percentSign; }

// Keeps the task's position beside its percent, so that its title can still be found in the report
// after sorting.
struct Ranked
{
    int index = 0; // position in the report's task list
    double percent = 0;
};

void compareWithPrevious(std::vector<Insight> &out, const ProgressReport &report, ProgressPeriod period)
{
    // There is nothing to compare with when the report was built without a previous range or that
    // range has no percent; a custom range gets no comparison either.
    if (!report.previousPercent || period == ProgressPeriod::custom)
        return;
    const double previous = *report.previousPercent;
    const QString phrase = progressPeriodUnit(period) + t::previousSuffix;
    const qint64 delta = percent::gapMicros(report.percent(), previous);
    // The change is rounded from the exact gap, not from the two rounded percents. With 72.4
    // against 69.5 the gap of 2.9 reads as 3, although the percents themselves round to 72 and 70.
    const qint64 deltaRounded = percent::roundMicros(delta, percent::kMicrosPerPoint);
    const QString previousText = persianPercent(percent::rounded(previous));
    // The band excludes its edge: a change of exactly 2 points already counts as better or worse.
    if ((delta < 0 ? -delta : delta) < percent::micros(kLevelBand)) {
        out.push_back({InsightIcon::trendFlat,
            t::levelOpen + phrase + QStringLiteral(" (") + previousText + t::levelClose, std::nullopt});
    } else if (delta > 0) {
        out.push_back({InsightIcon::trendUp,
            persianPercent(deltaRounded) + t::betterThan + phrase + QStringLiteral("! (") + phrase
                + QStringLiteral(": ") + previousText + t::betterClose,
            true});
    } else {
        // The gap is negative here, so it is negated to show the drop as a positive number.
        out.push_back(
            {InsightIcon::trendDown, persianPercent(-deltaRounded) + t::worseThan + phrase + t::worseClose, false});
    }
}

void streak(std::vector<Insight> &out, const ProgressReport &report)
{
    // A single strong day is not a run. Days without tasks neither lengthen nor break one, so the
    // days counted need not be adjacent.
    if (report.bestStreak <= 1)
        return;
    out.push_back({InsightIcon::flame,
        persian(report.bestStreak) + t::streakMiddle + persianPercent(qint64(kStrongDayPercent)) + t::streakClose,
        true});
}

void weekdays(std::vector<Insight> &out, const ProgressReport &report, ProgressPeriod period)
{
    if (period == ProgressPeriod::day)
        return;
    const auto extremes = ranking::weekdayExtremes(report, kRemarkableGap);
    if (!extremes)
        return;
    const auto &[best, weakest] = *extremes;
    out.push_back({InsightIcon::calendar,
        t::weekdayOpen + iranWeekdayName(best.weekday) + t::weekdayBestPlural
            + persianPercent(percent::rounded(best.percent)) + t::weekdayAnd + iranWeekdayName(weakest.weekday)
            + t::weekdayWeakPlural + persianPercent(percent::rounded(weakest.percent)) + t::weekdayClose,
        std::nullopt});
}

void bestColumn(std::vector<Insight> &out, const ProgressReport &report, const ColumnLabels &columnLabels)
{
    const std::vector<ranking::Column> columns = ranking::labelledColumns(report, columnLabels, kMinRepeats);
    // The first column minus the last is the full spread only while the columns arrive highest
    // first. A lone column has nothing to be better than, and a gap of exactly 10 points is enough
    // for the remark.
    if (columns.size() <= 1
        || percent::gapMicros(columns.front().percent, columns.back().percent) < percent::micros(kRemarkableGap))
        return;
    out.push_back({InsightIcon::clock,
        t::columnOpen + isolated(columns.front().label) + t::columnMiddle
            + persianPercent(percent::rounded(columns.front().percent)) + t::columnClose,
        std::nullopt});
}

void steadyAndLagging(std::vector<Insight> &out, const ProgressReport &report)
{
    std::vector<Ranked> ranked;
    for (size_t i = 0; i < report.tasks.size(); ++i) {
        const Tally &tally = report.tasks[i].tally;
        // Tasks with a single task-day stay out, so one good or bad day cannot name a task steady
        // or lagging.
        if (tally.count >= kMinRepeats)
            ranked.push_back({int(i), *tally.percent()});
    }
    // The stable sort leaves tasks with equal percents in report order, so the first of equals can
    // be named steady and the last of equals lagging.
    std::stable_sort(ranked.begin(), ranked.end(),
        [](const Ranked &a, const Ranked &b) { return percent::higher(a.percent, b.percent); });
    if (!ranked.empty() && percent::atLeast(ranked.front().percent, kSteadyPercent))
        out.push_back({InsightIcon::star,
            t::quoteOpen + isolated(report.tasks[size_t(ranked.front().index)].task.title) + t::steadyClose, true});
    // A sole ranked task is never called lagging, and neither is one at exactly 50 percent.
    if (ranked.size() > 1 && !percent::atLeast(ranked.back().percent, kLaggingPercent))
        out.push_back({InsightIcon::flag,
            t::quoteOpen + isolated(report.tasks[size_t(ranked.back().index)].task.title) + t::laggingMiddle
                + persianPercent(percent::rounded(ranked.back().percent)) + t::laggingClose,
            false});
}

void unmarked(std::vector<Insight> &out, const ProgressReport &report, ProgressPeriod period)
{
    if (report.total.none <= 0 || period == ProgressPeriod::day)
        return;
    out.push_back({InsightIcon::tap, persian(report.total.none) + t::unmarkedClose, std::nullopt});
}

} // namespace

std::vector<Insight> buildInsights(
    const ProgressReport &report, ProgressPeriod period, const ColumnLabels &columnLabels)
{
    std::vector<Insight> out;
    // Without task-days there are no percents to remark on, so this check comes before all the
    // rules.
    if (report.total.count == 0)
        return out;
    compareWithPrevious(out, report, period);
    streak(out, report);
    weekdays(out, report, period);
    bestColumn(out, report, columnLabels);
    steadyAndLagging(out, report);
    unmarked(out, report, period);
    return out;
}

} // namespace vorela
