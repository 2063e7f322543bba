#pragma once

// What the task alarm's ring screen says.
#include <QString>

namespace vorela::task_alarm_texts {

inline const QString done = QStringLiteral("انجام شد");
inline const QString snooze = QStringLiteral("۵ دقیقه بعد");
inline const QString stop = QStringLiteral("توقف");
// Shown when "done" could not mark the task (the alarm is stopped all the same).
inline const QString doneFailed = QStringLiteral("کار به‌عنوان انجام‌شده ثبت نشد");

} // namespace vorela::task_alarm_texts
