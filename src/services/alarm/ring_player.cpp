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
    qDeleteAll(m_players);
}

void MediaRingPlayer::play(int id, const QString &path, bool loop)
{
    // A second ring of one id must not leave the first player looping with nothing left to stop it.
    stop(id);

    MediaPlayback *player = m_makePlayback().release();
    m_players.insert(id, player);
    player->onError = [path, reported = false](int, const QString &error) mutable {
        // The backend may report one failure several times; the log gets one line per play.
        if (std::exchange(reported, true))
            return;
        qWarning().noquote() << QStringLiteral("RingPlayer: could not play %1 (%2)").arg(path, error);
    };
    player->setLoops(loop ? MediaPlayback::infiniteLoops : 1);
    player->setSource(sourceOf(path));
    player->play();
}

void MediaRingPlayer::stop(int id)
{
    MediaPlayback *player = m_players.take(id);
    if (!player)
        return;
    // Silenced at once, then released from the event loop (stop may be called from one of the player's own
    // callbacks). The player's stop() is not used: on a pipeline that is still loading or has failed it holds
    // the interface thread for about a second, and releasing the player stops it anyway.
    player->dispose();
}

} // namespace vorela
