#pragma once

// The journals' states: every live note, money record and book of the account as the store holds them, with
// the ids still waiting to be sent (deleted records' ids among them). Built only by the journal controllers'
// loads; the queries are pure.

#include "data/models/book.h"
#include "data/models/money_transaction.h"
#include "data/models/note.h"

#include <QSet>
#include <QString>

#include <vector>

namespace vorela {

// Sums of service amounts (any 64-bit value) taken in 128 bits and then held to the 64-bit range.
namespace journalsums {
qint64 clamped(__int128 sum);
} // namespace journalsums

struct NotesState
{
    std::vector<Note> notes; // the store's order
    QSet<QString> unsent;

    bool isUnsent(const Note &note) const { return unsent.contains(note.id); }
    // The notes of that date key and kind, the oldest written first (ties keep the store's order).
    std::vector<Note> on(const QString &date, NoteKind kind) const;
};

struct MoneyState
{
    std::vector<MoneyTransaction> transactions; // the later date first, then the later writtenAt
    QSet<QString> unsent;

    bool isUnsent(const MoneyTransaction &record) const { return unsent.contains(record.id); }
    qint64 total(MoneyKind kind) const;
    // Deposits minus withdrawals; may be negative.
    qint64 balance() const;
    // Sorts as the state keeps them.
    static void sort(std::vector<MoneyTransaction> &records);
};

struct BooksState
{
    std::vector<Book> books; // the latest added first
    QSet<QString> unsent;

    bool isUnsent(const Book &book) const { return unsent.contains(book.id); }
    static bool isFinished(const Book &book) { return book.currentPage >= book.totalPages; }
    std::vector<Book> reading() const;
    std::vector<Book> finished() const;
    static void sort(std::vector<Book> &books);
};

} // namespace vorela
