#pragma once

// The signed-in user's profile as the service keeps it.

#include "core/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vorela {

struct UserProfile
{
    QString id;
    QString phone;
    std::optional<QString> name;
    std::optional<QString> birthDate; // date key
    std::optional<int> age;
    std::optional<QString> education;
    std::optional<QString> avatarUrl;
    std::optional<QDateTime> createdAt;       // local time
    std::optional<QDateTime> previousVisitAt; // local time, as the service reports it

    // A name that is not blank, and a birth date or an age.
    bool isComplete() const;

    Json toJson() const;
    // createdAt and previousVisitAt read as none when they are not date-time texts, instead of refusing.
    static UserProfile fromJson(const Json &map);

    friend bool operator==(const UserProfile &, const UserProfile &) = default;
};

} // namespace vorela
