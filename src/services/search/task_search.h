#pragma once

// Finding tasks by their words: for each live task whose title or description holds the query, its next
// occurrence from today on (within 91 days), its most recent past occurrence (within the 120 days before today)
// with how many of those past days were done.
//
// Matching ignores case, white space, zero-width joiners and direction marks, tatweel, the Arabic forms of yeh,
// kaf and teh marbuta, hamza and madda on alef, and whether digits are Persian, Arabic-Indic or Latin.

#include "data/models/task.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vorela {

inline constexpr int kSearchLookAheadDays = 90; // today and the 90 days after it
inline constexpr int kSearchLookBackDays = 120; // the 120 days before today

// A result refers to its task instead of copying it (a short query can match tens of thousands): into the
// index's own list, which the result keeps alive, or for searchTasks() into the caller's list.
struct TaskSearchResult
{
    const Task &task;
    std::optional<QDate> next; // first day from today on on which the task occurs
    std::optional<QDate> last; // most recent day before today on which it occurred
    int doneCount = 0;         // past occurrences in the look-back window marked done
    int pastCount = 0;         // past occurrences in the look-back window

    std::shared_ptr<const std::vector<Task>> owner; // the index's list the task is in; none for searchTasks()

    // The task's status on `last`; nothing without a last day.
    std::optional<TaskStatus> lastStatus() const;
};

// The form texts are compared in.
QString normalizeForSearch(QStringView text);

// The matches among `tasks` (deleted ones skipped) for `query`, sorted: tasks with a next day first, by that
// day, then by start time (untimed last); then the rest, the most recent last day first, those with none last.
// A query that normalises to nothing matches nothing. The results refer to `tasks`, which must outlive them.
std::vector<TaskSearchResult> searchTasks(std::span<const Task> tasks, QStringView query, QDate today);

// The same search over texts normalised once, for a list that is searched again at every keystroke.
class TaskSearchIndex
{
public:
    TaskSearchIndex() = default;
    explicit TaskSearchIndex(std::vector<Task> tasks);

    // The same as a new index of `tasks`, made in this one's memory where no result still shares it.
    void reset(const std::vector<Task> &tasks);

    std::vector<TaskSearchResult> search(QStringView query, QDate today) const;
    const std::vector<Task> &tasks() const { return *m_tasks; }

    // Brings the index in step with `tasks` after a change of the tasks named in `changedIds` alone (each
    // edited, new, deleted or gone): only their entries are prepared again. `tasks` is the whole new list, in
    // ascending id order as the planner keeps it. False, with the index as it was, when that cannot be done
    // exactly (the index was not made from such a list, or the lists do not match); the caller then makes a
    // new index. Results made before share the old list: they stay as they were, at the price of a copy.
    bool update(const std::vector<Task> &tasks, const QStringList &changedIds);

    // What a search needs of a task's days besides its texts, worked out with them: its first and last day and
    // weekdays as day numbers, and its done days sorted, so that a keystroke counts days instead of parsing them.
    struct Days
    {
        bool exact = false;      // date (and repeatUntil, when set) are real day keys; otherwise read as stored
        qint64 first = 0;        // day number of `date`
        qint64 last = 0;         // of `repeatUntil`, or the largest number without one
        quint8 weekdays = 0;     // weekly: a bit per weekday, Saturday first
        TaskRepeat repeat = TaskRepeat::none;
        quint32 startRank = 0;   // the start time's place among all start times (equal texts alike); 0: none
        quint32 doneBegin = 0;   // the task's done days in m_doneDays
        quint32 doneEnd = 0;
    };

private:
    // Where a task's search text lies in m_text.
    struct TextSpan
    {
        quint32 begin = 0;
        quint32 size = 0;
    };
    void prepare(); // the texts and days of every task in m_tasks
    // One task's text, days and start time's place (a place among the times seen so far, made a rank by
    // rankStartTimes once every task is in).
    void prepareEntry(const Task &task, QHash<QString, quint32> &distinct);
    void rankStartTimes();
    Days prepareDays(const Task &task);
    TextSpan appendText(const Task &task);
    QStringView textOf(size_t i) const;
    quint32 startRankOf(const std::optional<QString> &startTime);
    void compactDoneDays();
    void compactText();

    // Live tasks only; shared with the results, so that they outlive a rebuilt index.
    std::shared_ptr<const std::vector<Task>> m_tasks = std::make_shared<std::vector<Task>>();
    // Every task's title and description in the form they are compared in, one after the other in one buffer
    // (no allocation per task, and a keystroke reads them in a row).
    std::vector<char16_t> m_text;
    std::vector<TextSpan> m_textSpans;
    qsizetype m_staleText = 0;         // characters of m_text no task points at any more
    std::vector<Days> m_days;
    std::vector<qint64> m_doneDays;
    qsizetype m_staleDoneDays = 0;     // entries of m_doneDays no task points at any more
    std::vector<QString> m_startTimes; // every start time ranked, ascending; rank = place + 1
    std::optional<bool> m_byId;        // the tasks' ids are strictly ascending; found out at the first update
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
