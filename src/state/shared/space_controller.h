#pragma once

// The active space: one application-wide setting, kept under the `meta` key `active_space` by the space's name
// (an absent key or any other text is the daily space). Per account: signing out clears the key with the rest.

#include "data/models/space.h"

#include <QObject>
#include <QString>
#include <QVariantList>

namespace vorela {

class LocalStore;

class SpaceController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString space READ spaceName NOTIFY spaceChanged)
    Q_PROPERTY(QString label READ label NOTIFY spaceChanged)
    Q_PROPERTY(QString shortLabel READ shortLabel NOTIFY spaceChanged)
    // Every space in the switch's order: {name, label, shortLabel}.
    Q_PROPERTY(QVariantList options READ options CONSTANT)
public:
    // Reads the stored space once, now.
    explicit SpaceController(LocalStore &store, QObject *parent = nullptr);

    Space space() const { return m_space; }
    QString spaceName() const { return vorela::spaceName(m_space); }
    QString label() const { return spaceLabel(m_space); }
    QString shortLabel() const { return spaceShortLabel(m_space); }
    static QVariantList options();

    // Nothing when `space` is already active. Otherwise the new space is in force (spaceChanged) before it is
    // stored; a failed write throws StoreError with the new space still in force.
    void select(Space space);
    // For the switch: `name` as a record's space field reads ("study", or daily for anything else). A failed
    // write is not thrown: one console line, and the store's message on the snack bar.
    Q_INVOKABLE void selectByName(const QString &name);

signals:
    void spaceChanged();

private:
    LocalStore &m_store;
    Space m_space = Space::daily;
};

} // namespace vorela
