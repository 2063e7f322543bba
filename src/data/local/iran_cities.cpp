/*
 * Reads a JSON table of provinces and cities, checks it strictly, and searches it by a
 * spelling-tolerant form of the names. load() goes through one process-wide cache guarded by a
 * mutex and calls read(), which fetches the bytes and hands them to parse(). parse() builds each
 * province and has cityOf() check each row, and the first bad entry throws, so a caller never gets
 * a partial table. search() works on whatever list it is given and passes both the query and the
 * city names through normalize(), so the two sides compare alike.
 */
#include "data/local/iran_cities.h"

#include "core/errors.h"
#include "core/json.h"

#include <QFile>
#include <mutex>
#include <optional>

namespace vorela {

namespace {

// The mutex guards the other three fields. An empty `table` means nothing has been read
// successfully from `source` yet, which differs from a table that was read and holds no provinces.
struct Cache
{
    std::mutex mutex;
    QString source = IranCities::defaultSource();
    std::optional<QList<IranProvince>> table;
    int reads = 0;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
Cache &cache()
{
    static Cache instance;
    return instance;
}

// Being noreturn, it lets the checks below run straight on: after a failed check nothing later in
// the caller executes.
[[noreturn]] void refuseCityTable(const QString &what)
{
    throw FormatError(QStringLiteral("City table: ") + what);
}

QString text(const Json &value) { return QString::fromStdString(value.get_ref<const std::string &>()); }

// `index` counts from zero and is used only for messages, where index 0 reads as "city 1".
IranCity cityOf(const Json &row, const QString &province, qsizetype index)
{
    // A lambda, so the text is put together only when a row is refused and not for every good row.
    const auto where = [&] { return QStringLiteral("city %1 of %2").arg(index + 1).arg(province); };
    // The order matters: the size is checked before row[0] to row[2] are touched, and the kinds
    // before text() and get() rely on them. Whole numbers pass as well as fractions.
    if (!row.is_array() || row.size() != 3 || !row[0].is_string() || !row[1].is_number() || !row[2].is_number())
        refuseCityTable(where() + QStringLiteral(" is not [name, latitude, longitude]: ")
               + QString::fromStdString(row.dump()));
    IranCity city{text(row[0]).trimmed(), province, row[1].get<double>(), row[2].get<double>()};
    if (city.name.isEmpty())
        refuseCityTable(where() + QStringLiteral(" has no name"));
    // The limits themselves are allowed: a latitude of 90 passes, 90.5 is refused.
    if (city.lat < -90 || city.lat > 90 || city.lng < -180 || city.lng > 180)
        refuseCityTable(where() + QStringLiteral(" has coordinates out of range"));
    return city;
}

} // namespace

QString IranCities::defaultSource()
{
    return QStringLiteral(":/assets/data/iran_cities.json");
}

// The lock is held during the read, so callers arriving together wait for one read instead of each
// starting their own.
QList<IranProvince> IranCities::load()
{
    Cache &c = cache();
    std::lock_guard lock(c.mutex);
    if (!c.table) {
        // Counted before the read, so an attempt that throws is counted too.
        ++c.reads;
        c.table = read(c.source); // assigned only when the whole table was read
    }
    return *c.table;
}

QList<IranProvince> IranCities::read(const QString &path)
{
    QString filePath = path;
    // Qt's file classes know resources as ":/...", not as URLs. Dropping three characters turns
    // "qrc:/assets/a.json" into ":/assets/a.json".
    if (filePath.startsWith(QLatin1String("qrc:/")))
        filePath.remove(0, 3);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The city table %1 cannot be read: %2").arg(path, file.errorString()));
    // readAll() has no failure result of its own, so a read that broke off shows only in
    // file.error(). Without that check, cut-off bytes would be reported as bad JSON.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("The city table %1 cannot be read: %2").arg(path, file.errorString()));
    return parse(bytes);
}

// Empty lists of provinces or cities are accepted, and repeated names are kept as separate
// entries.
QList<IranProvince> IranCities::parse(const QByteArray &json)
{
    Json root;
    try {
        root = Json::parse(json.cbegin(), json.cend());
    } catch (const Json::exception &error) {
        refuseCityTable(QStringLiteral("not JSON (%1)").arg(QString::fromUtf8(error.what())));
    }
    if (!root.is_object() || !root.contains("provinces") || !root["provinces"].is_array())
        refuseCityTable(QStringLiteral("no list of provinces"));

    QList<IranProvince> provinces;
    for (const Json &entry : root["provinces"]) {
        // The number of provinces accepted so far is also this entry's position, since a refused
        // entry ends the loop.
        const qsizetype index = provinces.size();
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()
            || text(entry["name"]).trimmed().isEmpty())
            refuseCityTable(QStringLiteral("province %1 has no name").arg(index + 1));
        IranProvince province{text(entry["name"]).trimmed(), {}};
        if (!entry.contains("cities") || !entry["cities"].is_array())
            refuseCityTable(QStringLiteral("province %1 has no list of cities").arg(province.name));
        for (const Json &row : entry["cities"])
            province.cities.append(cityOf(row, province.name, province.cities.size()));
        provinces.append(std::move(province));
    }
    return provinces;
}

// Works on single UTF-16 units and drops or replaces each on its own. For example 0x0643 0x064A
// 0x200C becomes 0x06A9 0x06CC. Latin letter case is left as it is.
QString IranCities::normalize(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case 0x064A: // Arabic yeh
        case 0x0649: // alef maksura
        case 0x0626: // yeh with hamza above
            out.append(QChar(0x06CC));
            break;
        case 0x0643: // Arabic kaf
            out.append(QChar(0x06A9));
            break;
        case 0x0623: // alef with hamza above
        case 0x0625: // alef with hamza below
        case 0x0622: // alef with madda
            out.append(QChar(0x0627));
            break;
        case 0x06C0: // heh with yeh above
        case 0x0629: // teh marbuta
            out.append(QChar(0x0647));
            break;
        case 0x200C: // zero-width non-joiner
        case 0x002D: // hyphen-minus
        case 0x0640: // tatweel
            break;
        default:
            if (!ch.isSpace())
                out.append(ch);
        }
    }
    return out.trimmed();
}

QList<IranCity> IranCities::search(const QList<IranProvince> &provinces, const QString &query)
{
    const QString q = normalize(query);
    // Every string starts with the empty string, so without this a blank query would match all
    // cities.
    if (q.isEmpty())
        return {};
    QList<IranCity> starting;
    QList<IranCity> containing;
    for (const IranProvince &province : provinces) {
        for (const IranCity &city : province.cities) {
            const QString name = normalize(city.name);
            // The else keeps a city out of the second list when it is in the first. For the query
            // "ab", "abcab" is listed once, among the starting names.
            if (name.startsWith(q))
                starting.append(city);
            else if (name.contains(q))
                containing.append(city);
        }
    }
    return starting + containing;
}

// Source, table and count change under one lock, so load() can't pair the new source with the old
// table.
void IranCities::setSourceForTesting(const QString &path)
{
    Cache &c = cache();
    std::lock_guard lock(c.mutex);
    c.source = path;
    c.table.reset();
    c.reads = 0;
}

int IranCities::sourceReadsForTesting()
{
    Cache &c = cache();
    std::lock_guard lock(c.mutex);
    return c.reads;
}

} // namespace vorela
