#pragma once

// Task::occursOn worked out once per task for a run over many days.
//
// A report asks every live task about every counted day: a year with its comparison year over a few thousand
// tasks is millions of questions. Task::occursOn compares date keys as texts; for a task whose date (and end) are
// well-formed keys that is the same as comparing calendar days, so the rule is read once into days and a weekday
// mask. A task with any other key, and a day outside the years 1 to 9999, is asked through Task::occursOn itself.

#include "data/models/task.h"

#include <QDate>
#include <QStringView>
#include <utility>

namespace vorela {

class TaskDayRule
{
public:
    explicit TaskDayRule(const Task &task);

    // Exactly task.occursOn(day).
    bool occursOn(QDate day) const;

    // The days from `first` to `last` on which the task may occur, narrowed to its date and end: every day it
    // occurs on in that span lies in the result. Empty (first after last) when it cannot occur there at all.
    std::pair<QDate, QDate> window(QDate first, QDate last) const;

    // The day whose own key is exactly `key` ("2025-03-21", years 1 to 9999); an invalid date for any other text.
    // Stored progress is found under these keys only.
    static QDate dayOfKey(QStringView key);

private:
    const Task *m_task;
    bool m_exact = false; // the rule is held in days; otherwise every question goes to the task
    TaskRepeat m_repeat = TaskRepeat::none;
    QDate m_first;           // the task's date
    QDate m_last;            // its last possible day: the date itself for a one-time task, else its end when it has one
    unsigned m_weekdays = 0; // weekly: bit i for Iran weekday i
};

} // namespace vorela
