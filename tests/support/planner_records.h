/*
 * Builds each record from the few values a test cares about and leaves the other fields as the
 * model sets them. Dates are fixed rather than read from a clock, so they are the same in every
 * run.
 */
#pragma once

// Small records of every synchronised kind for planner and sync tests.
#include "data/models/book.h"
#include "data/models/category.h"
#include "data/models/money_transaction.h"
#include "data/models/note.h"
#include "data/models/task.h"

#include <QDateTime>

namespace vorela::testing {

// The same day as the date fields below, and in UTC so that the machine's own zone does not shift
// the instant.
inline QDateTime writtenAt() { return QDateTime(QDate(2025, 3, 21), QTime(8, 30), Qt::UTC); }

// Without a startTime the task has no hour. The date is a fixed one, so a caller that needs
// another day overwrites it afterwards, as realisticWeek() does.
inline Task makeTask(const QString &id, const QString &title = QStringLiteral("مطالعه"),
                     std::optional<QString> startTime = std::nullopt, Space space = Space::daily)
{
    Task task;
    task.id = id;
    task.title = title;
    task.space = space;
    task.date = QStringLiteral("2025-03-21");
    task.startTime = std::move(startTime);
    return task;
}

inline Category makeColumn(const QString &id, const QString &title, std::optional<QString> start = std::nullopt,
                           std::optional<QString> end = std::nullopt, Space space = Space::daily)
{
    Category column;
    column.id = id;
    column.title = title;
    column.space = space;
    column.startTime = std::move(start);
    column.endTime = std::move(end);
    return column;
}

inline Note makeNote(const QString &id, const QString &text)
{
    // Notes, money and books get a writtenAt here; tasks and columns are left without one being
    // set.
    Note note;
    note.id = id;
    note.date = QStringLiteral("2025-03-21");
    note.text = text;
    note.writtenAt = writtenAt();
    return note;
}

inline MoneyTransaction makeMoney(const QString &id, qint64 amount)
{
    MoneyTransaction record;
    record.id = id;
    record.amount = amount;
    record.date = QStringLiteral("2025-03-21");
    record.writtenAt = writtenAt();
    return record;
}

inline Book makeBook(const QString &id, const QString &title, int pages)
{
    Book book;
    book.id = id;
    book.title = title;
    book.totalPages = pages;
    book.writtenAt = writtenAt();
    return book;
}

} // namespace vorela::testing
