/*
 * Fills a store with made-up but repeatable records for timing. Columns, notes, money records and
 * books are saved one at a time in a first loop; tasks are then built in memory and handed over as
 * one batch. The two loops are tied together by numbered ids: a task names its column by number,
 * and the number's parity carries the space. One generator with a fixed seed feeds both loops, so
 * the same count and day repeat the same data, and adding or removing a draw changes the records
 * after it.
 */
#pragma once

// The store the growth and tab benchmarks read: a heavy user's tasks with their day records, and a tenth as many
// of each other record.

#include "core/utils/dates.h"
#include "data/local/local_store.h"
#include "data/models/book.h"
#include "data/models/category.h"
#include "data/models/money_transaction.h"
#include "data/models/note.h"
#include "data/models/task.h"

#include <QDate>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace vorela::bench {

// Indexed by a remainder or a draw bounded by its size, so the list can change length but must not
// be empty. Being inline, it is one object however many files include it.
inline const QStringList kWords = {
    QStringLiteral("مطالعه"), QStringLiteral("کتاب"),  QStringLiteral("ورزش"),  QStringLiteral("نماز"),
    QStringLiteral("درس"),    QStringLiteral("ریاضی"), QStringLiteral("دینی"),  QStringLiteral("جلسه"),
    QStringLiteral("خرید"),   QStringLiteral("تماس"),  QStringLiteral("گزارش"), QStringLiteral("پروژه"),
    QStringLiteral("مرور"),   QStringLiteral("فصل"),   QStringLiteral("تمرین"), QStringLiteral("صبحگاهی"),
};

// Eight slots of two hours fill 06:00 to 22:00; a ninth would end at 24:00.
inline constexpr int kTimedColumns = 8; // per space; the other columns are untimed, kept for their tasks' titles

// `tasks` tasks over the `tasks / 10,000` years before `today` (and a month ahead), `tasks / 10` of each other
// record (columns, notes, money records, books), written into `store`, unmarked, as a sync leaves them.
inline void fillStore(LocalStore &store, int tasks, QDate today)
{
    QRandomGenerator rng(14040723);
    // Integer division: 10,000 tasks give 365 days and 1,000 of each other record. Both results
    // bound draws below, so the count must be large enough to keep them above zero.
    const int span = 365 * tasks / 10000;
    const int others = tasks / 10;
    for (int c = 0; c < others; ++c) {
        Category column;
        column.id = QStringLiteral("column-%1").arg(c, 6, 10, QLatin1Char('0'));
        column.space = c % 2 ? Space::study : Space::daily;
        column.title = kWords[c % kWords.size()] + QLatin1Char(' ') + QString::number(c);
        column.sortOrder = c;
        // Columns come in pairs, even for daily and odd for study, and a pair shares its hours: 4
        // and 5 both get 10:00 to 12:00.
        if (c < 2 * kTimedColumns) {
            column.startTime = QStringLiteral("%1:00").arg(6 + c / 2 * 2, 2, 10, QLatin1Char('0'));
            column.endTime = QStringLiteral("%1:00").arg(8 + c / 2 * 2, 2, 10, QLatin1Char('0'));
        }
        store.saveCategory(column, false);
        Note note;
        note.id = QStringLiteral("note-%1").arg(c, 6, 10, QLatin1Char('0'));
        note.date = dateKey(today.addDays(-int(rng.bounded(span))));
        note.text = kWords[int(rng.bounded(kWords.size()))] + QStringLiteral(" امروز خوب بود");
        note.writtenAt = QDateTime(today, QTime(8, 0), Qt::UTC);
        store.saveNote(note, false);
        MoneyTransaction money;
        money.id = QStringLiteral("money-%1").arg(c, 6, 10, QLatin1Char('0'));
        money.amount = 125000 + c;
        money.date = note.date;
        money.writtenAt = note.writtenAt;
        store.saveTransaction(money, false);
        Book book;
        book.id = QStringLiteral("book-%1").arg(c, 6, 10, QLatin1Char('0'));
        book.title = QStringLiteral("کتاب ") + QString::number(c);
        book.totalPages = 320;
        book.currentPage = c % 320;
        book.writtenAt = note.writtenAt;
        store.saveBook(book, false);
    }
    std::vector<Box::KeyValue> batch;
    for (int i = 0; i < tasks; ++i) {
        Task t;
        t.id = QStringLiteral("task-%1").arg(i, 6, 10, QLatin1Char('0'));
        t.space = i % 3 == 0 ? Space::study : Space::daily;
        t.title = kWords[int(rng.bounded(kWords.size()))] + QLatin1Char(' ') + kWords[int(rng.bounded(kWords.size()))]
                  + QLatin1Char(' ') + QString::number(rng.bounded(40));
        if (i % 4 == 0)
            t.description = kWords[int(rng.bounded(kWords.size()))] + QStringLiteral(" و ")
                            + kWords[int(rng.bounded(kWords.size()))];
        // Most tasks sit in the timed columns of their space.
        const int column = i % 5 ? (i % kTimedColumns) * 2 + (t.space == Space::study ? 1 : 0)
                                 : int(rng.bounded(others));
        // Doubling the slot and adding one for study matches the parity used for columns: task 9
        // is study, slot 1, so column 3. Every fifth task draws from all columns, whatever their
        // space. From 160 tasks on, the sixteen timed columns all exist.
        t.categoryId = QStringLiteral("column-%1").arg(column, 6, 10, QLatin1Char('0'));
        t.startTime = QStringLiteral("%1:%2").arg(5 + int(rng.bounded(18)), 2, 10, QLatin1Char('0')).arg(
            int(rng.bounded(4)) * 15, 2, 10, QLatin1Char('0'));
        t.reminderType = i % 3 == 0 ? ReminderType::alarm : i % 3 == 1 ? ReminderType::notification : ReminderType::none;
        t.checklistTotal = 1 + int(rng.bounded(3));
        // Ranges from 30 days ahead back to span - 1 days ago.
        const QDate start = today.addDays(30 - int(rng.bounded(span + 30)));
        t.date = dateKey(start);
        if (i % 20 == 0) {
            // Repeating, for one to three months; a few still running.
            t.repeat = i % 40 ? TaskRepeat::daily : TaskRepeat::weekly;
            // The two draws may name the same weekday.
            if (t.repeat == TaskRepeat::weekly)
                t.weekdays = {int(rng.bounded(7)), int(rng.bounded(7))};
            const QDate until = start.addDays(30 + int(rng.bounded(60)));
            // A series that has not ended by today keeps no end date. Its records still stop at
            // today, and one that starts later gets none.
            if (until < today)
                t.repeatUntil = dateKey(until);
            for (QDate d = start; d <= std::min(until, today); d = d.addDays(1)) {
                if (t.occursOn(d) && rng.bounded(4) != 0)
                    t.progress.set(dateKey(d), DayProgress{rng.bounded(3) ? TaskStatus::done : TaskStatus::failed,
                                                           1, 600, std::nullopt});
            }
        } else if (start <= today) {
            t.progress.set(t.date, DayProgress{rng.bounded(4) ? TaskStatus::done : TaskStatus::failed, 1,
                                               qint64(rng.bounded(3600)), std::nullopt});
        }
        // Deleted tasks stay in the batch: 104 of 10,000.
        if (i % 97 == 0)
            t.deletedAt = QDateTime(today, QTime(7, 0));
        batch.push_back({t.id, t.toJson()});
    }
    store.saveRecords(RecordBox::Tasks, batch);
}

} // namespace vorela::bench
