#pragma once

#include <QList>
#include <QString>
#include "core/json_fwd.h"

namespace vorela {

// A place of the city table, with the coordinates the prayer times are computed for.
struct IranCity
{
    QString name;
    QString province; // the name of its province
    double lat = 0;   // degrees north
    double lng = 0;   // degrees east

    // {"name", "province", "lat", "lng"} in this order.
    Json toJson() const;
    // Needs `name` and `province` texts and `lat` and `lng` numbers (integers are read as doubles);
    // anything else is a FormatError.
    static IranCity fromJson(const Json &map);

    friend bool operator==(const IranCity &, const IranCity &) = default;
};

struct IranProvince
{
    QString name;
    QList<IranCity> cities; // in table order

    friend bool operator==(const IranProvince &, const IranProvince &) = default;
};

} // namespace vorela
