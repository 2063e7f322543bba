#pragma once

// The progress tab's state: the chosen period and range over the active space's tasks, the report worked out for
// them and everything the screen draws from it (the tree card, the tiles, the remarks, the chart or the day's
// tasks, the rows by column and by weekday).
//
// Planner changes arrive in bursts (a sync brings many): the report is worked out again once per turn of the
// event loop, however many arrived. The user's own moves (a chip, an arrow, the dialog) rebuild at once.

#include "core/json.h"
#include "data/models/category.h"
#include "data/models/space.h"
#include "data/models/task.h"
#include <QHash>
#include "services/progress/day_range.h"
#include "services/progress/progress_analytics.h"
#include "services/progress/progress_period.h"
#include "state/shared/planner_binding.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <span>
#include <vector>

namespace vorela {

class Clock;
class PlannerController;

namespace progress_view {

// The bar area of the chart.
inline constexpr double kBarArea = 150;
// A bar never shrinks below this, so that 1 % still shows.
inline constexpr double kMinBar = 3;

// clamp(area × percent / 100, 3, area).
double barHeight(double percent, double area = kBarArea);
// The full green from 80 % on, the lighter one below.
bool strong(double percent);
// With more than 12 bars every k-th is labelled, k = ceil(count / 8); otherwise every one (k = 1).
int labelStep(int bucketCount);
// Narrow margins from 21 bars on.
bool thinBars(int bucketCount);
QString bucketTooltip(const ProgressBucket &bucket);

// The header's title of a range shown for a period.
QString rangeTitle(ProgressPeriod period, const DayRange &range);
// "پیشرفت ماه به ماه" for month buckets, else "پیشرفت روز به روز".
QString chartTitle(ProgressPeriod period, const DayRange &range);
// The tree card's line under the caption: the stage's message without task-days, else by percent.
QString cheerLine(double percent, bool hasTaskDays);
// The AI card's title: "گزارش هوشمند این هفته", "... این بازه".
QString reportTitle(ProgressPeriod period);

// The row rules of the two percent cards. Each row is {label, percent, value (0..1), percentText, caption,
// strong}.
QVariantList byColumnRows(const ProgressReport &report, const QHash<QString, QString> &labels);
QVariantList byWeekdayRows(const ProgressReport &report);

// Everything the screen shows for one range.
struct ProgressView
{
    ProgressReport report;
    QHash<QString, QString> columnLabels; // column id to label
    QString rangeTitle;
    QString reportKey;
    QVariantMap tree;       // percentText, caption, cheer, stage emoji and name, the next stage's bar and line
    QVariantList tiles;     // {status ("" for active days), number, label}
    QVariantList insights;  // {icon, text, tone: "good", "bad" or "neutral"}
    QVariantList bars;      // {label, showLabel, tooltip, future, empty, barHeight, strong}
    bool thinBars = false;
    QString chartTitle;
    QVariantList dayTasks;  // {status, title, caption}
    QVariantList columnRows;
    QVariantList weekdayRows;
};

// `dayTasks` are the tasks of the shown day in their order (read only for the day period).
ProgressView build(ProgressPeriod period, const DayRange &range, std::span<const Task> tasks,
    std::span<const Category> categories, Space space, std::span<const Task> dayTasks, const Clock &clock);

} // namespace progress_view

class ProgressViewModel : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/shared/planner_controller.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::PlannerController *planner READ planner WRITE setPlanner NOTIFY plannerChanged)
    Q_PROPERTY(QString period READ periodName NOTIFY viewChanged)
    Q_PROPERTY(QVariantList periods READ periods CONSTANT)
    Q_PROPERTY(QString rangeTitle READ rangeTitle NOTIFY viewChanged)
    Q_PROPERTY(bool isCurrent READ isCurrent NOTIFY viewChanged)
    Q_PROPERTY(QString firstDayKey READ firstDayKey NOTIFY viewChanged)
    Q_PROPERTY(QString lastDayKey READ lastDayKey NOTIFY viewChanged)
    Q_PROPERTY(bool hasTaskDays READ hasTaskDays NOTIFY viewChanged)
    Q_PROPERTY(double percent READ percent NOTIFY viewChanged)
    Q_PROPERTY(bool study READ isStudy NOTIFY viewChanged)
    Q_PROPERTY(QString spaceLine READ spaceLine NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap tree READ tree NOTIFY viewChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY viewChanged)
    Q_PROPERTY(QVariantList insights READ insights NOTIFY viewChanged)
    Q_PROPERTY(QVariantList bars READ bars NOTIFY viewChanged)
    Q_PROPERTY(bool thinBars READ thinBars NOTIFY viewChanged)
    Q_PROPERTY(QString chartTitle READ chartTitle NOTIFY viewChanged)
    Q_PROPERTY(QVariantList dayTasks READ dayTasks NOTIFY viewChanged)
    Q_PROPERTY(QVariantList columnRows READ columnRows NOTIFY viewChanged)
    Q_PROPERTY(QVariantList weekdayRows READ weekdayRows NOTIFY viewChanged)
    Q_PROPERTY(bool showWeekdayRows READ showWeekdayRows NOTIFY viewChanged)
    Q_PROPERTY(QString reportKey READ reportKey NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit ProgressViewModel(QObject *parent = nullptr);
    // The clock must outlive the model.
    explicit ProgressViewModel(const Clock &clock, QObject *parent = nullptr);
    ~ProgressViewModel() override;

    PlannerController *planner() const { return m_planner.get(); }
    void setPlanner(PlannerController *planner);

    ProgressPeriod period() const { return m_period; }
    QString periodName() const { return progressPeriodName(m_period); }
    const DayRange &range() const { return m_range; }
    Space space() const { return m_space; }
    const progress_view::ProgressView &view() const { return m_view; }
    const ProgressReport &report() const { return m_view.report; }
    // The summary sent for the AI report of what is shown.
    Json reportPayload() const;

    QVariantList periods() const;
    QString rangeTitle() const { return m_view.rangeTitle; }
    bool isCurrent() const;
    QString firstDayKey() const;
    QString lastDayKey() const;
    bool hasTaskDays() const { return m_view.report.total.count > 0; }
    double percent() const { return m_view.report.percent(); }
    bool isStudy() const { return m_space == Space::study; }
    QString spaceLine() const;
    QVariantMap tree() const { return m_view.tree; }
    QVariantList tiles() const { return m_view.tiles; }
    QVariantList insights() const { return m_view.insights; }
    QVariantList bars() const { return m_view.bars; }
    bool thinBars() const { return m_view.thinBars; }
    QString chartTitle() const { return m_view.chartTitle; }
    QVariantList dayTasks() const { return m_view.dayTasks; }
    QVariantList columnRows() const { return m_view.columnRows; }
    QVariantList weekdayRows() const { return m_view.weekdayRows; }
    bool showWeekdayRows() const;
    QString reportKey() const { return m_view.reportKey; }
    QVariantMap texts() const;

    // A period's current range ("day", "week", "month", "year"); "custom" is chosen through showRange().
    Q_INVOKABLE void choose(const QString &period);
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void backToNow();
    // The custom range of the dialog's two date keys; false (and nothing changes) for a pair that is not valid.
    Q_INVOKABLE bool showRange(const QString &fromKey, const QString &toKey);
    // Both keys are dates and the first is not after the second.
    Q_INVOKABLE bool validRange(const QString &fromKey, const QString &toKey) const;
    // The dialog's red line: only when both are dates and the first is after the second.
    Q_INVOKABLE QString rangeError(const QString &fromKey, const QString &toKey) const;

    void setRange(ProgressPeriod period, const DayRange &range);
    // Works out a pending rebuild now (tests, and before reading after a planner change).
    void flush();
    // The local day changed (the process's DayWatcher calls it).
    void followDay(QDate today);

signals:
    void plannerChanged();
    void viewChanged();

private:
    void scheduleRebuild();
    void rebuild();

    const Clock &m_clock;
    PlannerBinding m_planner;
    ProgressPeriod m_period = ProgressPeriod::week;
    DayRange m_range;
    Space m_space = Space::daily;
    progress_view::ProgressView m_view;
    bool m_pending = false;
    QDate m_today; // the day the current range was last measured against
};

} // namespace vorela
