#pragma once

// Finding tasks by their words: for each live task whose title or description holds the query, its next
// occurrence from today on (within 91 days), its most recent past occurrence (within the 120 days before today)
// with how many of those past days were done.
//
// Matching ignores case, white space, zero-width joiners and direction marks, tatweel, the Arabic forms of yeh,
// kaf and teh marbuta, hamza and madda on alef, and whether digits are Persian, Arabic-Indic or Latin.

#include "data/models/task.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <vector>

namespace vorela {

inline constexpr int kSearchLookAheadDays = 90; // today and the 90 days after it
inline constexpr int kSearchLookBackDays = 120; // the 120 days before today

struct TaskSearchResult
{
    Task task;
    std::optional<QDate> next; // first day from today on on which the task occurs
    std::optional<QDate> last; // most recent day before today on which it occurred
    int doneCount = 0;         // past occurrences in the look-back window marked done
    int pastCount = 0;         // past occurrences in the look-back window

    // The task's status on `last`; nothing without a last day.
    std::optional<TaskStatus> lastStatus() const;
};

// The form texts are compared in.
QString normalizeForSearch(QStringView text);

// The matches among `tasks` (deleted ones skipped) for `query`, sorted: tasks with a next day first, by that
// day, then by start time (untimed last); then the rest, the most recent last day first, those with none last.
// A query that normalises to nothing matches nothing.
std::vector<TaskSearchResult> searchTasks(std::span<const Task> tasks, QStringView query, QDate today);

// The same search over texts normalised once, for a list that is searched again at every keystroke.
class TaskSearchIndex
{
public:
    TaskSearchIndex() = default;
    explicit TaskSearchIndex(std::vector<Task> tasks);

    std::vector<TaskSearchResult> search(QStringView query, QDate today) const;
    const std::vector<Task> &tasks() const { return m_tasks; }

private:
    std::vector<Task> m_tasks; // live tasks only
    std::vector<QString> m_texts;
};

// Relative day name of a search result: "امروز (سه‌شنبه ۱۲ مهر)", "فردا (...)", "دیروز (...)", or the weekday
// and date alone. Days are counted on the calendar, so a clock change never turns tomorrow into today.
QString searchDayName(QDate day, QDate today);

// A day's status label, followed by " (" spent time ")" when any time was spent.
QString searchStatusText(const DayProgress &progress);
QString taskStatusLabel(TaskStatus status);

// "هر روز", the weekly task's weekday names in stored order (or "هفتگی" without any), "" for a one-off task.
QString repeatText(const Task &task);

} // namespace vorela
