#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

namespace vorela {

// Shows desktop notifications ("toasts") under the application's identity.
class DesktopNotifier
{
public:
    virtual ~DesktopNotifier() = default;
    // Prepares the notification service; called once, when the alarm engine starts.
    virtual void init() = 0;
    // Hands a notification over and returns at once. Showing again with the same id replaces the earlier one
    // where the service allows it. Never throws and never waits: a failure prints one line and goes no further.
    virtual void show(int id, const QString &title, const QString &body) = 0;
};

// Notifications through the freedesktop notification service on the session bus.
class FreedesktopNotifier final : public QObject, public DesktopNotifier
{
    Q_OBJECT
public:
    static constexpr int kCallTimeoutMs = 5000;

    // The identity shown with every notification: the application's name and its desktop identity (the
    // deployment's notification app id, sent as the "desktop-entry" hint).
    explicit FreedesktopNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                 QObject *parent = nullptr);

    void init() override;
    void show(int id, const QString &title, const QString &body) override;

    const QString &appName() const { return m_appName; }
    const QString &appId() const { return m_appId; }
    // Learnt from the server at init: it reads the body as markup, so plain text is escaped for it.
    bool readsBodyMarkup() const { return m_bodyMarkup; }

signals:
    // The service took the notification of `id` and gave it `serverId`.
    void shown(int id, uint serverId);
    // The notification of `id` could not be shown; `reason` is the line that was printed.
    void failed(int id, const QString &reason);

private:
    void reportFailure(int id, const QString &error);

    QDBusConnection m_bus;
    QString m_appName;
    QString m_appId;
    bool m_bodyMarkup = false;     // the server reads the body as markup: our text must be escaped
    QHash<int, uint> m_serverIds;  // our id -> the server's id, so that a repeat replaces the shown one
};

} // namespace vorela
