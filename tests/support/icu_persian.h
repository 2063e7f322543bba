/*
 * Converts dates between QDate and the Persian calendar, and measures Persian months and years, by
 * setting one ICU calendar and reading it back. Both directions go through days since 1970 in
 * milliseconds, at GMT midnight. The methods share and overwrite that calendar, so one object must
 * not be used from two threads at once.
 */
#pragma once

// ICU's Persian calendar behind a small interface, as the reference our own Jalali conversion is checked and
// timed against. Header only, so the benchmarks can use it too.

#include "core/utils/jalali.h"

#include <QDate>
#include <memory>
#include <stdexcept>
#include <string>
#include <unicode/calendar.h>
#include <unicode/timezone.h>

namespace vorela::testing {

class IcuPersianCalendar
{
public:
    IcuPersianCalendar()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_calendar.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                                       icu::Locale("@calendar=persian"), status));
        // ICU can answer an unavailable calendar with another kind, so success alone is not enough
        // and the type is checked.
        if (U_FAILURE(status) || !m_calendar || std::string(m_calendar->getType()) != "persian")
            throw std::runtime_error("ICU has no Persian calendar");
    }

    JalaliDate toJalali(QDate date)
    {
        UErrorCode status = U_ZERO_ERROR;
        // 1970-01-02 is Julian day 2440589, so it becomes 1 * 86400000 ms. ICU counts months from
        // 0, hence the + 1 below.
        m_calendar->setTime(UDate(date.toJulianDay() - kUnixEpochDay) * kMsPerDay, status);
        JalaliDate out{m_calendar->get(UCAL_EXTENDED_YEAR, status), m_calendar->get(UCAL_MONTH, status) + 1,
                       m_calendar->get(UCAL_DATE, status)};
        // ICU calls do nothing once status holds a failure, so one check covers them all.
        check(status);
        return out;
    }

    QDate fromJalali(int year, int month, int day)
    {
        UErrorCode status = U_ZERO_ERROR;
        // Drops the fields and time of day left by an earlier call; the result is then a whole
        // number of days. ICU is lenient by default, so a day past the month's end rolls into the
        // next month.
        m_calendar->clear();
        m_calendar->set(UCAL_EXTENDED_YEAR, year);
        m_calendar->set(UCAL_MONTH, month - 1);
        m_calendar->set(UCAL_DATE, day);
        const UDate ms = m_calendar->getTime(status);
        check(status);
        return QDate::fromJulianDay(qint64(ms / kMsPerDay) + kUnixEpochDay);
    }

    int monthLength(int year, int month)
    {
        UErrorCode status = U_ZERO_ERROR;
        setFirstOf(year, month);
        const int length = m_calendar->getActualMaximum(UCAL_DAY_OF_MONTH, status);
        check(status);
        return length;
    }

    bool isLeapYear(int year)
    {
        UErrorCode status = U_ZERO_ERROR;
        setFirstOf(year, 1);
        const int days = m_calendar->getActualMaximum(UCAL_DAY_OF_YEAR, status);
        check(status);
        return days == 366;
    }

private:
    static constexpr qint64 kUnixEpochDay = 2440588; // Julian day of 1970-01-01
    static constexpr double kMsPerDay = 86400000.0;

    void setFirstOf(int year, int month)
    {
        m_calendar->clear();
        m_calendar->set(UCAL_EXTENDED_YEAR, year);
        m_calendar->set(UCAL_MONTH, month - 1);
        // Day 1 exists in each month, so the date cannot roll over and change the month being
        // measured.
        m_calendar->set(UCAL_DATE, 1);
    }

    static void check(UErrorCode status)
    {
        if (U_FAILURE(status))
            throw std::runtime_error(u_errorName(status));
    }

    std::unique_ptr<icu::Calendar> m_calendar;
};

} // namespace vorela::testing
