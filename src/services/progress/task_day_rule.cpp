/*
 * Decides on which days a task occurs, using dates and a weekday mask parsed once in the
 * constructor. When parsing succeeds, m_exact is set and occursOn compares dates; otherwise it
 * passes the question to the task. window trims a range before its days are tested one by one. The
 * rule keeps a pointer to the task, so the task must outlive it, and later changes to the task do
 * not reach the parsed values.
 */
#include "services/progress/task_day_rule.h"

#include "core/utils/dates.h"

#include <algorithm>

namespace vorela {
namespace {

// Days whose keys are four-digit years; for them, and for keys in that same form, text order is day order.
const qint64 kFirstPlainDay = QDate(1, 1, 1).toJulianDay();
const qint64 kLastPlainDay = QDate(9999, 12, 31).toJulianDay();

bool isPlain(QDate day)
{
    const qint64 jd = day.toJulianDay();
    return day.isValid() && jd >= kFirstPlainDay && jd <= kLastPlainDay;
}

// Returns -1 at the first character that is not an ASCII digit, Persian digits included. The
// caller must ensure that the text is long enough.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QDate TaskDayRule::dayOfKey(QStringView key)
{
    if (key.size() != 10 || key[4] != u'-' || key[7] != u'-')
        return {};
    const int year = digitsAt(key, 0, 4), month = digitsAt(key, 5, 2), day = digitsAt(key, 8, 2);
    if (year < 1 || month < 0 || day < 0)
        return {};
    return QDate(year, month, day); // invalid for a day that does not exist
}

// An early return leaves m_exact false. An invalid m_last on an exact rule means the task has no
// end.
TaskDayRule::TaskDayRule(const Task &task) : m_task(&task), m_repeat(task.repeat)
{
    m_first = dayOfKey(task.date);
    if (!m_first.isValid())
        return;
    if (task.repeatUntil) {
        m_last = dayOfKey(*task.repeatUntil);
        if (!m_last.isValid())
            return;
    }
    switch (task.repeat) {
    case TaskRepeat::none:
        // An end before the date is kept: with date 2025-03-22 and end 2025-03-20, no day can
        // satisfy both bounds.
        if (!m_last.isValid() || m_first < m_last)
            m_last = m_first;
        break;
    case TaskRepeat::daily:
        break;
    case TaskRepeat::weekly:
        if (task.weekdays.isEmpty()) {
            // Without chosen weekdays, the task repeats on the weekday of its own date; a Saturday
            // sets bit 0.
            m_weekdays = 1u << iranWeekday(m_first);
        } else {
            // Numbers outside 0 to 6 are skipped; if none is left, the mask stays 0 and the task
            // occurs on no day.
            for (int weekday : task.weekdays)
                if (weekday >= 0 && weekday < 7)
                    m_weekdays |= 1u << weekday;
        }
        break;
    }
    m_exact = true;
}

bool TaskDayRule::occursOn(QDate day) const
{
    if (!m_exact || !isPlain(day))
        return m_task->occursOn(day);
    if (day < m_first || (m_last.isValid() && day > m_last))
        return false;
    switch (m_repeat) {
    case TaskRepeat::none:
        return day == m_first;
    case TaskRepeat::daily:
        return true;
    case TaskRepeat::weekly:
        // A mask of 5 has bits 0 and 2 set, so Saturday and Monday match.
        return (m_weekdays >> iranWeekday(day)) & 1u;
    }
    return false;
}

std::pair<QDate, QDate> TaskDayRule::window(QDate first, QDate last) const
{
    // An empty window is expressed as a first day after the last, so a loop from first to last
    // runs zero times.
    const std::pair<QDate, QDate> none(last.addDays(1), last);
    if (!m_exact) {
        // Key texts still bound the days, as long as the days' own keys sort as the days do: nothing before the
        // date, nothing after the end.
        if (!isPlain(first) || !isPlain(last))
            return {first, last};
        if (m_task->date > dateKey(last) || (m_task->repeatUntil && *m_task->repeatUntil < dateKey(first)))
            return none;
        return {first, last};
    }
    if (m_repeat == TaskRepeat::weekly && m_weekdays == 0)
        return none;
    // Only the ends are trimmed; a weekly task still needs occursOn for each day inside.
    const QDate from = std::max(first, m_first);
    const QDate to = m_last.isValid() ? std::min(last, m_last) : last;
    return from <= to ? std::pair(from, to) : none;
}

} // namespace vorela
