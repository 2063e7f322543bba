/*
 * Works out what a tile and its stopwatch chip show, as plain values computed from the task, its
 * progress on one day, the planner state and the palette. Nothing is kept between calls, and the
 * current time and today's date come in as arguments, so the same input gives the same view. The
 * tile view holds what stays put between state changes, while the chip is built apart because its
 * text moves with the clock. The two message helpers at the end put a title into the wording shown
 * after an action.
 */
#include "state/task/task_tile.h"

#include "core/display_text.h"
#include "core/utils/dates.h"
#include "data/models/task.h"
#include "state/shared/planner_state.h"
#include "state/task/task_texts.h"
#include "state/shared/task_spoken.h"

namespace vorela {

StopwatchChip StopwatchChip::of(const DayProgress &progress, bool isToday, const QDateTime &now,
                                const AppPalette &palette)
{
    StopwatchChip chip;
    chip.icon = QStringLiteral("timer");
    // Running is tested first, so earlier time spent on the day cannot hide the stop action. The
    // day is not asked for here: a stopwatch still running on a day that is no longer today can be
    // stopped.
    if (progress.isRunning()) {
        const auto elapsed = progress.elapsed(now);
        chip.filled = true;
        chip.text = clockText(elapsed);
        chip.color = palette.progress;
        chip.highlighted = true;
        chip.trailingIcon = QStringLiteral("stop");
        chip.accessibleName = VORELA_TT(chipRunningAccessible) + durationText(elapsed) + VORELA_TT(chipRunningHint);
        chip.action = Action::stop;
    } else if (progress.spentSeconds >= 1) {
        // Only whole seconds count: at 0 the chip falls through to the idle wording, at 1 it shows
        // a duration.
        const QString spent = durationText(std::chrono::seconds(progress.spentSeconds));
        chip.text = spent;
        chip.color = palette.primaryLight;
        chip.accessibleName = VORELA_TT(chipSpentAccessible) + spent;
        // On another day the chip only reports the time: no trailing icon, no hint, and the action
        // stays none.
        if (isToday) {
            chip.accessibleName += VORELA_TT(chipResumeHint);
            chip.trailingIcon = QStringLiteral("play_arrow");
            chip.action = Action::start;
        }
    } else {
        // The day is not checked in this branch. It is showChip in the tile view that limits a
        // chip without time to today.
        chip.text = VORELA_TT(chipIdle);
        chip.color = palette.muted;
        chip.accessibleName = VORELA_TT(chipIdleAccessible);
        chip.action = Action::start;
    }
    return chip;
}

TaskTileView TaskTileView::of(const Task *task, QDate day, const PlannerState &state, QDate today,
                              const AppPalette &palette)
{
    TaskTileView view;
    if (!task)
        return view;
    view.exists = true;
    view.title = displayText(task->title);
    // A start time that is present but empty counts as missing, so the dash is shown instead of a
    // blank.
    const bool hasStart = task->startTime && !task->startTime->isEmpty();
    view.startText = hasStart ? toPersianDigits(*task->startTime) : VORELA_TT(noStartTime);
    if (task->endTime && !task->endTime->isEmpty())
        view.endText = toPersianDigits(*task->endTime);
    view.pinned = task->pinned;
    if (task->categoryId) {
        // A category id may point at a column the state does not have; the title then stays empty.
        if (const Category *column = state.category(*task->categoryId))
            view.columnTitle = column->title;
    }
    switch (task->reminderType) {
    case ReminderType::alarm:
        view.reminderIcon = QStringLiteral("alarm");
        break;
    case ReminderType::notification:
        view.reminderIcon = QStringLiteral("notifications");
        break;
    case ReminderType::none:
        break;
    }
    // The extra bell marks an early notice that the main icon does not already suggest. With 10
    // minutes before the start it shows beside an alarm or no reminder at all, but not when the
    // reminder is itself a notification.
    view.earlyBell = task->notifyBeforeMinutes > 0 && task->reminderType != ReminderType::notification;
    view.repeats = task->repeat != TaskRepeat::none;
    view.spokenWhen = spoken::timeAndReminder(*task);

    // Progress belongs to a day, not to the task as a whole, so a repeating task can be done on
    // one day and untouched on the next.
    const DayProgress progress = task->progressOn(day);
    view.status = progress.status;
    view.style = StatusStyle::of(progress.status, palette);
    view.checklistTotal = task->checklistTotal;
    view.checks = progress.checks;

    view.isToday = day == today;
    view.running = progress.isRunning();
    view.spentSeconds = progress.spentSeconds;
    // A stopwatch that has just started has 0 seconds spent but already counts as having time,
    // which keeps its chip and the reset entry available.
    view.hasTime = view.running || progress.spentSeconds > 0;
    // Yesterday with 90 seconds spent shows the chip; today with none shows it until the day is
    // done; yesterday with none does not.
    view.showChip = view.hasTime || (view.isToday && progress.status != TaskStatus::done);
    view.borderColor = view.running ? palette.progress : view.style.color;
    view.borderWidth = view.running ? 1.6 : 1;

    view.menuStart = view.isToday && !view.running;
    view.menuStop = view.running;
    view.menuReset = view.hasTime;
    return view;
}

namespace tiletexts {

QString pinMessage(bool wasPinned, const QString &title)
{
    // The flag is the state before the toggle, so true means the pin has just been removed.
    if (wasPinned)
        return VORELA_TT(unpinned);
    return VORELA_TT(pinnedPrefix) + isolated(title) + VORELA_TT(pinnedSuffix);
}

QString stoppedMessage(const QString &title, std::chrono::milliseconds spent)
{
    return VORELA_TT(stoppedPrefix) + isolated(title) + VORELA_TT(stoppedJoin) + durationText(spent) + VORELA_TT(stoppedSuffix);
}

} // namespace tiletexts

} // namespace vorela
