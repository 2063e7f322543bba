#include "services/music/song_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace vorela {

MediaSongPlayer::MediaSongPlayer(OneShotTimerFactory timers, QObject *parent)
    : SongPlayer(parent), m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this)), m_poll(new QTimer(this)),
      m_loadTimer(timers(QStringLiteral("load")))
{
    m_player->setAudioOutput(m_output);
    m_poll->setInterval(250);
    connect(m_poll, &QTimer::timeout, this, [this] {
        m_position = m_player->position();
        emit positionChanged(m_position);
    });
    m_loadTimer->setCallback([this] {
        m_failed = true;
        answerLoad(QStringLiteral("the file did not open within 10 s"));
    });

    connectPlayer();
}

void MediaSongPlayer::connectPlayer()
{
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState)
            m_poll->start();
        else
            m_poll->stop();
        publish();
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        switch (status) {
        case QMediaPlayer::LoadedMedia:
            if (m_pending) {
                m_loaded = true;
                if (m_pendingPosition > 0)
                    m_player->setPosition(m_pendingPosition);
                answerLoad(std::nullopt);
            }
            break;
        case QMediaPlayer::InvalidMedia:
            if (m_pending)
                answerLoad(m_player->errorString().isEmpty() ? QStringLiteral("the file does not decode")
                                                             : m_player->errorString());
            break;
        case QMediaPlayer::EndOfMedia:
            m_completed = true;
            m_position = m_player->duration() > 0 ? m_player->duration() : m_position;
            emit stateChanged(playing(), true);
            break;
        default:
            break;
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        if (error == QMediaPlayer::NoError)
            return;
        if (m_pending)
            answerLoad(text.isEmpty() ? QStringLiteral("the file cannot be played") : text);
    });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (ms > 0)
            emit durationChanged(ms);
    });
}

MediaSongPlayer::~MediaSongPlayer()
{
    m_player->disconnect(this);
}

bool MediaSongPlayer::playing() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState && !m_completed;
}

double MediaSongPlayer::volume() const
{
    return m_output->volume();
}

std::optional<QString> MediaSongPlayer::localPathOf(const QString &uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void MediaSongPlayer::publish()
{
    emit stateChanged(playing(), m_completed);
}

void MediaSongPlayer::replacePlayer()
{
    // A pipeline that failed may still report its failure after the next source is set: the next file gets a
    // player of its own, and the old one goes quietly.
    QMediaPlayer *old = std::exchange(m_player, new QMediaPlayer(this));
    old->disconnect(this);
    old->setAudioOutput(nullptr);
    old->deleteLater();
    m_player->setAudioOutput(m_output);
    m_player->setPlaybackRate(m_rate);
    m_poll->stop();
    connectPlayer();
}

void MediaSongPlayer::answerLoad(const std::optional<QString> &error)
{
    if (error)
        m_failed = true;
    m_loadTimer->stop();
    auto answer = std::exchange(m_pending, {});
    if (answer)
        answer(error);
}

void MediaSongPlayer::load(const QString &uri, qint64 positionMs, LoadAnswer answer)
{
    // A superseded load is never answered.
    m_pending = {};
    m_loadTimer->stop();
    m_completed = false;
    m_position = positionMs;
    const auto path = localPathOf(uri);
    if (!path) {
        answer(QStringLiteral("not a file address"));
        return;
    }
    if (std::exchange(m_failed, false))
        replacePlayer();
    m_pending = std::move(answer);
    m_pendingPosition = positionMs;
    m_loadTimer->start(loadTimeout);
    const QUrl source = QUrl::fromLocalFile(*path);
    // setSource ignores the source it already has, and reports nothing for it: the same file, open, is only
    // paused and moved to the position. (After a failure the player is a new one and has no source.)
    if (m_player->source() == source && m_player->mediaStatus() != QMediaPlayer::NoMedia
        && m_player->mediaStatus() != QMediaPlayer::LoadingMedia && m_player->mediaStatus() != QMediaPlayer::InvalidMedia) {
        m_player->pause();
        m_player->setPosition(positionMs);
        m_loaded = true;
        answerLoad(std::nullopt);
        return;
    }
    m_player->setSource(source);
    if (m_pending && m_player->mediaStatus() == QMediaPlayer::LoadedMedia) {
        m_loaded = true;
        if (positionMs > 0)
            m_player->setPosition(positionMs);
        answerLoad(std::nullopt);
    }
}

void MediaSongPlayer::play()
{
    m_completed = false;
    m_player->play();
}

void MediaSongPlayer::pause()
{
    m_player->pause();
}

void MediaSongPlayer::seek(qint64 positionMs)
{
    m_completed = false;
    m_position = positionMs;
    m_player->setPosition(positionMs);
    emit positionChanged(positionMs);
}

void MediaSongPlayer::stop()
{
    m_position = 0;
    // Paused at the start rather than stopped: QMediaPlayer::stop() on a pipeline still opening holds the
    // interface thread, and a paused player keeps its source for the next play.
    m_player->pause();
    m_player->setPosition(0);
}

void MediaSongPlayer::setSpeed(double rate)
{
    m_rate = rate;
    m_player->setPlaybackRate(rate);
}

void MediaSongPlayer::setVolume(double volume)
{
    m_output->setVolume(float(volume));
}

} // namespace vorela
