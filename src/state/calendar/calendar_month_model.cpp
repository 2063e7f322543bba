/*
 * Lays out one Jalali month as a grid: blank cells up to the first weekday, then a cell for each
 * day with its marks for today, selection, Friday and holiday. The shown month, the selected day
 * and today are kept apart, so the selection may lie outside the grid. Changing the month goes
 * through setMonth(), which resets the model, while a new selection or a new today within the
 * month only announces the cells concerned. The day watcher drives refreshToday(), which takes the
 * view along only if the user had not moved away from today.
 */
#include "state/calendar/calendar_month_model.h"

#include "services/day_watcher.h"

#include "core/clock.h"
#include "state/calendar/calendar_texts.h"

namespace vorela {
namespace {

namespace cl = calendar_local;
using namespace calendar_texts;

constexpr JalaliDay kFirstMonth{CalendarMonthModel::kMinYear, 1, 1};
constexpr JalaliDay kLastMonth{CalendarMonthModel::kMaxYear, 12, 1};

// A month is held as its first day throughout, so months can be compared directly as dates.
JalaliDay firstOf(const JalaliDay &day)
{
    return JalaliDay{day.year, day.month, 1};
}

// A date outside the supported years shows the nearest end month.
JalaliDay clampMonth(const JalaliDay &first)
{
    return qBound(kFirstMonth, first, kLastMonth);
}

QString fullDate(const JalaliDay &d)
{
    // weekday() serves as the index into the names, with 6 for Friday; months count from 1, hence
    // the minus one.
    return kWeekdays[cl::weekday(d)] + u' ' + cl::persianDigits(d.day) + u' ' + kJalaliMonths[d.month - 1] + u' '
           + cl::persianDigits(d.year);
}

QString gregorianDate(const JalaliDay &d)
{
    const QDate g = cl::toDate(d);
    return cl::persianDigits(g.day()) + u' ' + kGregorianMonths[g.month() - 1] + u' ' + cl::persianDigits(g.year());
}

} // namespace

CalendarMonthModel::CalendarMonthModel(QObject *parent) : CalendarMonthModel(SystemClock::instance(), parent) {}

CalendarMonthModel::CalendarMonthModel(const Clock &clock, QObject *parent)
    : QAbstractListModel(parent), m_clock(&clock)
{
    m_today = cl::fromDate(m_clock->today());
    m_selected = m_today;
    // Only the month is clamped. If the clock stands outside the supported years, today and the
    // selection lie outside the grid.
    m_month = clampMonth(firstOf(m_today));
    // The weekday of day 1 is also the number of cells before it: a month starting on weekday 3
    // gets three blanks.
    m_blanks = cl::weekday(m_month);
    m_holidays = holidaysOf(m_month.year);
    // A tray-resident app moves the today mark at midnight.
    if (DayWatcher *days = DayWatcher::instance())
        connect(days, &DayWatcher::dayChanged, this, &CalendarMonthModel::refreshToday);
}

int CalendarMonthModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_blanks + dayCount();
}

QVariant CalendarMonthModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // With three blanks, row 0 gives -2, row 2 gives 0 and row 3 gives day 1, so anything below 1
    // is a blank cell.
    const int day = index.row() - m_blanks + 1;
    const bool blank = day < 1;
    if (role == BlankRole)
        return blank;
    // Must return before the lookups below, which need a real day of the month.
    if (blank)
        return role == DayRole ? QVariant(0) : QVariant();
    const JalaliDay date{m_month.year, m_month.month, day};
    const Holiday *holiday = tableHoliday(day);
    const int weekday = cl::weekday(date);
    switch (role) {
    case Qt::DisplayRole:
    case DayTextRole:
        return cl::persianDigits(day);
    case DayRole:
        return day;
    case WeekdayRole:
        return weekday;
    case FridayRole:
        return weekday == 6;
    case HolidayRole:
        // Each Friday is a holiday even without a table entry; its holiday title is then empty.
        return holiday || weekday == 6;
    case HolidayTitleRole:
        return holiday ? holiday->title : QString();
    case EstimatedRole:
        return holiday && holiday->estimated;
    case TodayRole:
        return date == m_today;
    case SelectedRole:
        return date == m_selected;
    case Qt::AccessibleTextRole:
    case AccessibleNameRole:
        return accessibleName(day);
    default:
        return {};
    }
}

QHash<int, QByteArray> CalendarMonthModel::roleNames() const
{
    return {
        {DayRole, "day"},
        {DayTextRole, "dayText"},
        {BlankRole, "blank"},
        {WeekdayRole, "weekday"},
        {FridayRole, "friday"},
        {HolidayRole, "holiday"},
        {HolidayTitleRole, "holidayTitle"},
        {EstimatedRole, "estimated"},
        {TodayRole, "today"},
        {SelectedRole, "selected"},
        {AccessibleNameRole, "accessibleName"},
    };
}

QString CalendarMonthModel::monthTitle() const
{
    return kJalaliMonths[m_month.month - 1] + u' ' + cl::persianDigits(m_month.year);
}

int CalendarMonthModel::dayCount() const
{
    return cl::monthLength(m_month.year, m_month.month);
}

bool CalendarMonthModel::showsCurrentMonth() const
{
    // Compared with the unclamped month of today, so this stays false while today is outside the
    // supported years.
    return firstOf(m_today) == m_month;
}

bool CalendarMonthModel::canGoBack() const
{
    return kFirstMonth < m_month;
}

bool CalendarMonthModel::canGoForward() const
{
    return m_month < kLastMonth;
}

std::optional<Holiday> CalendarMonthModel::selectedHoliday() const
{
    // m_holidays covers the shown year only, so a selection left behind in another year is looked
    // up in that year's own table.
    const QList<Holiday> &list = m_selected.year == m_month.year ? m_holidays : holidaysOf(m_selected.year);
    for (const Holiday &h : list)
        if (h.date == m_selected)
            return h;
    return std::nullopt;
}

QString CalendarMonthModel::selectedTitle() const
{
    return fullDate(m_selected);
}

bool CalendarMonthModel::selectedIsHoliday() const
{
    return selectedHasHoliday() || cl::weekday(m_selected) == 6;
}

QString CalendarMonthModel::selectedDetail() const
{
    QStringList parts;
    // A table holiday wins over the plain Friday text, so at most one of them appears; the
    // Gregorian date follows in either case.
    if (const std::optional<Holiday> h = selectedHoliday())
        parts.append(kHolidayPrefix + h->title + (h->estimated ? kEstimated : QString()));
    else if (cl::weekday(m_selected) == 6)
        parts.append(kFriday);
    parts.append(gregorianDate(m_selected));
    return parts.join(kDetailJoin);
}

QString CalendarMonthModel::holidaysTitle() const
{
    return kHolidaysOf + kJalaliMonths[m_month.month - 1];
}

QList<Holiday> CalendarMonthModel::holidaysOfMonth() const
{
    QList<Holiday> list;
    // The stored list holds the whole year, so only the month has to be compared.
    for (const Holiday &h : m_holidays)
        if (h.date.month == m_month.month)
            list.append(h);
    return list;
}

QVariantList CalendarMonthModel::monthHolidays() const
{
    QVariantList list;
    for (const Holiday &h : holidaysOfMonth()) {
        list.append(QVariantMap{
            {QStringLiteral("day"), h.date.day},
            {QStringLiteral("dayText"), cl::persianDigits(h.date.day)},
            {QStringLiteral("title"), h.title},
            {QStringLiteral("estimated"), h.estimated},
            {QStringLiteral("label"), h.title + (h.estimated ? kEstimated : QString())},
            {QStringLiteral("weekdayName"), kWeekdays[cl::weekday(h.date)]},
        });
    }
    return list;
}

QString CalendarMonthModel::estimateNote() const
{
    // An empty note means that the year has official holidays and nothing needs explaining.
    if (hasOfficialHolidays(m_month.year))
        return {};
    return kEstimateNoteStart + cl::persianDigits(m_month.year) + kEstimateNoteEnd;
}

QStringList CalendarMonthModel::weekdayNames() const
{
    return kWeekdays;
}

QStringList CalendarMonthModel::monthNames() const
{
    return kJalaliMonths;
}

QVariantMap CalendarMonthModel::texts() const
{
    return {
        {QStringLiteral("previousMonth"), kPreviousMonth},
        {QStringLiteral("nextMonth"), kNextMonth},
        {QStringLiteral("backToToday"), kBackToToday},
        {QStringLiteral("previousYear"), kPreviousYear},
        {QStringLiteral("nextYear"), kNextYear},
        {QStringLiteral("pickMonth"), kPickMonth},
        {QStringLiteral("close"), kClose},
        {QStringLiteral("noHolidays"), kNoHolidays},
    };
}

bool CalendarMonthModel::shift(int delta)
{
    // Months counted from year 0; floor division keeps this right for any sign.
    const qint64 n = qint64(m_month.year) * 12 + m_month.month - 1 + delta;
    // One month back from 1403/1: 1403 * 12 + 0 - 1 = 16835, which divides into year 1402 and
    // remainder 11, so month 12.
    return showMonth(int(cl::floorDiv(n, 12)), int(cl::floorMod(n, 12)) + 1);
}

bool CalendarMonthModel::showMonth(int year, int month)
{
    // Refuses instead of clamping, so a shift past either end returns false and leaves the view as
    // it was.
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12)
        return false;
    setMonth(JalaliDay{year, month, 1});
    return true;
}

bool CalendarMonthModel::selectDay(int day)
{
    const JalaliDay date{m_month.year, m_month.month, day};
    // Turns away day 0, or day 31 in a month of 30.
    if (!cl::isValid(date))
        return false;
    // Choosing the selected day again succeeds without any signal.
    if (date != m_selected) {
        const JalaliDay previous = m_selected;
        // Stored before the signals, because views read the cells again when told. The previous
        // day may belong to another month, and emitCellChanged() then skips it.
        m_selected = date;
        emitCellChanged(previous, SelectedRole);
        emitCellChanged(date, SelectedRole);
        emit viewChanged();
    }
    return true;
}

void CalendarMonthModel::goToday()
{
    const JalaliDay previous = m_selected;
    m_selected = m_today;
    const JalaliDay month = clampMonth(firstOf(m_today));
    // The selection is already set here, so the reset in setMonth() redraws it and no cell signals
    // are needed. Within the same month only the two cells change.
    if (month != m_month) {
        setMonth(month);
        return;
    }
    emitCellChanged(previous, SelectedRole);
    emitCellChanged(m_selected, SelectedRole);
    emit viewChanged();
}

bool CalendarMonthModel::swipe(double velocityX)
{
    // Movement to the right goes forward, and a speed exactly at the limit does nothing. False
    // also comes back when shift() refuses at the end of the range.
    if (velocityX > kSwipeSpeed)
        return shift(+1);
    if (velocityX < -kSwipeSpeed)
        return shift(-1);
    return false;
}

QString CalendarMonthModel::persianNumber(int value) const
{
    return cl::persianDigits(value);
}

void CalendarMonthModel::refreshToday()
{
    const JalaliDay now = cl::fromDate(m_clock->today());
    if (now == m_today)
        return;
    // Has to be worked out before m_today is overwritten. A user still on today moves along with
    // the new day; one who picked another day or month keeps that view.
    const bool untouched = m_selected == m_today && m_month == firstOf(m_today);
    const JalaliDay previous = m_today;
    m_today = now;
    if (untouched) {
        goToday();
        // goToday() announces only the selection when the month stays, so the today mark needs its
        // own signals. After a change of month the previous day is no longer in the grid and is
        // passed over.
        emitCellChanged(previous, TodayRole);
        emitCellChanged(now, TodayRole);
        return;
    }
    emitCellChanged(previous, TodayRole);
    emitCellChanged(now, TodayRole);
    emit viewChanged();
}

void CalendarMonthModel::setMonth(const JalaliDay &first)
{
    // Compared before m_month is replaced; moving within a year keeps the holiday list already
    // loaded.
    const bool newYear = first.year != m_month.year;
    // A reset, because the blanks and the day count can both change. Month, blanks and holidays
    // are replaced together inside it, so no view reads a mix of two months.
    beginResetModel();
    m_month = first;
    m_blanks = cl::weekday(first);
    if (newYear)
        m_holidays = holidaysOf(first.year);
    endResetModel();
    emit viewChanged();
}

// The pointer leads into m_holidays and must not be kept across setMonth(), which may replace the
// list. If a day has several entries, the first one counts.
const Holiday *CalendarMonthModel::tableHoliday(int day) const
{
    for (const Holiday &h : m_holidays)
        if (h.date.month == m_month.month && h.date.day == day)
            return &h;
    return nullptr;
}

QString CalendarMonthModel::accessibleName(int day) const
{
    const JalaliDay date{m_month.year, m_month.month, day};
    QString name = kWeekdays[cl::weekday(date)] + u' ' + cl::persianDigits(day) + u' ' + kJalaliMonths[date.month - 1];
    // The same precedence as in selectedDetail(): the holiday's title, else the Friday text.
    if (const Holiday *h = tableHoliday(day))
        name += kCellHoliday + h->title;
    else if (cl::weekday(date) == 6)
        name += kCellFriday;
    return name;
}

// The reverse of the row arithmetic in data(): with three blanks, day 1 is row 3. A day outside
// the shown month has no row and gives -1.
int CalendarMonthModel::rowOf(const JalaliDay &day) const
{
    if (day.year != m_month.year || day.month != m_month.month || !cl::isValid(day))
        return -1;
    return m_blanks + day.day - 1;
}

void CalendarMonthModel::emitCellChanged(const JalaliDay &day, int role)
{
    const int row = rowOf(day);
    // Days outside the grid are skipped quietly, so callers can pass an old and a new day without
    // checking the month.
    if (row < 0)
        return;
    const QModelIndex i = index(row);
    emit dataChanged(i, i, {role});
}

} // namespace vorela

#include "moc_calendar_month_model.cpp"
