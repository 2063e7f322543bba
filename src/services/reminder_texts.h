#pragma once

// What the task reminders show: toast titles, the reminder text and the two test reminders.
#include <QString>

namespace vorela::reminder_texts {

inline const QString notificationTitlePrefix = QStringLiteral("🔔 ");
// The reminder text: up to three pieces joined by the separator.
inline const QString separator = QStringLiteral("، ");
inline const QString startsNow = QStringLiteral("الان وقتشه");
inline const QString startsInSuffix = QStringLiteral(" دیگه شروع می‌شه"); // after "۱۰ دقیقه"
inline const QString atClockPrefix = QStringLiteral("ساعت ");

inline const QString testNotificationTitle = QStringLiteral("🔔 اعلان آزمایشی Vorela");
inline const QString testNotificationBody = QStringLiteral("یادآوری کارها درست کار می‌کند ✅");
inline const QString testAlarmTitle = QStringLiteral("آلارم آزمایشی Vorela");

} // namespace vorela::reminder_texts
