#include "services/alarm/ring_player.h"

#include <QAudioOutput>
#include <QDebug>
#include <QMediaPlayer>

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

MediaRingPlayer::MediaRingPlayer(QObject *parent) : QObject(parent) {}

// The players are children of this object and go with it.
MediaRingPlayer::~MediaRingPlayer() = default;

void MediaRingPlayer::play(int id, const QString &path, bool loop)
{
    // A second ring of one id must not leave the first player looping with nothing left to stop it.
    stop(id);

    auto *player = new QMediaPlayer(this);
    player->setAudioOutput(new QAudioOutput(player));
    m_players.insert(id, player);
    connect(player, &QMediaPlayer::errorOccurred, this,
            [path, reported = false](QMediaPlayer::Error, const QString &error) mutable {
                // The backend may report one failure several times; the log gets one line per play.
                if (std::exchange(reported, true))
                    return;
                qWarning().noquote() << QStringLiteral("RingPlayer: could not play %1 (%2)").arg(path, error);
            });
    player->setLoops(loop ? QMediaPlayer::Infinite : 1);
    player->setSource(sourceOf(path));
    player->play();
}

void MediaRingPlayer::stop(int id)
{
    QMediaPlayer *player = m_players.take(id);
    if (!player)
        return;
    player->disconnect(this);
    // Silenced at once, then released. QMediaPlayer::stop() is not used: on a pipeline that is still loading
    // or has failed it holds the interface thread for about a second, and releasing the player stops it anyway.
    if (QAudioOutput *output = player->audioOutput())
        output->setMuted(true);
    // Deferred: stop may be called from one of the player's own signals.
    player->deleteLater();
}

} // namespace vorela
