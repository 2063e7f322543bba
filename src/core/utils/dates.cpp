/*
 * Turns dates, moments and durations into ASCII keys or Persian display texts, and reads keys and
 * clock texts back into values. Display functions assemble their text with ASCII digits and map
 * the finished string through toPersianDigits as the last step, while keys skip that step and stay
 * ASCII. Calendar conversion comes from toJalali and the wording from the texts header. The
 * overloads taking a Clock only fetch the current time and forward. Nothing here keeps mutable
 * state, so calls may come in any order.
 */
#include "core/utils/dates.h"

#include "core/utils/format_texts.h"
#include "core/utils/jalali.h"

#include <limits>

namespace vorela {
namespace {

// Each digit set is ten consecutive code points, so a digit is its set's zero plus its value, and
// mapping is plain addition.
constexpr char16_t kPersianZero = u'\u06F0';
constexpr char16_t kArabicIndicZero = u'\u0660';

// `width` is a minimum: 5 at width 2 gives "05", while a longer number is written whole. A minus
// sign would count towards the width, so callers pass values of zero or more.
void appendPadded(QString &out, qint64 value, int width)
{
    const QString digits = QString::number(value);
    for (qsizetype i = digits.size(); i < width; ++i)
        out += QLatin1Char('0');
    out += digits;
}

// A run of 1 to 9 ASCII digits as a number; nothing otherwise.
std::optional<int> asciiNumber(QStringView piece)
{
    // Nine digits reach at most 999999999, which fits an int, so the loop below cannot overflow.
    // Refusing an empty piece is what rejects keys such as "2025--01".
    if (piece.isEmpty() || piece.size() > 9)
        return std::nullopt;
    int value = 0;
    for (QChar c : piece) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Shared builder behind jalaliFull, jalaliDayMonth and jalaliDate; the flags choose the optional
// parts. A date that toJalali cannot convert gives an empty text, not a partial one.
QString jalaliText(QDate date, bool withWeekday, bool withYear)
{
    const JalaliDate j = toJalali(date);
    if (!j.isValid())
        return {};
    QString out;
    if (withWeekday)
        out += iranWeekdayName(iranWeekday(date)) + QLatin1Char(' ');
    out += QString::number(j.day) + QLatin1Char(' ') + jalaliMonthName(j.month);
    if (withYear)
        out += QLatin1Char(' ') + QString::number(j.year);
    return toPersianDigits(out);
}

} // namespace

QString dateKey(QDate date)
{
    if (!date.isValid())
        return {};
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year >= 0 && year <= 9999) {
        // The common case, written in place: this runs for every task on every day shown or planned.
        QString key(10, Qt::Uninitialized);
        // The string starts uninitialised, so each of the ten positions has to be written before
        // it is returned.
        QChar *out = key.data();
        const auto digit = [](int v) { return QChar(char16_t(u'0' + v)); };
        out[0] = digit(year / 1000);
        // For 2025, 2025 / 100 is 20 and 20 % 10 gives the second digit, 0.
        out[1] = digit(year / 100 % 10);
        out[2] = digit(year / 10 % 10);
        out[3] = digit(year % 10);
        out[4] = QLatin1Char('-');
        out[5] = digit(month / 10);
        out[6] = digit(month % 10);
        out[7] = QLatin1Char('-');
        out[8] = digit(day / 10);
        out[9] = digit(day % 10);
        return key;
    }
    // Years outside 0 to 9999 take this path. The sign goes in first and the magnitude is padded
    // on its own, so year -44 begins "-0044".
    QString key;
    if (year < 0)
        key += QLatin1Char('-');
    appendPadded(key, year < 0 ? -qint64(year) : year, 4);
    key += QLatin1Char('-');
    appendPadded(key, month, 2);
    key += QLatin1Char('-');
    appendPadded(key, day, 2);
    return key;
}

QString dateKey(const QDateTime &moment) { return dateKey(moment.date()); }

// Piece widths are not checked: "2025-1-5" parses to the day that dateKey writes as "2025-01-05".
// To compare such a text with stored keys, pass the parsed date through dateKey first.
std::optional<QDate> parseDateKey(QStringView key)
{
    const qsizetype first = key.indexOf(u'-');
    if (first < 0)
        return std::nullopt;
    const qsizetype second = key.indexOf(u'-', first + 1);
    // Exactly two separators are allowed; a third would otherwise end up inside the day piece.
    if (second < 0 || key.indexOf(u'-', second + 1) >= 0)
        return std::nullopt;
    const auto year = asciiNumber(key.first(first));
    const auto month = asciiNumber(key.sliced(first + 1, second - first - 1));
    const auto day = asciiNumber(key.sliced(second + 1));
    if (!year || !month || !day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString todayKey(const Clock &clock) { return dateKey(clock.today()); }

// ISO weekdays run Monday 1 to Sunday 7; shifting by one makes Saturday 0.
int iranWeekday(QDate date) { return date.isValid() ? (date.dayOfWeek() + 1) % 7 : -1; }

int iranWeekday(const QDateTime &moment) { return iranWeekday(moment.date()); }

QDate startOfIranWeek(QDate date)
{
    if (!date.isValid())
        return {};
    // The weekday number equals the days passed since Saturday: a Wednesday is (3 + 1) % 7 = 4, so
    // going back 4 days reaches the Saturday.
    return date.addDays(-iranWeekday(date));
}

QDateTime startOfIranWeek(const QDateTime &moment) { return startOfIranWeek(moment.date()).startOfDay(); }

std::optional<int> minutesOf(QStringView clock)
{
    const qsizetype colon = clock.indexOf(u':');
    if (colon < 0 || clock.indexOf(u':', colon + 1) >= 0)
        return std::nullopt;
    const auto hour = asciiNumber(clock.first(colon));
    const auto minute = asciiNumber(clock.sliced(colon + 1));
    if (!hour || !minute)
        return std::nullopt;
    // Nine-digit hours times 60 exceed an int, so the sum is made in 64 bits and checked before
    // narrowing.
    const qint64 total = qint64(*hour) * 60 + *minute;
    if (total > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(total);
}

QString jalaliMonthName(int month)
{
    return month >= 1 && month <= 12 ? texts::jalaliMonthNames()[month - 1] : QString();
}

QString iranWeekdayName(int weekday)
{
    // The range check also turns the -1 that iranWeekday gives for an invalid date into an empty
    // name.
    return weekday >= 0 && weekday <= 6 ? texts::iranWeekdayNames()[weekday] : QString();
}

QString jalaliFull(QDate date) { return jalaliText(date, true, true); }
QString jalaliFull(const QDateTime &moment) { return jalaliFull(moment.date()); }

QString jalaliDayMonth(QDate date) { return jalaliText(date, false, false); }
QString jalaliDayMonth(const QDateTime &moment) { return jalaliDayMonth(moment.date()); }

QString jalaliDate(QDate date) { return jalaliText(date, false, true); }
// The conversion can change the day: 21:00 UTC is 00:30 of the next day at +03:30.
QString jalaliDate(const QDateTime &moment) { return jalaliDate(moment.toLocalTime().date()); }

QString jalaliMoment(const QDateTime &moment, const QDateTime &now)
{
    const QDateTime local = moment.toLocalTime();
    const JalaliDate j = toJalali(local.date());
    if (!j.isValid())
        return {};
    QString out = QString::number(j.day) + QLatin1Char(' ') + jalaliMonthName(j.month);
    // Jalali years are compared, since they turn in March and not in January. An invalid `now`
    // converts to year 0, so a present-day moment then shows its year.
    if (j.year != toJalali(now.toLocalTime().date()).year)
        out += QLatin1Char(' ') + QString::number(j.year);
    out += texts::momentClockJoiner;
    const QTime time = local.time();
    appendPadded(out, time.hour(), 2);
    out += QLatin1Char(':');
    appendPadded(out, time.minute(), 2);
    return toPersianDigits(out);
}

QString jalaliMoment(const QDateTime &moment, const Clock &clock) { return jalaliMoment(moment, clock.now()); }

QString timeAgo(const QDateTime &moment, const QDateTime &now)
{
    // Positive for the past. A future moment gives a negative count and an invalid one gives 0,
    // and both end in the first branch.
    const qint64 seconds = moment.secsTo(now);
    const qint64 minutes = seconds / 60;
    if (minutes < 2)
        return texts::justNow;
    if (minutes < 60)
        return toPersianDigits(QString::number(minutes) + texts::minutesAgoSuffix);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return toPersianDigits(QString::number(hours) + texts::hoursAgoSuffix);
    const qint64 days = hours / 24;
    // Counts elapsed time, not calendar days: 24 to under 48 hours reads as yesterday, while 23
    // hours ago stays in hours even if midnight has passed.
    if (days == 1)
        return texts::yesterday;
    if (days < 7)
        return toPersianDigits(QString::number(days) + texts::daysAgoSuffix);
    return jalaliDayMonth(moment.toLocalTime());
}

QString timeAgo(const QDateTime &moment, const Clock &clock) { return timeAgo(moment, clock.now()); }

QString durationText(std::chrono::milliseconds duration)
{
    // The explicit qint64 is needed because count() may have another integer type, which std::max
    // would not accept beside it. Fractions of a second are cut off.
    const qint64 totalSeconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    const qint64 minutes = totalSeconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    QString out;
    // Leftover seconds are dropped from one minute on. 5400 seconds give 90 minutes, so 1 hour and
    // a rest of 30, which takes the last branch.
    if (minutes < 1)
        out = QString::number(totalSeconds) + texts::secondsSuffix;
    else if (hours == 0)
        out = QString::number(rest) + texts::minutesSuffix;
    else if (rest == 0)
        out = QString::number(hours) + texts::hoursSuffix;
    else
        out = QString::number(hours) + texts::hoursAndJoiner + QString::number(rest) + texts::minutesSuffix;
    return toPersianDigits(out);
}

QString minutesBeforeLabel(int minutes)
{
    if (minutes <= 0)
        return texts::onTime;
    return durationText(std::chrono::minutes(minutes));
}

// 3725 seconds make 62 minutes and 1 hour, shown as 1:02:05 in Persian digits. Hours are not
// padded and do not roll over into days.
QString clockText(std::chrono::milliseconds duration)
{
    const qint64 totalSeconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    const qint64 minutes = totalSeconds / 60;
    const qint64 hours = minutes / 60;
    QString out;
    if (hours >= 1) {
        out += QString::number(hours) + QLatin1Char(':');
        appendPadded(out, minutes % 60, 2);
    } else {
        appendPadded(out, minutes, 2);
    }
    out += QLatin1Char(':');
    appendPadded(out, totalSeconds % 60, 2);
    return toPersianDigits(out);
}

QString toPersianDigits(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        if (c >= u'0' && c <= u'9')
            c = QChar(char16_t(kPersianZero + (c.unicode() - u'0')));
    }
    return out;
}

QString toLatinDigits(QStringView text)
{
    QString out = text.toString();
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // The two source ranges do not overlap, so the order of the tests does not matter.
        if (u >= kPersianZero && u <= kPersianZero + 9)
            c = QChar(char16_t(u'0' + (u - kPersianZero)));
        else if (u >= kArabicIndicZero && u <= kArabicIndicZero + 9)
            c = QChar(char16_t(u'0' + (u - kArabicIndicZero)));
    }
    return out;
}

} // namespace vorela
