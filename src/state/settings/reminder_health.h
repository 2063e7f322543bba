#pragma once

// The reminder-health card's state: the reminder permissions the platform reports, whether notifications can
// show, and so whether the card is healthy. Asked again on every resume of the application. Starts healthy, so
// the card is drawn in its healthy form until the first answers come.

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vorela {

class AppLifecycle;
class PermissionService;

class ReminderHealth : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList permissions READ permissions NOTIFY changed)
    Q_PROPERTY(bool notificationsOn READ notificationsOn NOTIFY changed)
    Q_PROPERTY(bool healthy READ healthy NOTIFY changed)
    // A refresh is running.
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

public:
    // For QML: the registry's permission service and the start-up's lifecycle adapter.
    explicit ReminderHealth(QObject *parent = nullptr);
    ReminderHealth(PermissionService &permissions, AppLifecycle *lifecycle, QObject *parent = nullptr);

    // The lifecycle adapter the start-up made; every card made after this follows its resumes.
    static void setLifecycle(AppLifecycle *lifecycle);

    QVariantList permissions() const { return m_permissions; }
    bool notificationsOn() const { return m_notificationsOn; }
    bool healthy() const;
    bool checking() const { return m_checking; }

    // Asks again; the answers replace the fields together. A refresh asked for while one runs runs after it.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void request(const QString &key);

signals:
    void changed();
    void checkingChanged();

private:
    void finishRefresh(bool notificationsOn);

    QPointer<PermissionService> m_service;
    QVariantList m_permissions;
    bool m_notificationsOn = true;
    bool m_checking = false;
    bool m_again = false;
};

} // namespace vorela
