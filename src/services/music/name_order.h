#pragma once

// The order of the music library's names (titles, artists, albums, folders): the Persian alphabet's, so that
// پ follows ب, چ follows ج, ژ follows ز and گ follows ک (their code points would put all four after ی), letter
// case ignored, and the numbers inside a name compared as numbers ("track 2" before "track 10"). A collator is
// not shared between threads: each sort makes its own.

#include <QCollator>
#include <QList>
#include <QString>

namespace vorela {

class NameOrder
{
public:
    NameOrder();

    // <0, 0 or >0 as a sorts before, with or after b.
    int compare(const QString &a, const QString &b) const { return m_collator.compare(a, b); }
    bool less(const QString &a, const QString &b) const { return compare(a, b) < 0; }
    // The positions of `keys` in sorted order; equal keys keep their order. One sort key per name, so that a
    // sort of n names costs n collation passes rather than n log n.
    QList<qsizetype> order(const QList<QString> &keys) const;

private:
    QCollator m_collator;
};

} // namespace vorela
