#pragma once

// A range of whole local calendar days, both ends included.
//
// A range is two calendar days; every step (length, moves, weeks, months) is calendar arithmetic on QDate, so a
// day of 23 or 25 hours is still one day. The first instant of a day is QDate::startOfDay(), which is later than
// 00:00 where local midnight does not exist (Asia/Tehran at the start of summer time before 2023).

#include "services/progress/progress_period.h"

#include <QDate>
#include <QDateTime>

namespace vorela {

class DayRange
{
public:
    // The days of a range in order, generated one at a time.
    class Days
    {
    public:
        class iterator
        {
        public:
            using value_type = QDate;
            using difference_type = qint64;
            iterator() = default;
            explicit iterator(QDate day) : m_day(day) {}
            QDate operator*() const { return m_day; }
            iterator &operator++()
            {
                m_day = m_day.addDays(1);
                return *this;
            }
            iterator operator++(int)
            {
                iterator before = *this;
                ++*this;
                return before;
            }
            friend bool operator==(const iterator &, const iterator &) = default;

        private:
            QDate m_day;
        };

        Days(QDate first, QDate last) : m_first(first), m_end(first <= last ? last.addDays(1) : first) {}
        iterator begin() const { return iterator(m_first); }
        iterator end() const { return iterator(m_end); }

    private:
        QDate m_first;
        QDate m_end;
    };

    DayRange() = default;
    // The calendar days of the two instants (in local time), first and last in this order. Nothing checks the
    // order: a range whose first day is after its last has no days.
    DayRange(const QDateTime &first, const QDateTime &last) : DayRange(dayOf(first), dayOf(last)) {}
    DayRange(QDate first, QDate last) : m_first(first), m_last(last) {}

    // The local calendar day of an instant.
    static QDate dayOf(const QDateTime &moment) { return moment.toLocalTime().date(); }

    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }
    // The first instant of the first and of the last day.
    QDateTime start() const { return m_first.startOfDay(); }
    QDateTime end() const { return m_last.startOfDay(); }

    // Days in the range, both ends counted: 1 for a single day, 7 for an Iran week.
    int length() const { return int(m_first.daysTo(m_last)) + 1; }
    Days days() const { return Days(m_first, m_last); }

    bool contains(QDate day) const { return day >= m_first && day <= m_last; }
    bool contains(const QDateTime &moment) const { return contains(dayOf(moment)); }

    // The range of the period that holds the day: the day itself for day and custom, its Saturday-to-Friday week,
    // its Jalali month or its Jalali year.
    static DayRange of(ProgressPeriod period, QDate day);
    static DayRange of(ProgressPeriod period, const QDateTime &moment) { return of(period, dayOf(moment)); }

    // What a range is compared against: for day, week and custom the same number of days ending the day before
    // the first day; for month and year the Jalali month or year that holds the day before the first day.
    DayRange previous(ProgressPeriod period) const;

    // The range moved by `steps`: for day, week and custom by steps times the length; for month and year by
    // whole Jalali months or years, counted from the month (year) of the last day when moving forward and of the
    // first day when moving back. No steps gives the range itself.
    DayRange shift(ProgressPeriod period, int steps) const;

    friend bool operator==(const DayRange &, const DayRange &) = default;

private:
    QDate m_first;
    QDate m_last;
};

} // namespace vorela
