/*
 * Answers the journal screens' questions about the loaded records: a day's notes, money totals,
 * and books split by progress. The queries return fresh copies or sums and leave the state as it
 * is, while the two static sorts reorder the vector they are given.
 */
#include "state/journal/journal_state.h"

#include <algorithm>
#include <limits>

namespace vorela {

// Both bounds are 128-bit so the comparison happens before narrowing; two deposits of the largest
// 64-bit amount give that maximum, not a negative number.
qint64 journalsums::clamped(__int128 sum)
{
    constexpr __int128 lowest = std::numeric_limits<qint64>::min();
    constexpr __int128 highest = std::numeric_limits<qint64>::max();
    return qint64(std::clamp(sum, lowest, highest));
}

std::vector<Note> NotesState::on(const QString &date, NoteKind kind) const
{
    std::vector<Note> out;
    for (const Note &note : notes) {
        if (note.date == date && note.kind == kind)
            out.push_back(note);
    }
    std::stable_sort(out.begin(), out.end(), [](const Note &a, const Note &b) { return a.writtenAt < b.writtenAt; });
    return out;
}

qint64 MoneyState::total(MoneyKind kind) const
{
    __int128 sum = 0;
    for (const MoneyTransaction &record : transactions) {
        if (record.kind == kind)
            sum += record.amount;
    }
    return journalsums::clamped(sum);
}

qint64 MoneyState::balance() const
{
    __int128 sum = 0;
    // Widened before negating, because the lowest 64-bit amount has no positive 64-bit
    // counterpart.
    for (const MoneyTransaction &record : transactions)
        sum += record.kind == MoneyKind::deposit ? __int128(record.amount) : -__int128(record.amount);
    return journalsums::clamped(sum);
}

void MoneyState::sort(std::vector<MoneyTransaction> &records)
{
    std::stable_sort(records.begin(), records.end(), [](const MoneyTransaction &a, const MoneyTransaction &b) {
        if (a.date != b.date)
            return a.date > b.date;
        // The strict comparison leaves records with equal date and time in their incoming order.
        return a.writtenAt > b.writtenAt;
    });
}

std::vector<Book> BooksState::reading() const
{
    std::vector<Book> out;
    // Complements finished(): a book lands in exactly one of the two lists, in the order of books.
    std::copy_if(books.begin(), books.end(), std::back_inserter(out), [](const Book &b) { return !isFinished(b); });
    return out;
}

std::vector<Book> BooksState::finished() const
{
    std::vector<Book> out;
    std::copy_if(books.begin(), books.end(), std::back_inserter(out), [](const Book &b) { return isFinished(b); });
    return out;
}

void BooksState::sort(std::vector<Book> &books)
{
    std::stable_sort(books.begin(), books.end(), [](const Book &a, const Book &b) { return a.writtenAt > b.writtenAt; });
}

} // namespace vorela
