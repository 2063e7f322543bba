#pragma once

// What the alarm requests show to the user: the toast titles and bodies the builders put together.
#include <QString>

namespace vorela::alarm_texts {

inline const QString taskTitlePrefix = QStringLiteral("⏰ ");
inline const QString azanTitlePrefix = QStringLiteral("🕌 ");
// Azan toast body: "به افق " + city + " • ساعت " + time in Persian digits.
inline const QString azanBodyCity = QStringLiteral("به افق ");
inline const QString azanBodyTime = QStringLiteral(" • ساعت ");

} // namespace vorela::alarm_texts
