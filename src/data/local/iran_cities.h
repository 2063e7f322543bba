#pragma once

#include "data/models/iran_city.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vorela {

// The table of Iran's provinces and cities, shipped as a resource, and its name search.
// The table format: {"provinces": [{"name": text, "cities": [[name, lat, lng], ...]}, ...]}.
class IranCities
{
public:
    IranCities() = delete;

    // Where load() reads the table (a resource path; "qrc:" addresses are taken too).
    static QString defaultSource();

    // The table, read on the first successful call and answered from memory after it. A table that cannot be read
    // (vorela::Error) or decoded (FormatError) fails the call and leaves nothing cached, so the next call tries again.
    static QList<IranProvince> load();

    // The table read from a file or resource path, or decoded from bytes, without the cache; same failures.
    static QList<IranProvince> read(const QString &path);
    static QList<IranProvince> parse(const QByteArray &json);

    // The search form of a name: Arabic yeh, alef maksura, kaf and yeh with hamza turned Persian, hamza and madda
    // alefs made plain, heh with yeh and teh marbuta made heh; joiners, whitespace, hyphens and tatweel removed.
    static QString normalize(const QString &text);

    // Cities whose normalised name begins with the normalised query, then those that only contain it, each in
    // table order; nothing for a query that normalises to nothing.
    static QList<IranCity> search(const QList<IranProvince> &provinces, const QString &query);

    // Tests only: point load() at another source and forget the cached table; count of source reads since.
    static void setSourceForTesting(const QString &path);
    static int sourceReadsForTesting();
};

} // namespace vorela
