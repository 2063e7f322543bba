#pragma once

// Where the tasks of a list fall on the calendar, by their places in that list: the one-off tasks by their date
// text, the repeating ones by the last day they can occur (those without one last). The tasks of a day are then
// found among that day's one-off tasks and the repeating tasks that had not ended before it, instead of among
// every task of the list. The index tells where to look; whether a task occurs on a day is still asked of the
// task itself.
//
// It keeps places, not tasks: the list's owner tells it of each change (a task replaced, inserted or erased).

#include "data/models/task.h"

#include <QHash>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace vorela {

class TaskDayIndex
{
public:
    TaskDayIndex() = default;
    explicit TaskDayIndex(const std::vector<Task> &tasks);

    // The task at `at` was `before` and is now `after`.
    void replace(quint32 at, const Task &before, const Task &after);
    // `task` was put in at `at`, ahead of what stood there (those move one place on).
    void inserted(quint32 at, const Task &task);
    // `task` was taken out of `at` (what followed moves one place back).
    void erased(quint32 at, const Task &task);

    // The places of the one-off tasks whose date is exactly `key`, ascending.
    std::span<const quint32> oneOffOn(const QString &key) const;
    // The places of the repeating tasks whose last day is `key` or later, or that have none; in no set order.
    std::vector<quint32> repeatingFrom(const QString &key) const;

    qsizetype size() const { return m_size; }

private:
    struct Repeating
    {
        std::optional<QString> until; // none sorts after every day
        quint32 at = 0;
    };
    static bool endsBefore(const Repeating &entry, const QString &key);
    static bool sortsBefore(const Repeating &a, const Repeating &b);

    void add(quint32 at, const Task &task);
    void remove(quint32 at, const Task &task);
    void shift(quint32 from, int by);

    QHash<QString, std::vector<quint32>> m_oneOff;
    std::vector<Repeating> m_repeating; // by `until`
    qsizetype m_size = 0;
};

} // namespace vorela
