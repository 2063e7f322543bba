#pragma once

// Turns a list model's rows into the next rows as row removals, moves, insertions and changes, so that a view on
// the model keeps its scroll position and the rows it shows across a save or a sync (a model reset sends a
// view back to the top).
//
// Each row has a key that names it across lists (a record's id, a heading's date); rows of the same key are the
// same row, changed when `same` says they differ. The model announces each step through `announce(step, first,
// last, to, apply)`, in which it calls its begin…/end… pair around `apply()` (for Changed: `apply()`, then
// dataChanged over first…last). Lists with a key twice are announced as one Reset.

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
    QHash<Key, qsizetype> wanted;
    wanted.reserve(qsizetype(next.size()));
    for (size_t i = 0; i < next.size(); ++i)
        wanted.insert(keyOf(next[i]), qsizetype(i));
    QHash<Key, qsizetype> present;
    for (size_t i = 0; i < rows.size(); ++i)
        present.insert(keyOf(rows[i]), qsizetype(i));
    if (wanted.size() != qsizetype(next.size()) || present.size() != qsizetype(rows.size())) {
        announce(RowStep::Reset, 0, 0, 0, [&] { rows = std::move(next); });
        return;
    }

    // The rows that are gone, from the end, one run at a time.
    for (qsizetype i = qsizetype(rows.size()) - 1; i >= 0;) {
        if (wanted.contains(keyOf(rows[size_t(i)]))) {
            --i;
            continue;
        }
        qsizetype first = i;
        while (first > 0 && !wanted.contains(keyOf(rows[size_t(first - 1)])))
            --first;
        announce(RowStep::Removed, int(first), int(i), 0,
                 [&] { rows.erase(rows.begin() + first, rows.begin() + i + 1); });
        i = first - 1;
    }

    // Then row by row in the new order: the row already there, one moved up from further down, or a new one.
    for (size_t i = 0; i < next.size(); ++i) {
        const Key key = keyOf(next[i]);
        if (i < rows.size() && keyOf(rows[i]) == key) {
            if (!same(rows[i], next[i]))
                announce(RowStep::Changed, int(i), int(i), 0, [&] { rows[i] = std::move(next[i]); });
            continue;
        }
        size_t from = i + 1;
        while (from < rows.size() && keyOf(rows[from]) != key)
            ++from;
        if (from < rows.size()) {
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
