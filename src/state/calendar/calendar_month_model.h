#pragma once

// The calendar tab's state: the shown Jalali month as a list of grid cells (leading blanks for the weekdays
// before the first, then one cell per day; weeks start on Saturday), the selected day with its details and
// the month's holidays. Years are kept within 1300..1478, the range the date conversion is checked for.

#include "data/calendar/iran_holidays.h"

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorela {

class Clock;

class CalendarMonthModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int year READ year NOTIFY viewChanged)
    Q_PROPERTY(int month READ month NOTIFY viewChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY viewChanged)
    Q_PROPERTY(int leadingBlanks READ leadingBlanks NOTIFY viewChanged)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY viewChanged)
    Q_PROPERTY(bool showsCurrentMonth READ showsCurrentMonth NOTIFY viewChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY viewChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY viewChanged)
    Q_PROPERTY(int selectedYear READ selectedYear NOTIFY viewChanged)
    Q_PROPERTY(int selectedMonth READ selectedMonth NOTIFY viewChanged)
    Q_PROPERTY(int selectedDay READ selectedDay NOTIFY viewChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY viewChanged)
    Q_PROPERTY(QString selectedDetail READ selectedDetail NOTIFY viewChanged)
    Q_PROPERTY(bool selectedIsHoliday READ selectedIsHoliday NOTIFY viewChanged)
    Q_PROPERTY(bool selectedHasHoliday READ selectedHasHoliday NOTIFY viewChanged)
    Q_PROPERTY(QString holidaysTitle READ holidaysTitle NOTIFY viewChanged)
    Q_PROPERTY(QVariantList monthHolidays READ monthHolidays NOTIFY viewChanged)
    Q_PROPERTY(QString estimateNote READ estimateNote NOTIFY viewChanged)
    Q_PROPERTY(int minYear READ minYear CONSTANT)
    Q_PROPERTY(int maxYear READ maxYear CONSTANT)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames CONSTANT)
    Q_PROPERTY(QStringList monthNames READ monthNames CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    enum Role {
        DayRole = Qt::UserRole + 1, // 0 for a leading blank
        DayTextRole,                // the day in Persian digits
        BlankRole,
        WeekdayRole,                // Saturday 0 to Friday 6
        FridayRole,
        HolidayRole,                // a Friday or a day of the holiday table
        HolidayTitleRole,           // the table's title, empty for none
        EstimatedRole,
        TodayRole,
        SelectedRole,
        AccessibleNameRole,
    };
    Q_ENUM(Role)

    static constexpr int kMinYear = 1300;
    static constexpr int kMaxYear = 1478;
    static constexpr double kSwipeSpeed = 250.0; // logical pixels per second

    // Opens on today's month with today selected, by the system clock.
    explicit CalendarMonthModel(QObject *parent = nullptr);
    // The clock must outlive the model.
    explicit CalendarMonthModel(const Clock &clock, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int year() const { return m_month.year; }
    int month() const { return m_month.month; }
    QString monthTitle() const;
    int leadingBlanks() const { return m_blanks; }
    int dayCount() const;
    bool showsCurrentMonth() const;
    bool canGoBack() const;
    bool canGoForward() const;

    JalaliDay selected() const { return m_selected; }
    JalaliDay today() const { return m_today; }
    int selectedYear() const { return m_selected.year; }
    int selectedMonth() const { return m_selected.month; }
    int selectedDay() const { return m_selected.day; }
    QString selectedTitle() const;
    QString selectedDetail() const;
    bool selectedIsHoliday() const;
    bool selectedHasHoliday() const { return selectedHoliday().has_value(); }
    std::optional<Holiday> selectedHoliday() const;

    QString holidaysTitle() const;
    QList<Holiday> holidaysOfMonth() const;
    QVariantList monthHolidays() const;
    QString estimateNote() const; // empty while the shown year has the official list

    int minYear() const { return kMinYear; }
    int maxYear() const { return kMaxYear; }
    QStringList weekdayNames() const;
    QStringList monthNames() const;
    QVariantMap texts() const;

    // Moves the shown month by delta months (the selection stays). False when that leaves the year range.
    Q_INVOKABLE bool shift(int delta);
    // Shows a month of the year range; false (and nothing changes) for any other.
    Q_INVOKABLE bool showMonth(int year, int month);
    // Selects a day of the shown month.
    Q_INVOKABLE bool selectDay(int day);
    // Selects today and shows its month.
    Q_INVOKABLE void goToday();
    // The end of a horizontal drag: faster than kSwipeSpeed to the right shows the next month, to the left the
    // previous one.
    Q_INVOKABLE bool swipe(double velocityX);
    Q_INVOKABLE QString persianNumber(int value) const;

public slots:
    // Takes today again from the clock; call it when the calendar day changes. A screen still on today's month
    // with today selected moves on to the new day.
    void refreshToday();

signals:
    void viewChanged();

private:
    void setMonth(const JalaliDay &first);
    const Holiday *tableHoliday(int day) const;
    QString accessibleName(int day) const;
    int rowOf(const JalaliDay &day) const;
    void emitCellChanged(const JalaliDay &day, int role);

    const Clock *m_clock;
    JalaliDay m_today;
    JalaliDay m_month; // its first day
    JalaliDay m_selected;
    int m_blanks = 0;
    QList<Holiday> m_holidays; // of the shown year
};

} // namespace vorela
