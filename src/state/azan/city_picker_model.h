#pragma once

// The city picker's side: the provinces of the city table (read once per page; a table that cannot be read
// ends the waiting with a message instead of spinning on), and the search over all its cities.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "data/models/iran_city.h"

namespace vorela {

class CityPickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY tableChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY tableChanged)
    // Each {name, cities: [{name, province, lat, lng}, ...]}, in table order.
    Q_PROPERTY(QVariantList provinces READ provinces NOTIFY tableChanged)
    // The city chosen so far ({name, province, lat, lng}), or empty.
    Q_PROPERTY(QVariantMap current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The search field holds more than spaces: the results are shown instead of the provinces.
    Q_PROPERTY(bool searching READ searching NOTIFY queryChanged)
    Q_PROPERTY(QVariantList results READ results NOTIFY queryChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    static constexpr int kMaxQueryLength = 100;

    explicit CityPickerModel(QObject *parent = nullptr);
    ~CityPickerModel() override;

    bool loaded() const { return m_loaded; }
    bool failed() const { return m_failed; }
    QVariantList provinces() const;
    QVariantMap current() const { return m_current; }
    void setCurrent(const QVariantMap &current);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool searching() const { return !m_query.trimmed().isEmpty(); }
    QVariantList results() const;
    QVariantMap texts() const;

    static QVariantMap toVariant(const IranCity &city);

    // Reads the table (IranCities::load).
    Q_INVOKABLE void load();
    // The city is the current one: same name and same province.
    Q_INVOKABLE bool isCurrent(const QString &name, const QString &province) const;

signals:
    void tableChanged();
    void currentChanged();
    void queryChanged();

private:
    QList<IranProvince> m_provinces;
    bool m_loaded = false;
    bool m_failed = false;
    QVariantMap m_current;
    QString m_query;
};

} // namespace vorela
