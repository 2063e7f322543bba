#pragma once

// A counter raised once after every planner sync; the journal, money and book lists reload when it changes.
// It lives as long as the services, across accounts, and only grows.

#include <QObject>

namespace vorela {

class SyncRevision : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value READ value NOTIFY valueChanged)
public:
    using QObject::QObject;

    int value() const { return m_value; }
    void bump()
    {
        ++m_value;
        emit valueChanged();
    }

signals:
    void valueChanged();

private:
    int m_value = 0;
};

} // namespace vorela
