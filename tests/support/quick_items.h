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

// The visible ones of them.
inline QList<QQuickItem *> collectShown(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> all;
    collect(item, name, all);
    QList<QQuickItem *> shown;
    for (QQuickItem *each : all) {
        if (each->isVisible())
            shown << each;
    }
    return shown;
}

} // namespace vorela::testing
