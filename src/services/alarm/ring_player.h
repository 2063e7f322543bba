#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace vorela {

class MediaPlayback;

// Plays the sound of each ringing alarm on a player of its own.
class RingPlayer
{
public:
    virtual ~RingPlayer() = default;
    // Starts the sound at `path` for alarm `id`, repeating until `stop` when `loop` is set, once otherwise.
    // Whatever was playing for `id` is stopped and released first. Returns at once. A sound that cannot be
    // played (missing, unreadable, not audio) prints one line and, when `fallback` names another sound, plays
    // that one in its place, the same way: a silent alarm is a missed one, so an alarm never rings without
    // sound while another sound can be heard. Without a fallback, or when it fails too, it goes no further.
    virtual void play(int id, const QString &path, bool loop, const QString &fallback) = 0;
    void play(int id, const QString &path, bool loop) { play(id, path, loop, QString()); }
    // Stops and releases the player of `id`; an id without a player does nothing.
    virtual void stop(int id) = 0;

    // Where a sound path plays from: "assets/..." is the application's own resource, a path beginning "http"
    // a network address, anything else a file.
    static QUrl sourceOf(const QString &path);
};

// The ring player over the media module (a silent one when the module is missing).
class MediaRingPlayer final : public QObject, public RingPlayer
{
    Q_OBJECT
public:
    using PlaybackFactory = std::function<std::unique_ptr<MediaPlayback>()>;
    // `makePlayback` makes each player (the media module's by default).
    explicit MediaRingPlayer(QObject *parent = nullptr, PlaybackFactory makePlayback = {});
    ~MediaRingPlayer() override;

    using RingPlayer::play;
    void play(int id, const QString &path, bool loop, const QString &fallback) override;
    void stop(int id) override;

    // The player registered for `id`, or null; kept from `play` until `stop`, also after a sound that ended.
    MediaPlayback *playerOf(int id) const { return m_players.value(id).player; }
    // The sound that player was given (the fallback once the first one failed).
    QString pathOf(int id) const { return m_players.value(id).path; }
    int playerCount() const { return int(m_players.size()); }

private:
    struct Ring
    {
        MediaPlayback *player = nullptr; // owned
        QString path;
        quint64 serial = 0;
    };
    void start(int id, const QString &path, bool loop, const QString &fallback);

    PlaybackFactory m_makePlayback;
    QHash<int, Ring> m_players;
    quint64 m_serial = 0;
};

} // namespace vorela
