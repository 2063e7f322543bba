#pragma once

// The rules of the Jalali date field and its wheel sheet: which years can be chosen, where the wheels open,
// and the day wheel that follows the month's length (a day past the month's end is pulled back to its last day).

#include "core/utils/jalali.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorela {

namespace jalalipicker {

// The years a date field offers, ascending: from (current − maxYearsBack) to (current − minYearsBack). A
// negative minYearsBack reaches into the years ahead.
QList<int> selectableYears(int currentYear, int minYearsBack, int maxYearsBack);
// Where the wheels open: the chosen date; without one, today when the initial year (current − initialYearsBack,
// held within the years) is the current year, otherwise 1 Farvardin of that year.
JalaliDate fieldStart(const std::optional<JalaliDate> &value, const JalaliDate &today, const QList<int> &years,
                      int initialYearsBack);
// The sheet's first position: the year held within the selectable ones, the same month, and the day held
// within that month.
JalaliDate sheetStart(const JalaliDate &initial, const QList<int> &years);
// Day, month name and year in Persian digits: "۱۲ مهر ۱۴۰۴".
QString dateText(const JalaliDate &date);

} // namespace jalalipicker

// The wheel sheet's state: the year, month and day under the wheels' selection bands.
class JalaliWheelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int year READ year NOTIFY changed)
    Q_PROPERTY(int month READ month NOTIFY changed)
    Q_PROPERTY(int day READ day NOTIFY changed)
    Q_PROPERTY(int yearIndex READ yearIndex NOTIFY changed)
    Q_PROPERTY(int monthLength READ monthLength NOTIFY dayItemsChanged)
    Q_PROPERTY(QStringList dayItems READ dayItems NOTIFY dayItemsChanged)
    Q_PROPERTY(QStringList monthItems READ monthItems CONSTANT)
    Q_PROPERTY(QStringList yearItems READ yearItems NOTIFY yearsChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString dateKey READ dateKey NOTIFY changed)
public:
    explicit JalaliWheelModel(QObject *parent = nullptr);

    // Opens on `initial` within `years` (ascending, consecutive; at least one).
    Q_INVOKABLE void start(int year, int month, int day, const QList<int> &years);
    Q_INVOKABLE void selectDay(int index);
    Q_INVOKABLE void selectMonth(int index);
    Q_INVOKABLE void selectYear(int index);

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    int yearIndex() const { return int(m_years.indexOf(m_year)); }
    int monthLength() const { return jalaliMonthLength(m_year, m_month); }
    QStringList dayItems() const;
    QStringList monthItems() const;
    QStringList yearItems() const;
    QString title() const;
    // The Gregorian date key of the chosen day.
    QString dateKey() const;

signals:
    void changed();
    // The month's length changed: the day wheel is built afresh.
    void dayItemsChanged();
    void yearsChanged();

private:
    void monthOrYearChanged(std::optional<int> month, std::optional<int> year);

    QList<int> m_years{1404};
    int m_year = 1404;
    int m_month = 1;
    int m_day = 1;
};

// The date field's rules for QML, against the registry's clock.
class JalaliPicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QList<int> fieldYears(int minYearsBack, int maxYearsBack) const;
    // {year, month, day} where the wheels open for a field showing `valueKey` (a date key, or empty for none).
    Q_INVOKABLE QVariantMap fieldStart(const QString &valueKey, int initialYearsBack, const QList<int> &years) const;
    // What a field shows for a date key; empty for none or a key that is not a date.
    Q_INVOKABLE QString fieldText(const QString &valueKey) const;
};

} // namespace vorela
