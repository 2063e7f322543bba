#pragma once

// A column of the week grid: a named band of the day in one space.

#include "core/json_fwd.h"
#include "data/models/space.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace vorela {

struct Category
{
    QString id;
    Space space = Space::daily;
    QString title;
    std::optional<QString> icon; // icon key
    int sortOrder = 0;
    std::optional<QString> startTime; // included
    std::optional<QString> endTime;   // excluded; may be "24:00"
    std::optional<QDateTime> deletedAt;

    // Given fields replace their own; id, space and icon never change.
    struct Changes
    {
        std::optional<QString> title = std::nullopt;
        std::optional<int> sortOrder = std::nullopt;
        std::optional<QString> startTime = std::nullopt;
        std::optional<QString> endTime = std::nullopt;
        std::optional<QDateTime> deletedAt = std::nullopt;
    };
    Category copyWith(const Changes &changes) const;

    bool isDeleted() const { return deletedAt.has_value(); }

    // Whether a clock text falls in the band: both ends set and startTime <= time < endTime, as texts.
    bool contains(QStringView time) const;

    Json toJson() const;
    static Category fromJson(const Json &map);

    friend bool operator==(const Category &, const Category &) = default;
};

} // namespace vorela
