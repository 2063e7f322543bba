#pragma once

// A book on the reading list with its reading progress.

#include "core/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vorela {

struct Book
{
    QString id;
    QString title;
    QString author; // empty when none
    int totalPages = 0;
    int currentPage = 0; // kept as read; only copyWith clamps it
    QDateTime writtenAt; // set once, when the book is added
    std::optional<QDateTime> deletedAt;

    // After the given fields are applied, the current page is clamped into 0..totalPages (0 when the total is
    // negative), also when no current page was given.
    struct Changes
    {
        std::optional<QString> title = std::nullopt;
        std::optional<QString> author = std::nullopt;
        std::optional<int> totalPages = std::nullopt;
        std::optional<int> currentPage = std::nullopt;
        std::optional<QDateTime> deletedAt = std::nullopt;
    };
    Book copyWith(const Changes &changes) const;

    bool isDeleted() const { return deletedAt.has_value(); }

    // The share read, 0 to 1; 0 for a book of fewer than one page.
    double progress() const;

    Json toJson() const;
    static Book fromJson(const Json &map);

    friend bool operator==(const Book &, const Book &) = default;
};

} // namespace vorela
