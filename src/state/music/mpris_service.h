#pragma once

// The player on the desktop's media controls (MPRIS): org.mpris.MediaPlayer2.vorela at /org/mpris/MediaPlayer2,
// mirroring the player controller and passing media keys to it. Quitting is not offered: it would end every
// alarm. The name is held only while an account is signed in.

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <functional>

namespace vorela {

class PlayerController;

class MprisService : public QObject
{
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.mpris.MediaPlayer2.vorela");
    static inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");

    MprisService(PlayerController &player, QDBusConnection bus, std::function<void()> raise = {},
                 QObject *parent = nullptr);
    ~MprisService() override;

    // Takes the name (and exports the object); false, with one line, when there is no bus or the name is taken.
    bool publish();
    // Gives the name back; the object stays exported for the next publish.
    void withdraw();
    bool published() const { return m_published; }

    // What the properties answer now (the adaptors read these).
    PlayerController &player() { return m_player; }
    void raise();
    QString playbackStatus() const;
    QVariantMap metadata() const;
    QString loopStatus() const;
    bool canSeek() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;

private:
    void sendChanges();
    void sendChanged(const QString &interface, const QVariantMap &changed);

    PlayerController &m_player;
    QDBusConnection m_bus;
    std::function<void()> m_raise;
    QObject *m_object = nullptr;
    bool m_exported = false;
    bool m_published = false;
    QVariantMap m_lastPlayer;
    bool m_changesDue = false;
};

} // namespace vorela
