/*
 * Sorts names by making one collation key for each and then ordering positions, so the names
 * themselves stay where they are.
 */
#include "services/music/name_order.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace vorela {

NameOrder::NameOrder() : m_collator(QLocale(QLocale::Persian, QLocale::Iran))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true);
    m_collator.setIgnorePunctuation(false);
}

QList<qsizetype> NameOrder::order(const QList<QString> &keys) const
{
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(size_t(keys.size()));
    for (const QString &key : keys)
        sortKeys.push_back(m_collator.sortKey(key));
    QList<qsizetype> positions(keys.size());
    // Starts as 0, 1, 2; for the keys b, a, c the answer is 1, 0, 2, the places to read from.
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&sortKeys](qsizetype a, qsizetype b) {
        return sortKeys[size_t(a)].compare(sortKeys[size_t(b)]) < 0;
    });
    return positions;
}

} // namespace vorela
