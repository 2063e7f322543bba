/*
 * Builds the columns first, then the tasks one by one, then walks the days from two weeks before
 * the Saturday up to today and writes progress into the tasks. The finished tasks are copied into
 * the result last. Everything is worked out from the two dates, with no clock and no chance, so
 * the same dates give the same week and pictures can be compared.
 */
#pragma once

// A realistic week of a daily planner for screen tests and pictures: five bands of the day, repeating and
// one-off tasks with reminders, checklists and a pinned call, progress on the days up to "today", a task in no
// column and one of the study space.

#include "core/utils/dates.h"
#include "data/models/category.h"
#include "data/models/task.h"
#include "planner_records.h"

#include <vector>

namespace vorela::testing {

// Tasks point at columns through categoryId, so the two lists belong together and are seeded
// together.
struct PlannerWeek
{
    std::vector<Task> tasks;
    std::vector<Category> columns;
};

// The time spent is in seconds: 1800 is half an hour.
inline DayProgress dayOf(TaskStatus status, int checks = 0, qint64 spent = 0)
{
    DayProgress p;
    p.status = status;
    p.checks = checks;
    p.spentSeconds = spent;
    return p;
}

// `saturday` opens the week; `today` is one of its days.
inline PlannerWeek realisticWeek(QDate saturday, QDate today)
{
    PlannerWeek week;
    // Each band starts where the one before it ends, from 05:00 to 24:00, so an hour in that range
    // falls in one band. The afternoon has no title, which gives the screens an untitled column to
    // draw.
    week.columns = {
        makeColumn(QStringLiteral("c-morning"), QStringLiteral("صبحانه و عبادت"), QStringLiteral("05:00"),
                   QStringLiteral("08:00")),
        makeColumn(QStringLiteral("c-work"), QStringLiteral("کار"), QStringLiteral("08:00"), QStringLiteral("12:00")),
        makeColumn(QStringLiteral("c-noon"), QStringLiteral("ناهار و استراحت"), QStringLiteral("12:00"),
                   QStringLiteral("14:00")),
        makeColumn(QStringLiteral("c-afternoon"), QString(), QStringLiteral("14:00"), QStringLiteral("18:00")),
        makeColumn(QStringLiteral("c-evening"), QStringLiteral("شب"), QStringLiteral("18:00"), QStringLiteral("24:00")),
    };
    // Repeating tasks start two weeks early so that they have a past to show: for Saturday
    // 2025-03-22 this is 2025-03-08.
    const QString first = dateKey(saturday.addDays(-14));
    // Shared start for the tasks of the daily space. A null column means no category, and the date
    // is the early one until a one-off task replaces it.
    const auto task = [&](const char *id, const QString &title, const char *column, std::optional<QString> start) {
        Task t = makeTask(QString::fromLatin1(id), title, std::move(start));
        // Both branches need one type, and a QString and nullopt have none in common, hence the
        // explicit optional.
        t.categoryId = column ? std::optional<QString>(QString::fromLatin1(column)) : std::nullopt;
        t.date = first;
        return t;
    };

    Task prayer = task("t-prayer", QStringLiteral("نماز صبح"), "c-morning", QStringLiteral("05:15"));
    prayer.repeat = TaskRepeat::daily;
    prayer.reminderType = ReminderType::alarm;
    Task sport = task("t-sport", QStringLiteral("ورزش صبحگاهی"), "c-morning", QStringLiteral("06:30"));
    sport.repeat = TaskRepeat::weekly;
    sport.weekdays = {0, 2, 4};
    sport.checklistTotal = 3;
    Task standup = task("t-standup", QStringLiteral("جلسه تیم"), "c-work", QStringLiteral("09:00"));
    standup.repeat = TaskRepeat::weekly;
    standup.weekdays = {1, 3};
    standup.reminderType = ReminderType::notification;
    standup.reminderOffsetMinutes = 10;
    Task report = task("t-report", QStringLiteral("گزارش هفتگی پروژه"), "c-work", QStringLiteral("10:30"));
    report.repeat = TaskRepeat::weekly;
    report.weekdays = {4};
    Task lunch = task("t-lunch", QStringLiteral("ناهار سبک"), "c-noon", QStringLiteral("13:00"));
    lunch.repeat = TaskRepeat::daily;
    Task reading = task("t-reading", QStringLiteral("مطالعه کتاب"), "c-evening", QStringLiteral("21:00"));
    reading.repeat = TaskRepeat::daily;
    reading.checklistTotal = 4;
    Task call = task("t-call", QStringLiteral("تماس با مادر"), "c-evening", QStringLiteral("19:30"));
    // A one-off task happens on its own date, so the early start has to be replaced.
    call.date = dateKey(today);
    call.pinned = true;
    call.reminderType = ReminderType::notification;
    Task dentist = task("t-dentist", QStringLiteral("دندانپزشکی"), "c-afternoon", QStringLiteral("16:00"));
    // Five days after the Saturday, the same day and column as the shopping below, so that one
    // band holds two tasks an hour apart.
    dentist.date = dateKey(saturday.addDays(5));
    dentist.reminderType = ReminderType::alarm;
    Task shopping = task("t-shopping", QStringLiteral("خرید هفتگی"), "c-afternoon", QStringLiteral("17:00"));
    shopping.date = dateKey(saturday.addDays(5));
    Task bill = task("t-bill", QStringLiteral("پرداخت قبض برق"), nullptr, std::nullopt);
    bill.date = dateKey(today);
    bill.pinned = true;
    Task plants = task("t-plants", QStringLiteral("آب دادن گلدان\u200cها"), nullptr, std::nullopt);
    plants.repeat = TaskRepeat::weekly;
    plants.weekdays = {1, 5};
    // Made without the helper above, which cannot set the space; the early date must then be given
    // by hand.
    Task study = makeTask(QStringLiteral("t-study"), QStringLiteral("مرور درس دینی"), QStringLiteral("16:00"), Space::study);
    study.date = first;
    study.repeat = TaskRepeat::daily;

    // Progress on the days up to today.
    for (QDate day = saturday.addDays(-14); day <= today; day = day.addDays(1)) {
        const bool isToday = day == today;
        // Days since the early start, 0 on the first and 14 on the Saturday. The patterns below
        // use it to vary the days without chance.
        const int n = int(saturday.addDays(-14).daysTo(day));
        // Fails on days 2, 7, 12 and so on, and is done on the others, today included.
        // withProgress() gives back the changed task, so its result has to be assigned.
        if (prayer.occursOn(day))
            prayer = prayer.withProgress(day, dayOf(n % 5 == 2 ? TaskStatus::failed : TaskStatus::done, 1));
        // Lunch, reading, standup and study get nothing for today, so that today still has open
        // tasks.
        if (lunch.occursOn(day) && !isToday)
            lunch = lunch.withProgress(day, dayOf(TaskStatus::done, 1));
        // Every third day stays half finished: day 12 has 2 of the 4 checks and is in progress,
        // while day 14 has all 4 and is done.
        if (reading.occursOn(day) && !isToday)
            reading = reading.withProgress(day, dayOf(n % 3 == 0 ? TaskStatus::inProgress : TaskStatus::done,
                                                      n % 3 == 0 ? 2 : 4, 1800));
        // Today, if it is a sport day, shows 1 of 3 checks; earlier ones show all 3.
        if (sport.occursOn(day))
            sport = sport.withProgress(day, dayOf(isToday ? TaskStatus::inProgress : TaskStatus::done, isToday ? 1 : 3));
        if (standup.occursOn(day) && !isToday)
            standup = standup.withProgress(day, dayOf(TaskStatus::done, 1));
        // Even days only, so the study history has gaps; 2700 seconds is 45 minutes.
        if (study.occursOn(day) && !isToday && n % 2 == 0)
            study = study.withProgress(day, dayOf(TaskStatus::done, 1, 2700));
    }
    // The list takes copies, so this must come after the loop: progress added later would not
    // reach the week.
    week.tasks = {prayer, sport, standup, report, lunch, reading, call, dentist, shopping, bill, plants, study};
    return week;
}

} // namespace vorela::testing
