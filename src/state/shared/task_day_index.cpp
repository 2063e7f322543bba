/*
 * Finds list places by day through two ordered stores: ascending places per date text, and one
 * vector of repeating entries sorted by end, then place. The constructor sorts once; later edits
 * find their spot by binary search, so each must leave both orders intact. Edits need the task as
 * it was indexed, because its repeat kind, date and end tell where its place is held.
 */
#include "state/shared/task_day_index.h"

#include <algorithm>

namespace vorela {

bool TaskDayIndex::endsBefore(const Repeating &entry, const QString &key)
{
    // Text order, which matches day order while both are zero-padded year-month-day. An entry
    // ending on `key` itself has not ended before it.
    return entry.until && *entry.until < key;
}

bool TaskDayIndex::sortsBefore(const Repeating &a, const Repeating &b)
{
    if (a.until.has_value() != b.until.has_value())
        return a.until.has_value();
    if (a.until && *a.until != *b.until)
        return *a.until < *b.until;
    // Equal ends are ordered by place, so a binary search can land on the one exact entry.
    return a.at < b.at;
}

TaskDayIndex::TaskDayIndex(const std::vector<Task> &tasks)
{
    for (quint32 at = 0; at < quint32(tasks.size()); ++at) {
        const Task &task = tasks[at];
        if (task.repeat == TaskRepeat::none)
            m_oneOff[task.date].push_back(at); // places come in ascending order
        else
            m_repeating.push_back({task.repeatUntil, at});
    }
    std::sort(m_repeating.begin(), m_repeating.end(), sortsBefore);
    m_size = qsizetype(tasks.size());
}

void TaskDayIndex::add(quint32 at, const Task &task)
{
    if (task.repeat == TaskRepeat::none) {
        std::vector<quint32> &places = m_oneOff[task.date];
        places.insert(std::lower_bound(places.begin(), places.end(), at), at);
        return;
    }
    const Repeating entry{task.repeatUntil, at};
    m_repeating.insert(std::lower_bound(m_repeating.begin(), m_repeating.end(), entry, sortsBefore), entry);
}

void TaskDayIndex::remove(quint32 at, const Task &task)
{
    if (task.repeat == TaskRepeat::none) {
        const auto bucket = m_oneOff.find(task.date);
        if (bucket == m_oneOff.end())
            return;
        std::vector<quint32> &places = *bucket;
        const auto it = std::lower_bound(places.begin(), places.end(), at);
        if (it != places.end() && *it == at)
            places.erase(it);
        if (places.empty())
            m_oneOff.erase(bucket);
        return;
    }
    const Repeating entry{task.repeatUntil, at};
    const auto it = std::lower_bound(m_repeating.begin(), m_repeating.end(), entry, sortsBefore);
    // The search gives the first entry not before this one, which may be another task's; then
    // nothing is removed.
    if (it != m_repeating.end() && it->at == at && it->until == entry.until)
        m_repeating.erase(it);
}

void TaskDayIndex::shift(quint32 from, int by)
{
    // Every place moves alike, so each bucket stays in order; the repeating entries with equal ends as well.
    for (auto bucket = m_oneOff.begin(); bucket != m_oneOff.end(); ++bucket) {
        for (quint32 &at : *bucket) {
            if (at >= from)
                at = quint32(qint64(at) + by);
        }
    }
    for (Repeating &entry : m_repeating) {
        if (entry.at >= from)
            entry.at = quint32(qint64(entry.at) + by);
    }
}

void TaskDayIndex::replace(quint32 at, const Task &before, const Task &after)
{
    // A tick or a rename leaves the task on its days: nothing to move.
    if (before.repeat == after.repeat && before.date == after.date && before.repeatUntil == after.repeatUntil)
        return;
    remove(at, before);
    add(at, after);
}

void TaskDayIndex::inserted(quint32 at, const Task &task)
{
    // Room is made first: inserting at 2 into {2, 3} gives {3, 4}, then adds 2. Added first, the
    // new place would be shifted too.
    shift(at, 1);
    add(at, task);
    ++m_size;
}

void TaskDayIndex::erased(quint32 at, const Task &task)
{
    // Taken out before the shift: erasing 3 from {2, 3, 4} leaves {2, 4}, then {2, 3}.
    remove(at, task);
    shift(at + 1, -1);
    --m_size;
}

std::span<const quint32> TaskDayIndex::oneOffOn(const QString &key) const
{
    const auto bucket = m_oneOff.constFind(key);
    if (bucket == m_oneOff.cend())
        return {};
    // The span points into the bucket, so use it only until the index next changes.
    return std::span<const quint32>(bucket->data(), bucket->size());
}

std::vector<quint32> TaskDayIndex::repeatingFrom(const QString &key) const
{
    // Ended entries form the front: with ends 2025-01-05, 2025-01-10 and none, the key 2025-01-10
    // skips only the first.
    const auto first = std::partition_point(m_repeating.begin(), m_repeating.end(),
                                            [&](const Repeating &entry) { return endsBefore(entry, key); });
    std::vector<quint32> places;
    places.reserve(size_t(m_repeating.end() - first));
    for (auto it = first; it != m_repeating.end(); ++it)
        places.push_back(it->at);
    return places;
}

} // namespace vorela
