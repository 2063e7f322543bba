#pragma once

// What a task tile shows for one task on one day, worked out from the planner state: the time column, the title
// and its marks, the status style, the checklist, the stopwatch chip and the menu's entries. Also the texts of
// the messages a tile's actions show.

#include "core/theme/palette.h"
#include "state/shared/status_style.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <chrono>

namespace vorela {

class PlannerState;
struct Task;
struct DayProgress;

// The stopwatch chip of one day.
struct StopwatchChip
{
    enum class Action { none, start, stop };

    QString icon;
    bool filled = false;
    QString text;
    QColor color;
    bool highlighted = false;
    QString trailingIcon; // empty for none
    QString accessibleName;
    Action action = Action::none; // what a tap does; none: the chip cannot be tapped

    // Running: the elapsed clock, a stop icon. Stopped with time spent: the duration, a play icon only today.
    // Nothing spent: the word for the stopwatch.
    static StopwatchChip of(const DayProgress &progress, bool isToday, const QDateTime &now, const AppPalette &palette);
};

struct TaskTileView
{
    bool exists = false; // false when the task is gone from the state; nothing else is filled then

    QString title;
    QString startText; // Persian digits, or the dash when there is no start time
    QString endText;   // Persian digits, empty when there is no end time
    bool pinned = false;
    QString columnTitle; // empty when the task's column does not exist
    QString reminderIcon; // "alarm", "notifications" or empty
    bool earlyBell = false;
    bool repeats = false;
    QString spokenWhen; // the time and the reminder as a screen reader says them; empty when neither

    TaskStatus status = TaskStatus::none;
    StatusStyle style;
    int checklistTotal = 0;
    int checks = 0;

    bool isToday = false;
    bool running = false;
    qint64 spentSeconds = 0;
    bool hasTime = false;  // running, or some seconds spent
    bool showChip = false; // it has time, or the day is today and not done
    QColor borderColor;
    double borderWidth = 1;

    bool menuStart = false; // today only, while not running
    bool menuStop = false;  // while running, whatever the day
    bool menuReset = false; // time spent or running

    friend bool operator==(const TaskTileView &, const TaskTileView &) = default;

    static TaskTileView of(const Task *task, QDate day, const PlannerState &state, QDate today,
                           const AppPalette &palette);
};

namespace tiletexts {
// After the pin entry: "سنجاق برداشته شد" when it was pinned, otherwise the title pinned to the top.
QString pinMessage(bool wasPinned, const QString &title);
// After the stopwatch stopped: the title and the time spent that day.
QString stoppedMessage(const QString &title, std::chrono::milliseconds spent);
} // namespace tiletexts

} // namespace vorela
