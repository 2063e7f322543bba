#pragma once

// Finding items of a Qt Quick scene by objectName. Items made by repeaters, loaders and views are found through
// the item tree, not through QObject children.

#include <QList>
#include <QQuickItem>
#include <QString>

namespace vorela::testing {

// Appends every item named `name` at or below `item`, depth first.
inline void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->objectName() == name)
        out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

} // namespace vorela::testing
