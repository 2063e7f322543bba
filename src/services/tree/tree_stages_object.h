#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vorela {

// The growth stages for screens: each stage as a map of index, minPercent, name, emoji and message.
class TreeStages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TreeStages(QObject *parent = nullptr) : QObject(parent) {}

    // The stage a percentage of work done belongs to.
    Q_INVOKABLE QVariantMap of(double percent) const;
    // The stage after the one percent belongs to; an empty map after the last stage.
    Q_INVOKABLE QVariantMap after(double percent) const;
};

} // namespace vorela
