#pragma once

// Turns a list model's rows into the next rows as row removals, moves, insertions and changes, so that a view on
// the model keeps its scroll position and the rows it shows across a save or a sync (a model reset sends a
// view back to the top).
//
// Each row has a key that names it across lists (a record's id, a heading's date); rows of the same key are the
// same row, changed when `same` says they differ. The model announces each step through `announce(step, first,
// last, to, apply)`, in which it calls its begin…/end… pair around `apply()` (for Changed: `apply()`, then
// dataChanged over first…last). Lists with a key twice among the rows between their common ends are announced as
// one Reset.

#include <QHash>

#include <functional>
#include <vector>

namespace vorela {

enum class RowStep { Removed, Moved, Inserted, Changed, Reset };

using RowAnnounce = std::function<void(RowStep step, int first, int last, int to, const std::function<void()> &apply)>;

template <typename Row, typename KeyOf, typename Same>
void applyRowChanges(std::vector<Row> &rows, std::vector<Row> next, KeyOf keyOf, Same same,
                     const RowAnnounce &announce)
{
    using Key = decltype(keyOf(next.front()));
    // The rows that stand at both ends of both lists under the same keys are only compared: the lookups by key
    // cover the rows between (a long list where one row changed or moved looks up only the rows in between).
    size_t head = 0;
    while (head < rows.size() && head < next.size() && keyOf(rows[head]) == keyOf(next[head]))
        ++head;
    size_t tail = 0;
    while (tail < rows.size() - head && tail < next.size() - head
           && keyOf(rows[rows.size() - 1 - tail]) == keyOf(next[next.size() - 1 - tail]))
        ++tail;

    QHash<Key, qsizetype> wanted;
    wanted.reserve(qsizetype(next.size() - head - tail));
    for (size_t i = head; i < next.size() - tail; ++i)
        wanted.insert(keyOf(next[i]), qsizetype(i));
    QHash<Key, qsizetype> present;
    present.reserve(qsizetype(rows.size() - head - tail));
    for (size_t i = head; i < rows.size() - tail; ++i)
        present.insert(keyOf(rows[i]), qsizetype(i));
    if (wanted.size() != qsizetype(next.size() - head - tail) || present.size() != qsizetype(rows.size() - head - tail)) {
        announce(RowStep::Reset, 0, 0, 0, [&] { rows = std::move(next); });
        return;
    }

    // The rows between that are gone, from the end, one run at a time.
    for (qsizetype i = qsizetype(rows.size() - tail) - 1; i >= qsizetype(head);) {
        if (wanted.contains(keyOf(rows[size_t(i)]))) {
            --i;
            continue;
        }
        qsizetype first = i;
        while (first > qsizetype(head) && !wanted.contains(keyOf(rows[size_t(first - 1)])))
            --first;
        announce(RowStep::Removed, int(first), int(i), 0,
                 [&] { rows.erase(rows.begin() + first, rows.begin() + i + 1); });
        i = first - 1;
    }

    // Then row by row in the new order: the row already there, one moved up from further down, or a new one.
    for (size_t i = head; i < next.size() - tail; ++i) {
        const Key key = keyOf(next[i]);
        const size_t end = rows.size() - tail; // where the rows kept at the end begin
        if (i < end && keyOf(rows[i]) == key) {
            if (!same(rows[i], next[i]))
                announce(RowStep::Changed, int(i), int(i), 0, [&] { rows[i] = std::move(next[i]); });
            continue;
        }
        size_t from = i + 1;
        while (from < end && keyOf(rows[from]) != key)
            ++from;
        if (from < end) {
            announce(RowStep::Moved, int(from), int(from), int(i), [&] {
                Row moved = std::move(rows[from]);
                rows.erase(rows.begin() + qsizetype(from));
                rows.insert(rows.begin() + qsizetype(i), std::move(moved));
            });
            if (!same(rows[i], next[i]))
                announce(RowStep::Changed, int(i), int(i), 0, [&] { rows[i] = std::move(next[i]); });
        } else {
            announce(RowStep::Inserted, int(i), int(i), 0,
                     [&] { rows.insert(rows.begin() + qsizetype(i), std::move(next[i])); });
        }
    }

    // The rows at both ends, changed where they differ.
    const auto compare = [&](size_t at, size_t from) {
        if (!same(rows[at], next[from]))
            announce(RowStep::Changed, int(at), int(at), 0, [&] { rows[at] = std::move(next[from]); });
    };
    for (size_t i = 0; i < head; ++i)
        compare(i, i);
    for (size_t k = 0; k < tail; ++k)
        compare(rows.size() - tail + k, next.size() - tail + k);
}

} // namespace vorela

// The announce function of a QAbstractListModel, written inside one of its members (it calls the model's
// protected begin…/end… pairs).
#define VORELA_ROW_ANNOUNCE                                                                                        \
    [this](vorela::RowStep step, int first, int last, int to, const std::function<void()> &apply) {              \
        switch (step) {                                                                                            \
        case vorela::RowStep::Removed:                                                                             \
            beginRemoveRows({}, first, last);                                                                      \
            apply();                                                                                               \
            endRemoveRows();                                                                                       \
            break;                                                                                                 \
        case vorela::RowStep::Moved:                                                                               \
            /* The destination counts the row before it is taken out: one further for a downward move. */        \
            beginMoveRows({}, first, last, {}, to > first ? to + 1 : to);                                          \
            apply();                                                                                               \
            endMoveRows();                                                                                         \
            break;                                                                                                 \
        case vorela::RowStep::Inserted:                                                                            \
            beginInsertRows({}, first, last);                                                                      \
            apply();                                                                                               \
            endInsertRows();                                                                                       \
            break;                                                                                                 \
        case vorela::RowStep::Changed:                                                                             \
            apply();                                                                                               \
            emit dataChanged(index(first), index(last));                                                           \
            break;                                                                                                 \
        case vorela::RowStep::Reset:                                                                               \
            beginResetModel();                                                                                     \
            apply();                                                                                               \
            endResetModel();                                                                                       \
            break;                                                                                                 \
        }                                                                                                          \
    }
