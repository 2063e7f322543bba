#pragma once

// One signed-in device of the account, as the service lists it.

#include "core/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vorela {

struct SessionInfo
{
    QString id;
    std::optional<QString> device;
    std::optional<QString> platform;
    std::optional<QString> appVersion;
    std::optional<QString> ip;
    QDateTime createdAt;
    QDateTime lastSeenAt;
    bool isCurrent = false; // the device that asks

    // `device` as it stands when it holds more than blanks, else "دستگاه نامشخص (نسخه قدیمی اپ)".
    QString title() const;

    // Refuses a map without the texts `id`, `createdAt` and `lastSeenAt` (date-times); `isCurrent` null is false.
    static SessionInfo fromJson(const Json &map);

    friend bool operator==(const SessionInfo &, const SessionInfo &) = default;
};

} // namespace vorela
