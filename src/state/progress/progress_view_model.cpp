/*
 * Turns the planner's tasks and a chosen range of days into values the progress screen can show as
 * they are: texts, fractions, bar heights and rows. progress_view::build does the whole conversion
 * from its arguments, and the helpers above it each shape one card. The view model holds the
 * period, range, space and last built view; its navigation methods go through setRange, which
 * rebuilds at once, while planner changes are gathered into one queued rebuild. Every rebuild ends
 * in viewChanged, so readers see a complete view.
 */
#include "state/progress/progress_view_model.h"

#include "core/clock.h"
#include "core/theme/app_colors.h"
#include "core/utils/dates.h"
#include "core/utils/jalali.h"
#include "services/day_watcher.h"
#include "services/progress/column_labels.h"
#include "services/progress/insights.h"
#include "services/progress/percent.h"
#include "services/progress/progress_report_payload.h"
#include "services/progress/progress_texts.h"
#include "services/tree/tree_stage.h"
#include "state/progress/progress_screen_texts.h"
#include "state/shared/planner_controller.h"
#include "state/shared/status_style.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <utility>

namespace vorela {

using namespace progress_screen_texts;

namespace {

QString digits(qint64 value)
{
    return toPersianDigits(QString::number(value));
}

QString percentText(double value)
{
    return digits(percent::rounded(value)) + progress_texts::percentSign;
}

QString doneCaption(const Tally &tally)
{
    return digits(tally.done) + ofMiddle + digits(tally.count) + doneSuffix;
}

QVariantMap row(const QString &label, const Tally &tally)
{
    // A tally without a percent counts as 0 here. The same number is given on two scales: 75 as
    // "percent" and 0.75 as "value", which is held within 0 to 1.
    const double value = tally.percent().value_or(0.0);
    return {{QStringLiteral("label"), label},
            {QStringLiteral("percent"), value},
            {QStringLiteral("value"), std::clamp(value / 100.0, 0.0, 1.0)},
            {QStringLiteral("percentText"), percentText(value)},
            {QStringLiteral("caption"), doneCaption(tally)},
            {QStringLiteral("strong"), progress_view::strong(value)}};
}

QString insightIcon(InsightIcon icon)
{
    switch (icon) {
    case InsightIcon::trendFlat: return QStringLiteral("trending_flat");
    case InsightIcon::trendUp: return QStringLiteral("trending_up");
    case InsightIcon::trendDown: return QStringLiteral("trending_down");
    case InsightIcon::flame: return QStringLiteral("local_fire_department");
    case InsightIcon::calendar: return QStringLiteral("calendar_month");
    case InsightIcon::clock: return QStringLiteral("schedule");
    case InsightIcon::star: return QStringLiteral("star");
    case InsightIcon::flag: return QStringLiteral("flag");
    case InsightIcon::tap: return QStringLiteral("touch_app");
    }
    // The switch has no default, so compilers can warn about an icon that was not added; this line
    // answers only for values outside the enum.
    return QStringLiteral("info");
}

QVariantMap treeCard(const ProgressReport &report)
{
    const bool planned = report.total.count > 0;
    const double value = report.percent();
    const TreeStage &stage = TreeStage::of(value);
    // Null at the last stage: the next* entries are then absent and showNext is false, so showNext
    // has to be asked before they are read.
    const TreeStage *after = TreeStage::after(stage);
    QVariantMap out{{QStringLiteral("percentText"), percentText(value)},
                    {QStringLiteral("caption"), planned ? progressCaption : emptyCaption},
                    {QStringLiteral("cheer"), progress_view::cheerLine(value, planned)},
                    {QStringLiteral("stageEmoji"), stage.emoji},
                    {QStringLiteral("stageName"), stage.name},
                    {QStringLiteral("showNext"), planned && after != nullptr}};
    if (after) {
        // The bar runs from this stage's threshold to the next one's: with thresholds 25 and 50, a
        // value of 30 gives 5 / 25 = 0.2. The thresholds must rise, or the span would be zero.
        const double span = after->minPercent - stage.minPercent;
        out.insert(QStringLiteral("nextEmoji"), after->emoji);
        out.insert(QStringLiteral("nextValue"), std::clamp((value - stage.minPercent) / span, 0.0, 1.0));
        // Whole points still to go, rounded up (on the millionths, so 49.9999999 is not one point more).
        const qint64 micros = percent::gapMicros(after->minPercent, value);
        // Adding one less than a point before the whole-number division rounds up: a gap of 10.2
        // points shows 11, and one of exactly 10 shows 10.
        const qint64 points = (micros + percent::kMicrosPerPoint - 1) / percent::kMicrosPerPoint;
        out.insert(QStringLiteral("nextLine"),
                   digits(std::max<qint64>(points, 0)) + nextStageMiddle + after->name + nextStageClose);
    }
    return out;
}

QVariantList tilesOf(const ProgressReport &report)
{
    auto tile = [](const QString &status, qint64 number, const QString &label) {
        return QVariantMap{{QStringLiteral("status"), status},
                           {QStringLiteral("number"), digits(number)},
                           {QStringLiteral("label"), label}};
    };
    const Tally &total = report.total;
    // Failed tasks and those without a status share the "not done" tile. The tile of active days
    // counts days, not tasks, so its status is empty.
    return {tile(taskStatusName(TaskStatus::done), total.done, tileDone),
            tile(taskStatusName(TaskStatus::inProgress), total.inProgress, tileInProgress),
            tile(taskStatusName(TaskStatus::failed), total.failed + total.none, tileNotDone),
            tile(QString(), report.activeDays, tileActiveDays)};
}

QVariantList barsOf(const ProgressReport &report)
{
    const int count = int(report.buckets.size());
    const int step = progress_view::labelStep(count);
    QVariantList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const ProgressBucket &bucket = report.buckets[size_t(i)];
        const std::optional<double> value = bucket.tally.percent();
        // A bucket without a percent is empty and has height 0, while a bucket at 0 percent still
        // gets the smallest bar. The two can so be told apart in the chart.
        out.append(QVariantMap{{QStringLiteral("label"), bucket.label},
                               {QStringLiteral("showLabel"), i % step == 0},
                               {QStringLiteral("tooltip"), progress_view::bucketTooltip(bucket)},
                               {QStringLiteral("future"), bucket.future},
                               {QStringLiteral("empty"), !value.has_value()},
                               {QStringLiteral("barHeight"), value ? progress_view::barHeight(*value) : 0.0},
                               {QStringLiteral("strong"), value && progress_view::strong(*value)}});
    }
    return out;
}

QVariantList dayTasksOf(std::span<const Task> tasks, QDate day)
{
    QVariantList out;
    for (const Task &task : tasks) {
        const DayProgress progress = task.progressOn(day);
        // A task in progress shows its ticked items, such as "۲ از ۵"; other states show the name
        // of the status.
        const QString caption = progress.status == TaskStatus::inProgress
            ? digits(progress.checks) + ofMiddle + digits(task.checklistTotal)
            : StatusStyle::of(progress.status, AppColors::instance().palette()).label;
        out.append(QVariantMap{{QStringLiteral("status"), taskStatusName(progress.status)},
                               {QStringLiteral("title"), task.title},
                               {QStringLiteral("caption"), caption}});
    }
    return out;
}

} // namespace

namespace progress_view {

double barHeight(double percent, double area)
{
    // The lower bound keeps a bar visible at 0 percent, and the upper one stops it at the chart's
    // height. The area must not be below kMinBar, because std::clamp needs its bounds in order.
    return std::clamp(area * percent / 100.0, kMinBar, area);
}

bool strong(double value)
{
    return percent::atLeast(value, kStrongDayPercent);
}

int labelStep(int bucketCount)
{
    // Up to 12 buckets all get a label. Beyond that the count is divided by 8 and rounded up,
    // which leaves at most 8 labels: 31 buckets give 38 / 8 = 4, so labels stand at 0, 4 and on to
    // 28.
    return bucketCount > 12 ? (bucketCount + 7) / 8 : 1;
}

bool thinBars(int bucketCount)
{
    return bucketCount > 20;
}

QString bucketTooltip(const ProgressBucket &bucket)
{
    // The future is asked first, so a bucket still ahead reads as not reached whatever its tally
    // holds.
    if (bucket.future)
        return bucket.title + futureBucket;
    const std::optional<double> value = bucket.tally.percent();
    if (!value)
        return bucket.title + emptyBucket;
    return bucket.title + QLatin1Char('\n') + digits(percent::rounded(*value)) + percentDash + digits(bucket.tally.done)
           + ofMiddle + digits(bucket.tally.count) + doneSuffix;
}

QString rangeTitle(ProgressPeriod period, const DayRange &range)
{
    const QDate first = range.firstDay();
    const QDate last = range.lastDay();
    switch (period) {
    case ProgressPeriod::day:
        return jalaliFull(first);
    case ProgressPeriod::week:
        return weekOpen + jalaliDayMonth(first) + rangeJoiner + jalaliDayMonth(last);
    case ProgressPeriod::month: {
        // Month and year titles look only at the first day, so the range has to be a whole Jalali
        // month or year.
        const JalaliDate j = toJalali(first);
        return jalaliMonthName(j.month) + QLatin1Char(' ') + digits(j.year);
    }
    case ProgressPeriod::year:
        return yearOpen + digits(toJalali(first).year);
    case ProgressPeriod::custom:
        // The year is written once, at the end, and is that of the last day.
        return jalaliDayMonth(first) + rangeJoiner + jalaliDayMonth(last) + QLatin1Char(' ')
               + digits(toJalali(last).year);
    }
    return {};
}

QString chartTitle(ProgressPeriod period, const DayRange &range)
{
    return ProgressAnalytics::monthlyBuckets(range, period) ? monthlyChart : dailyChart;
}

QString cheerLine(double value, bool hasTaskDays)
{
    // With nothing planned there is no progress to praise or urge on, so the tree stage's own
    // message is used.
    if (!hasTaskDays)
        return TreeStage::of(value).message;
    // The thresholds fall from 90 to 25 and the first match wins, so 75 gets the line for 70. The
    // comparisons go through percent:: instead of raw doubles, so the lines follow the same
    // precision as the other percents.
    if (percent::atLeast(value, 90))
        return cheer90;
    if (percent::atLeast(value, 70))
        return cheer70;
    if (percent::atLeast(value, 50))
        return cheer50;
    if (percent::atLeast(value, 25))
        return cheer25;
    if (percent::micros(value) > 0)
        return cheerSome;
    return cheerNone;
}

QString reportTitle(ProgressPeriod period)
{
    if (period == ProgressPeriod::custom)
        return reportTitleOpen + reportThisRange;
    return reportTitleOpen + reportThis + progressPeriodUnit(period);
}

QVariantList byColumnRows(const ProgressReport &report, const QHash<QString, QString> &labels)
{
    std::vector<std::pair<double, QVariantMap>> rows;
    for (const auto &[key, tally] : report.byColumn) {
        const auto label = labels.constFind(key);
        // Columns without a label in the current set, and those that hold no tasks, get no row.
        if (label == labels.cend() || tally.count < 1)
            continue;
        rows.emplace_back(tally.percent().value_or(0.0), row(*label, tally));
    }
    // The best column comes first. The stable sort leaves equal percents in the order of
    // report.byColumn, so rows do not swap places between rebuilds. The percent is kept beside the
    // map so that sorting need not read it back from a QVariant.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &a, const auto &b) { return percent::higher(a.first, b.first); });
    QVariantList out;
    for (auto &entry : rows)
        out.append(std::move(entry.second));
    return out;
}

QVariantList byWeekdayRows(const ProgressReport &report)
{
    QVariantList out;
    // The rows keep the order of the weekdays and are not sorted by percent; days without tasks
    // are skipped.
    for (int weekday = 0; weekday < 7; ++weekday) {
        const Tally &tally = report.byWeekday[size_t(weekday)];
        if (tally.count > 0)
            out.append(row(iranWeekdayName(weekday), tally));
    }
    return out;
}

ProgressView build(ProgressPeriod period, const DayRange &range, std::span<const Task> tasks,
    std::span<const Category> categories, Space space, std::span<const Task> dayTasks, const Clock &clock)
{
    ProgressView view;
    // The report comes first because the key, the tree, the insights and the rows are all read
    // from it.
    view.report = ProgressAnalytics::build(period, range, tasks, clock);
    view.columnLabels = progressColumnLabels(categories, space);
    view.rangeTitle = rangeTitle(period, range);
    view.reportKey = progressReportKey(space, period, view.report.range);
    view.tree = treeCard(view.report);
    // Tiles, insights, bars and rows keep their empty defaults here, so code that reads them must
    // cope with empty lists.
    if (view.report.total.count == 0)
        return view; // the screen shows only the chips, the header and the tree card
    view.tiles = tilesOf(view.report);
    for (const Insight &insight : buildInsights(view.report, period, view.columnLabels)) {
        // The tone is an optional bool: unset is neutral, true is good and false is bad.
        const QString tone = !insight.tone ? QStringLiteral("neutral")
                                           : (*insight.tone ? QStringLiteral("good") : QStringLiteral("bad"));
        view.insights.append(QVariantMap{{QStringLiteral("icon"), insightIcon(insight.icon)},
                                         {QStringLiteral("text"), insight.text},
                                         {QStringLiteral("tone"), tone}});
    }
    // A single day lists its tasks and the other periods draw a chart; the fields of the other
    // kind stay at their defaults.
    if (period == ProgressPeriod::day) {
        view.dayTasks = dayTasksOf(dayTasks, range.firstDay());
    } else {
        view.bars = barsOf(view.report);
        view.thinBars = thinBars(int(view.report.buckets.size()));
        view.chartTitle = chartTitle(period, range);
    }
    view.columnRows = byColumnRows(view.report, view.columnLabels);
    view.weekdayRows = byWeekdayRows(view.report);
    return view;
}

} // namespace progress_view

// ---------------------------------------------------------------------------------------------------------------

ProgressViewModel::ProgressViewModel(QObject *parent) : ProgressViewModel(screenClock(), parent) {}

// The clock is kept by reference and must outlive the view model. The first view is built here
// without a planner, so the getters have something to return from the start.
ProgressViewModel::ProgressViewModel(const Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_range(DayRange::of(ProgressPeriod::week, clock.today())),
      m_today(clock.today())
{
    // Without a DayWatcher nothing calls followDay, and the range stays until it is changed by
    // hand.
    if (DayWatcher *days = DayWatcher::instance())
        connect(days, &DayWatcher::dayChanged, this, &ProgressViewModel::followDay);
    rebuild();
}

void ProgressViewModel::followDay(QDate today)
{
    // The range that held today moves on with it (today's week becomes the new day's week); a range the user
    // went back to, and a custom one, stay, and are only worked out again (yesterday is no longer today).
    const QDate before = std::exchange(m_today, today);
    // If the week on show held yesterday and also holds today, it is only rebuilt; if today starts
    // a new week, the range moves there. Either branch rebuilds exactly once.
    if (m_period != ProgressPeriod::custom && m_range.contains(before) && !m_range.contains(today))
        setRange(m_period, DayRange::of(m_period, today));
    else
        rebuild();
}

ProgressViewModel::~ProgressViewModel() = default;

void ProgressViewModel::setPlanner(PlannerController *planner)
{
    // The callback only schedules, so a burst of planner changes costs one rebuild. A new planner
    // is read at once below, so the old one's tasks do not stay on show.
    if (!m_planner.set(planner, this, [this] { scheduleRebuild(); }))
        return;
    emit plannerChanged();
    rebuild();
}

Json ProgressViewModel::reportPayload() const
{
    // The payload comes from the last built view, so it matches the screen. A scheduled change is
    // not in it until flush or the queued call has run.
    return progressReportPayload(m_view.columnLabels, m_period, m_view.rangeTitle, m_view.report, m_space);
}

QVariantList ProgressViewModel::periods() const
{
    QVariantList out;
    for (ProgressPeriod period : kAllProgressPeriods) {
        out.append(QVariantMap{{QStringLiteral("name"), progressPeriodName(period)},
                               {QStringLiteral("label"), progressPeriodLabel(period)}});
    }
    return out;
}

bool ProgressViewModel::isCurrent() const
{
    return m_range.contains(m_clock.today());
}

QString ProgressViewModel::firstDayKey() const
{
    return dateKey(m_range.firstDay());
}

QString ProgressViewModel::lastDayKey() const
{
    return dateKey(m_range.lastDay());
}

QString ProgressViewModel::spaceLine() const
{
    return spaceOpen + spaceShortLabel(m_space);
}

bool ProgressViewModel::showWeekdayRows() const
{
    // Weekday rows need at least 14 counted days: 13 are too few, since one odd day would then
    // weigh too much on its weekday.
    return m_period != ProgressPeriod::day && m_view.report.countedDays >= 14 && !m_view.weekdayRows.isEmpty();
}

QVariantMap ProgressViewModel::texts() const
{
    // These three names are qualified because inside the class previous, next and backToNow would
    // find the methods instead of the texts.
    return {{QStringLiteral("previous"), progress_screen_texts::previous},
            {QStringLiteral("next"), progress_screen_texts::next},
            {QStringLiteral("backToNow"), progress_screen_texts::backToNow},
            {QStringLiteral("dialogTitle"), dialogTitle},
            {QStringLiteral("from"), fromLabel},
            {QStringLiteral("to"), toLabel},
            {QStringLiteral("pickDate"), pickDate},
            {QStringLiteral("cancel"), cancel},
            {QStringLiteral("show"), show},
            {QStringLiteral("insights"), insightsTitle},
            {QStringLiteral("dayTasks"), dayTasksTitle},
            {QStringLiteral("byColumn"), byColumnTitle},
            {QStringLiteral("byWeekday"), byWeekdayTitle},
            {QStringLiteral("guides"), QVariantList{QVariantMap{{QStringLiteral("value"), 0.5},
                                                                {QStringLiteral("label"), percentText(50)}},
                                                    QVariantMap{{QStringLiteral("value"), 1.0},
                                                                {QStringLiteral("label"), percentText(100)}}}}};
}

void ProgressViewModel::choose(const QString &name)
{
    for (ProgressPeriod period : kAllProgressPeriods) {
        // A custom range needs two dates, so it cannot be chosen by name; it and unknown names
        // change nothing. Other periods open on the range that holds today.
        if (period != ProgressPeriod::custom && progressPeriodName(period) == name) {
            setRange(period, DayRange::of(period, m_clock.today()));
            return;
        }
    }
}

void ProgressViewModel::previous()
{
    setRange(m_period, m_range.shift(m_period, -1));
}

void ProgressViewModel::next()
{
    setRange(m_period, m_range.shift(m_period, +1));
}

void ProgressViewModel::backToNow()
{
    setRange(m_period, DayRange::of(m_period, m_clock.today()));
}

bool ProgressViewModel::validRange(const QString &fromKey, const QString &toKey) const
{
    const std::optional<QDate> from = parseDateKey(fromKey);
    const std::optional<QDate> to = parseDateKey(toKey);
    // Both keys must read as dates, and a range of one day, with both equal, is valid.
    return from && to && *from <= *to;
}

QString ProgressViewModel::rangeError(const QString &fromKey, const QString &toKey) const
{
    const std::optional<QDate> from = parseDateKey(fromKey);
    const std::optional<QDate> to = parseDateKey(toKey);
    // Only two readable dates in the wrong order give a message. A missing date makes validRange
    // false without an error, so a half-filled dialog stays quiet.
    return from && to && *from > *to ? fromAfterTo : QString();
}

bool ProgressViewModel::showRange(const QString &fromKey, const QString &toKey)
{
    // This check also guarantees that both keys parse, which the dereferences below rely on.
    if (!validRange(fromKey, toKey))
        return false;
    setRange(ProgressPeriod::custom, DayRange(*parseDateKey(fromKey), *parseDateKey(toKey)));
    return true;
}

void ProgressViewModel::setRange(ProgressPeriod period, const DayRange &range)
{
    // Period and range change together before the rebuild, because the titles and the report key
    // read the range according to its period.
    m_period = period;
    m_range = range;
    rebuild();
}

void ProgressViewModel::flush()
{
    // Brings a scheduled rebuild forward. The queued call still arrives later, finds m_pending
    // false and does nothing.
    if (m_pending)
        rebuild();
}

void ProgressViewModel::scheduleRebuild()
{
    // The first change posts the call and later ones join it: ten changes before the event loop
    // runs give one rebuild.
    if (m_pending)
        return;
    m_pending = true;
    // With this object as the context, Qt drops the queued call if the view model is destroyed
    // first.
    QMetaObject::invokeMethod(this, [this] {
        if (m_pending)
            rebuild();
    }, Qt::QueuedConnection);
}

void ProgressViewModel::rebuild()
{
    // Cleared before the work, so a change made while viewChanged is handled can schedule a new
    // rebuild instead of being lost.
    m_pending = false;
    // build takes these vectors as spans and they end with this function, so a ProgressView must
    // not keep a span into them.
    std::vector<Task> tasks;
    std::vector<Category> categories;
    std::vector<Task> dayTasks;
    if (const PlannerController *planner = m_planner.get()) {
        const PlannerState &state = planner->state();
        // The space is remembered in the member: once the planner is gone, the view is still built
        // for the last known space, with no tasks.
        m_space = state.space();
        tasks = state.tasks();
        // Only the day view lists single tasks, so the lookup is skipped for the other periods.
        if (m_period == ProgressPeriod::day)
            dayTasks = state.tasksOn(m_range.firstDay());
        m_view = progress_view::build(m_period, m_range, tasks, state.categories(), m_space, dayTasks, m_clock);
    } else {
        m_view = progress_view::build(m_period, m_range, tasks, categories, m_space, dayTasks, m_clock);
    }
    emit viewChanged();
}

} // namespace vorela

#include "moc_progress_view_model.cpp"
