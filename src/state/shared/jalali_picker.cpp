/*
 * Supplies the date arithmetic and the wheel state behind a Jalali date picker. The field side
 * turns a stored date key into display text or a starting date, taking today from the registry's
 * clock. That starting date and a list of years go into the wheel model's start(), which clamps
 * them; later wheel selections arrive as zero-based indexes, and the day is shortened when the
 * month gets shorter. The chosen date leaves the model as a Gregorian date key. Year lists must be
 * ascending, because clamping takes the first and last entries as the bounds.
 */
#include "state/shared/jalali_picker.h"

#include "core/clock.h"
#include "core/utils/dates.h"
#include "state/shared/services.h"

#include <algorithm>

namespace vorela {

namespace jalalipicker {

// Both ends are included: for current year 1403, 10 back at least and 12 at most, the list is
// 1391, 1392, 1393. It is empty when minYearsBack is greater than maxYearsBack.
QList<int> selectableYears(int currentYear, int minYearsBack, int maxYearsBack)
{
    QList<int> years;
    for (int y = currentYear - maxYearsBack; y <= currentYear - minYearsBack; ++y)
        years << y;
    return years;
}

JalaliDate fieldStart(const std::optional<JalaliDate> &value, const JalaliDate &today, const QList<int> &years,
                      int initialYearsBack)
{
    // A valid stored value is returned even when its year lies outside the list; sheetStart() does
    // the clamping when the wheels open.
    if (value && value->isValid())
        return *value;
    // With today in 1403, 5 years back and a list ending at 1390, the year 1398 is clamped to 1390
    // and the start is the first day of 1390.
    int year = today.year - initialYearsBack;
    if (!years.isEmpty())
        year = std::clamp(year, years.constFirst(), years.constLast());
    // Today's month and day are kept only for today's own year; another year starts at its first
    // day.
    if (year == today.year)
        return today;
    return {year, 1, 1};
}

// Forces a date into the listed years and the real calendar. The order matters: the day's limit
// depends on the year and month, so both must be settled first. For example, 30/12/1404 becomes
// 29/12/1404, as that year is not a leap year.
JalaliDate sheetStart(const JalaliDate &initial, const QList<int> &years)
{
    JalaliDate out = initial;
    if (!years.isEmpty())
        out.year = std::clamp(out.year, years.constFirst(), years.constLast());
    out.month = std::clamp(out.month, 1, 12);
    // The inner max keeps the upper bound from falling below 1, since std::clamp is undefined when
    // its bounds are reversed.
    out.day = std::clamp(out.day, 1, std::max(1, jalaliMonthLength(out.year, out.month)));
    return out;
}

QString dateText(const JalaliDate &date)
{
    // Digits are converted after joining, so the day and the year are both covered by one call.
    return toPersianDigits(QString::number(date.day) + QLatin1Char(' ') + jalaliMonthName(date.month)
                           + QLatin1Char(' ') + QString::number(date.year));
}

} // namespace jalalipicker

JalaliWheelModel::JalaliWheelModel(QObject *parent) : QObject(parent) {}

void JalaliWheelModel::start(int year, int month, int day, const QList<int> &years)
{
    // An empty list leaves the previous years in place.
    if (!years.isEmpty())
        m_years = years;
    const JalaliDate at = jalalipicker::sheetStart({year, month, day}, m_years);
    m_year = at.year;
    m_month = at.month;
    m_day = at.day;
    // Signals go out only after all fields are set, so a handler that reads the model sees the
    // complete new date. They are sent even if the date is the same as before.
    emit yearsChanged();
    emit dayItemsChanged();
    emit changed();
}

void JalaliWheelModel::selectDay(int index)
{
    // Index 0 is day 1. An index outside the month is pulled to the nearest day, whereas
    // selectMonth() and selectYear() ignore one that is out of range.
    const int day = std::clamp(index + 1, 1, monthLength());
    if (day == m_day)
        return;
    m_day = day;
    emit changed();
}

void JalaliWheelModel::selectMonth(int index)
{
    if (index >= 0 && index < 12)
        monthOrYearChanged(index + 1, std::nullopt);
}

void JalaliWheelModel::selectYear(int index)
{
    // The index refers to the current year list, which yearItems() shows in the same order.
    if (index >= 0 && index < m_years.size())
        monthOrYearChanged(std::nullopt, m_years[index]);
}

// Shared step for both wheels; the part that did not move is passed as none and keeps its value.
void JalaliWheelModel::monthOrYearChanged(std::optional<int> month, std::optional<int> year)
{
    // Must be measured before the fields change, as monthLength() is compared before and after.
    const int lengthBefore = monthLength();
    if (year)
        m_year = *year;
    if (month)
        m_month = *month;
    const int length = monthLength();
    // The day already fitted the old length, so it needs shortening only when the length changes.
    // Moving from day 31 of month 6 to month 7 gives day 30, and moving back does not restore 31.
    // Between months of equal length the day list is not announced as changed.
    if (length != lengthBefore) {
        m_day = std::min(m_day, length);
        emit dayItemsChanged();
    }
    emit changed();
}

QStringList JalaliWheelModel::dayItems() const
{
    QStringList items;
    for (int d = 1; d <= monthLength(); ++d)
        items << toPersianDigits(QString::number(d));
    return items;
}

QStringList JalaliWheelModel::monthItems() const
{
    QStringList items;
    // Item 0 is month 1, matching the index that selectMonth() expects.
    for (int m = 1; m <= 12; ++m)
        items << jalaliMonthName(m);
    return items;
}

QStringList JalaliWheelModel::yearItems() const
{
    QStringList items;
    for (int y : m_years)
        items << toPersianDigits(QString::number(y));
    return items;
}

QString JalaliWheelModel::title() const
{
    return jalalipicker::dateText({m_year, m_month, m_day});
}

QString JalaliWheelModel::dateKey() const
{
    // The namespace is needed because this method's own name hides the free function. The key is
    // made from the Gregorian equivalent of the selected Jalali date.
    return vorela::dateKey(fromJalali(m_year, m_month, m_day));
}

namespace {
JalaliDate registryToday()
{
    const Services *services = Services::instance();
    // Without a registry the system clock supplies the day; with one, its clock decides, so a
    // replaced clock also moves the year range and the start date.
    return toJalali(services ? services->clock().today() : SystemClock::instance().today());
}

// None both for a key that does not parse and for a date whose Jalali form is not valid, so
// callers have a single "no value" case.
std::optional<JalaliDate> jalaliOfKey(const QString &key)
{
    const auto date = parseDateKey(key);
    if (!date)
        return std::nullopt;
    const JalaliDate jalali = toJalali(*date);
    return jalali.isValid() ? std::optional(jalali) : std::nullopt;
}
} // namespace

QList<int> JalaliPicker::fieldYears(int minYearsBack, int maxYearsBack) const
{
    return jalalipicker::selectableYears(registryToday().year, minYearsBack, maxYearsBack);
}

QVariantMap JalaliPicker::fieldStart(const QString &valueKey, int initialYearsBack, const QList<int> &years) const
{
    // An unreadable key counts as no value, so the start falls back to initialYearsBack before
    // today, limited to the given years.
    const JalaliDate at = jalalipicker::fieldStart(jalaliOfKey(valueKey), registryToday(), years, initialYearsBack);
    return {{QStringLiteral("year"), at.year}, {QStringLiteral("month"), at.month}, {QStringLiteral("day"), at.day}};
}

QString JalaliPicker::fieldText(const QString &valueKey) const
{
    const auto jalali = jalaliOfKey(valueKey);
    // The text is empty when there is no usable date.
    return jalali ? jalalipicker::dateText(*jalali) : QString();
}

} // namespace vorela

#include "moc_jalali_picker.cpp"
