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
    // Whatever was playing for `id` is stopped and released first. Returns at once; a sound that cannot be
    // played prints one line and goes no further.
    virtual void play(int id, const QString &path, bool loop) = 0;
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

    void play(int id, const QString &path, bool loop) override;
    void stop(int id) override;

    // The player registered for `id`, or null; kept from `play` until `stop`, also after a sound that ended.
    MediaPlayback *playerOf(int id) const { return m_players.value(id, nullptr); }
    int playerCount() const { return int(m_players.size()); }

private:
    PlaybackFactory m_makePlayback;
    QHash<int, MediaPlayback *> m_players; // owned
};

} // namespace vorela
