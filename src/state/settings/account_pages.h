#pragma once

// The privacy page's list of signed-in devices and the account-deletion page's steps, over the account
// repository. Every request that fails ends with the page told (an error line or a message) and nothing left
// spinning; a deletion the service confirmed always signs this device out, even when its page is gone.

#include "data/models/session_info.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vorela {

class Services;

class SessionList : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Each {id, title, details, activity, signedIn, current, web}, in the service's order.
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY changed)
    // A list has arrived at least once.
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // The last load's failure ("" after a load that worked).
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasOthers READ hasOthers NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    // The most tiles shown; a longer list is cut there.
    static constexpr int kMaxSessions = 100;

    explicit SessionList(QObject *parent = nullptr);
    explicit SessionList(Services &services, QObject *parent = nullptr);

    QVariantList sessions() const;
    bool loaded() const { return m_loaded; }
    QString error() const { return m_error; }
    bool hasOthers() const;
    bool loading() const { return m_loading > 0; }
    const QList<SessionInfo> &list() const { return m_sessions; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void close(const QString &id);
    Q_INVOKABLE void closeOthers();
    // The title of a listed session (for the confirmation).
    Q_INVOKABLE QString titleOf(const QString &id) const;

signals:
    void changed();
    void loadingChanged();

private:
    Services *m_services;
    QList<SessionInfo> m_sessions;
    bool m_loaded = false;
    QString m_error;
    int m_loading = 0;
};

class AccountDeletion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool understood READ understood WRITE setUnderstood NOTIFY changed)
    // Digits of the code the service sent; 0 until one was sent.
    Q_PROPERTY(int codeLength READ codeLength NOTIFY changed)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString phoneLine READ phoneLine CONSTANT)
    Q_PROPERTY(QString codeHint READ codeHint NOTIFY changed)

public:
    // The longest code the page takes; an answer outside 1..this is refused.
    static constexpr int kMaxCodeLength = 12;
    // How long the goodbye stays.
    static constexpr int kGoodbyeMs = 4000;

    explicit AccountDeletion(QObject *parent = nullptr);
    explicit AccountDeletion(Services &services, QObject *parent = nullptr);

    bool understood() const { return m_understood; }
    // Locked once a code was sent.
    void setUnderstood(bool understood);
    int codeLength() const { return m_codeLength; }
    bool codeSent() const { return m_codeLength > 0; }
    bool busy() const { return m_busy; }
    QString phoneLine() const;
    QString codeHint() const;

    Q_INVOKABLE void sendCode();
    // The field's text, trimmed and in Latin digits; a code of another length is refused on the device.
    Q_INVOKABLE void deleteAccount(const QString &typed);
    // What the code field keeps of a typed text: its digits (any script), at most the code's length.
    Q_INVOKABLE QString filterCode(const QString &typed) const;

signals:
    void changed();
    // The service deleted the account: the page goes back to the navigator's first page. The sign-out on this
    // device runs next, whether or not anyone is listening, and the goodbye follows once it is done.
    void accountDeleted();

private:
    void setBusy(bool busy);

    Services *m_services;
    bool m_understood = false;
    int m_codeLength = 0;
    bool m_busy = false;
};

} // namespace vorela
