#pragma once

// When a task is and how it reminds, as a screen reader is told it beside the task's title on a tile, a week
// cell or a search card: "ساعت ۰۸:۳۰، با آلارم، اعلان ۱۰ دقیقه قبل"; the parts a task lacks are left out.

#include "core/utils/dates.h"
#include "data/models/task.h"

#include <QString>
#include <QStringList>

namespace vorela::spoken {

inline QString timeAndReminder(const Task &task)
{
    QStringList parts;
    if (task.startTime && !task.startTime->isEmpty()) {
        QString when = QStringLiteral("ساعت ") + toPersianDigits(*task.startTime);
        if (task.endTime && !task.endTime->isEmpty())
            when += QStringLiteral(" تا ") + toPersianDigits(*task.endTime);
        parts << when;
    }
    switch (task.reminderType) {
    case ReminderType::alarm:
        parts << QStringLiteral("با آلارم");
        break;
    case ReminderType::notification:
        parts << QStringLiteral("با اعلان");
        break;
    case ReminderType::none:
        break;
    }
    if (task.notifyBeforeMinutes > 0 && task.reminderType != ReminderType::notification)
        parts << QStringLiteral("اعلان ") + toPersianDigits(QString::number(task.notifyBeforeMinutes))
                     + QStringLiteral(" دقیقه قبل");
    return parts.join(QStringLiteral("، "));
}

} // namespace vorela::spoken
