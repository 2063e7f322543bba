/*
 * Backs a city picker: it reads the table of provinces, keeps the chosen city and the search text,
 * and hands cities to QML as maps of name, province, lat and lng. load() fills the table that
 * provinces() and results() both read, and both build their lists afresh at each call. The setters
 * signal only when the stored value really changes.
 */
#include "state/azan/city_picker_model.h"

#include "data/local/iran_cities.h"
#include "state/azan/azan_screen_texts.h"

#include <QDebug>

namespace vorela {

CityPickerModel::CityPickerModel(QObject *parent) : QObject(parent) {}

CityPickerModel::~CityPickerModel() = default;

QVariantMap CityPickerModel::toVariant(const IranCity &city)
{
    return {{QStringLiteral("name"), city.name},
            {QStringLiteral("province"), city.province},
            {QStringLiteral("lat"), city.lat},
            {QStringLiteral("lng"), city.lng}};
}

QVariantList CityPickerModel::provinces() const
{
    QVariantList list;
    for (const IranProvince &province : m_provinces) {
        QVariantList cities;
        for (const IranCity &city : province.cities)
            cities.append(toVariant(city));
        list.append(QVariantMap{{QStringLiteral("name"), province.name}, {QStringLiteral("cities"), cities}});
    }
    return list;
}

void CityPickerModel::setCurrent(const QVariantMap &current)
{
    if (current == m_current)
        return;
    m_current = current;
    emit currentChanged();
}

void CityPickerModel::setQuery(const QString &query)
{
    // Cut before the comparison: text typed past the limit gives the same bounded query, so no
    // signal goes out.
    const QString bounded = query.left(kMaxQueryLength);
    if (bounded == m_query)
        return;
    m_query = bounded;
    emit queryChanged();
}

QVariantList CityPickerModel::results() const
{
    QVariantList list;
    if (!searching())
        return list;
    for (const IranCity &city : IranCities::search(m_provinces, m_query))
        list.append(toVariant(city));
    return list;
}

QVariantMap CityPickerModel::texts() const
{
    using namespace azan_screen_texts;
    return {{QStringLiteral("title"), cityTitle},         {QStringLiteral("searchHint"), searchHint},
            {QStringLiteral("noMatch"), noMatch},         {QStringLiteral("provincePrefix"), provincePrefix},
            {QStringLiteral("tableFailed"), tableFailed}};
}

void CityPickerModel::load()
{
    try {
        // When load() throws, this assignment never happens, and the catch empties the table, so a
        // failed state never comes with provinces.
        m_provinces = IranCities::load();
        m_failed = false;
    } catch (const std::exception &error) {
        qWarning().noquote() << "CityPickerModel: the city table cannot be read:" << error.what();
        m_provinces.clear();
        m_failed = true;
    }
    // Set after a failure too, which is what ends the page's waiting.
    m_loaded = true;
    emit tableChanged();
    // results() depends on the table as well but notifies through this signal; a query typed
    // before the table came needs it.
    emit queryChanged();
}

bool CityPickerModel::isCurrent(const QString &name, const QString &province) const
{
    // The province tells apart cities that share a name, and the emptiness test keeps blank
    // arguments from matching when nothing is chosen.
    return !m_current.isEmpty() && m_current.value(QStringLiteral("name")).toString() == name
        && m_current.value(QStringLiteral("province")).toString() == province;
}

} // namespace vorela

#include "moc_city_picker_model.cpp"
