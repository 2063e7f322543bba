#pragma once

// How each day status looks: its Persian name, its pictogram and its colours, in the current palette. The task
// tile, the week grid, the search results and the progress screen all draw a status this way.

#include "core/theme/palette.h"
#include "data/models/task.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vorela {

struct StatusStyle
{
    QString label;
    QString icon; // a ligature of the icon font
    bool filled = false;
    QColor color;      // icon and border
    QColor bg;         // a tile's background in this status
    QColor textColor;  // a tile's title
    QColor checkColor; // the tick boxes of the checklist

    static StatusStyle of(TaskStatus status, const AppPalette &palette);
    QVariantMap toMap() const;

    friend bool operator==(const StatusStyle &, const StatusStyle &) = default;
};

// For QML: StatusStyles.styles[statusName] is {label, icon, filled, color, bg, textColor, checkColor} in the
// current palette, and follows a palette change.
class StatusStyles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap styles READ styles NOTIFY stylesChanged)
public:
    explicit StatusStyles(QObject *parent = nullptr);
    QVariantMap styles() const;
    Q_INVOKABLE QVariantMap of(const QString &status) const;

signals:
    void stylesChanged();
};

} // namespace vorela
