#include "services/alarm/ring_player.h"

#include "services/media_playback.h"

#include <QDebug>

#include <utility>

namespace vorela {

QUrl RingPlayer::sourceOf(const QString &path)
{
    if (path.startsWith(QLatin1String("assets/")))
        return QUrl(QStringLiteral("qrc:/") + path);
    if (path.startsWith(QLatin1String("http")))
        return QUrl(path);
    return QUrl::fromLocalFile(path);
}

MediaRingPlayer::MediaRingPlayer(QObject *parent, PlaybackFactory makePlayback)
    : QObject(parent), m_makePlayback(makePlayback ? std::move(makePlayback) : PlaybackFactory(makeMediaPlayback))
{
}

MediaRingPlayer::~MediaRingPlayer()
{
    for (const Ring &ring : std::as_const(m_players))
        delete ring.player;
}

void MediaRingPlayer::play(int id, const QString &path, bool loop, const QString &fallback)
{
    // A second ring of one id must not leave the first player looping with nothing left to stop it.
    stop(id);
    start(id, path, loop, fallback);
}

void MediaRingPlayer::start(int id, const QString &path, bool loop, const QString &fallback)
{
    MediaPlayback *player = m_makePlayback().release();
    const quint64 serial = ++m_serial;
    m_players.insert(id, Ring{player, path, serial});
    const bool canFallBack = !fallback.isEmpty() && fallback != path;
    player->onError = [this, id, serial, path, loop, fallback, canFallBack, reported = false](
                          int, const QString &error) mutable {
        // The backend may report one failure several times; the log gets one line per play.
        if (std::exchange(reported, true))
            return;
        if (!canFallBack) {
            qWarning().noquote() << QStringLiteral("RingPlayer: could not play %1 (%2)").arg(path, error);
            return;
        }
        qWarning().noquote() << QStringLiteral("RingPlayer: could not play %1 (%2); playing %3 instead")
                                    .arg(path, error, fallback);
        // From the event loop: this runs inside the failed player's own callback.
        QMetaObject::invokeMethod(
            this,
            [this, id, serial, loop, fallback] {
                if (m_players.value(id).serial != serial)
                    return; // stopped or rung again meanwhile
                m_players.take(id).player->dispose();
                start(id, fallback, loop, QString());
            },
            Qt::QueuedConnection);
    };
    player->setLoops(loop ? MediaPlayback::infiniteLoops : 1);
    // A sound that plays once (an azan, the birthday melody) is heard from its first word.
    player->setWholeFromStart(!loop);
    player->setSource(sourceOf(path));
    player->play();
}

void MediaRingPlayer::stop(int id)
{
    MediaPlayback *player = m_players.take(id).player;
    if (!player)
        return;
    // Silenced at once, then released from the event loop (stop may be called from one of the player's own
    // callbacks). The player's stop() is not used: on a pipeline that is still loading or has failed it holds
    // the interface thread for about a second, and releasing the player stops it anyway.
    player->dispose();
}

} // namespace vorela

#include "moc_ring_player.cpp"
