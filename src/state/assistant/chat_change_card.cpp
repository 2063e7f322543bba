/*
 * Presents one task change of the assistant as a card: schedule text, icon, plan label and the
 * option to cancel. Setting the change or the planner leads to refresh(), which looks the task up
 * by id and keeps a copy for display, falling back to the task carried by the change when the
 * planner has none. Schedule, plan and day are read from that copy, while the action label and the
 * icon follow the change's action. cancel() deletes the task through the planner and returns the
 * text to show.
 */
#include "state/assistant/chat_change_card.h"

#include "core/display_text.h"
#include "core/errors.h"
#include "core/messages.h"
#include "core/utils/dates.h"
#include "state/assistant/assistant_texts.h"
#include "state/shared/planner_controller.h"

#include <QDebug>

namespace vorela {

namespace texts = assistant_texts;

// Appends the pieces in a fixed order: days, start time, reminder mark. A weekly task with two
// known weekdays, a start time and an alarm gives kEvery, the names joined by kWeekdaySeparator,
// kAtTime, the time in Persian digits and kAlarmMark.
QString chatScheduleText(const Task &task)
{
    QString out;
    switch (task.repeat) {
    case TaskRepeat::weekly: {
        QStringList names;
        for (int weekday : task.weekdays) {
            const QString name = iranWeekdayName(weekday);
            if (!name.isEmpty())
                names << name;
        }
        out = texts::kEvery + names.join(texts::kWeekdaySeparator);
        break;
    }
    case TaskRepeat::daily:
        out = texts::kEveryDay;
        break;
    case TaskRepeat::none:
        if (const auto day = parseDateKey(task.date))
            out = iranWeekdayName(iranWeekday(*day)) + QLatin1Char(' ') + jalaliDayMonth(*day);
        break;
    }
    if (task.startTime && !task.startTime->isEmpty())
        out += texts::kAtTime + toPersianDigits(*task.startTime);
    switch (task.reminderType) {
    case ReminderType::alarm:
        out += texts::kAlarmMark;
        break;
    case ReminderType::notification:
        out += texts::kNotificationMark;
        break;
    case ReminderType::none:
        break;
    }
    return out;
}

ChatChangeCard::ChatChangeCard(QObject *parent) : QObject(parent) {}

ChatChangeCard::~ChatChangeCard() = default;

void ChatChangeCard::setPlanner(PlannerController *planner)
{
    if (!m_planner.set(planner, this, [this] { refresh(); }))
        return;
    emit plannerChanged();
    refresh();
}

void ChatChangeCard::setChangeValue(const QVariant &value)
{
    if (value.canConvert<ChatTaskChange>())
        setChange(value.value<ChatTaskChange>());
}

void ChatChangeCard::setChange(const ChatTaskChange &change)
{
    m_change = change;
    refresh();
}

void ChatChangeCard::refresh()
{
    // Used only within this call: m_shown takes a copy, so the card holds no pointer into the
    // planner's state.
    const Task *stored = nullptr;
    if (PlannerController *planner = m_planner.get(); planner && !m_change.task.id.isEmpty())
        stored = planner->state().taskById(m_change.task.id);
    m_live = stored != nullptr;
    m_shown = stored ? *stored : m_change.task;
    emit changed();
}

QString ChatChangeCard::detail() const
{
    QString label = texts::kUpdated;
    if (m_change.action == QLatin1String("created"))
        label = texts::kCreated;
    else if (m_change.action == QLatin1String("deleted"))
        label = texts::kDeleted;
    // The schedule comes from the planner's current task but the label from the original action,
    // so a created task that was edited since shows its new time and still reads as created.
    return chatScheduleText(m_shown) + texts::kLabelSeparator + label;
}

QString ChatChangeCard::icon() const
{
    if (m_change.action == QLatin1String("created"))
        return QStringLiteral("add_task");
    if (m_change.action == QLatin1String("deleted"))
        return QStringLiteral("delete");
    return QStringLiteral("edit_calendar");
}

QString ChatChangeCard::planText() const
{
    return texts::kPlanPrefix + spaceShortLabel(m_shown.space);
}

QString ChatChangeCard::dayKey() const
{
    return parseDateKey(m_shown.date) ? m_shown.date : QString();
}

bool ChatChangeCard::canCancel() const
{
    // A task no longer in the planner cannot be cancelled, nor can an update or a deletion.
    return m_live && m_change.action == QLatin1String("created");
}

QString ChatChangeCard::cancel()
{
    PlannerController *planner = m_planner.get();
    if (!planner || !canCancel())
        return {};
    // Copied before the delete, since a refresh() after it replaces m_shown.
    const QString title = m_shown.title;
    try {
        planner->deleteTask(m_change.task.id);
    } catch (const std::exception &error) {
        // The store refused (a full disk): the user is told why, in the store's own words.
        boundary::report("Cancelling the assistant's task", error);
        return {};
    }
    return texts::kCancelledStart + isolated(title) + texts::kCancelledEnd;
}

} // namespace vorela

#include "moc_chat_change_card.cpp"
