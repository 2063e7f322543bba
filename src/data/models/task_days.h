#pragma once

// Task::occursOn for a caller that asks about many tasks on one day (a day's list, a week, a reminder plan):
// the day's key is made once by the caller instead of once per task.

#include "data/models/task.h"

#include <QDate>
#include <QStringView>

namespace vorela {

// The same answer as task.occursOn(day); `dayKey` must be dateKey(day).
bool occursOnDay(const Task &task, QDate day, QStringView dayKey);

} // namespace vorela
