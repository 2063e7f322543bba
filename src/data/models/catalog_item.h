#pragma once

// One node of the service's tree of task suggestions.

#include "core/json_fwd.h"
#include "data/models/space.h"

#include <QString>
#include <optional>

namespace vorela {

struct CatalogItem
{
    QString id;
    std::optional<QString> parentId; // none for a top-level node
    QString title;
    QString keywords; // words the catalog search matches; empty when none
    int sortOrder = 0;
    Space space = Space::daily;

    Json toJson() const;
    static CatalogItem fromJson(const Json &map);

    friend bool operator==(const CatalogItem &, const CatalogItem &) = default;
};

} // namespace vorela
