#include "services/music/song_player.h"

#include "services/media_playback.h"

#include <QDebug>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>

namespace vorela {

MediaSongPlayer::MediaSongPlayer(OneShotTimerFactory timers, QObject *parent)
    : SongPlayer(parent), m_player(makeMediaPlayback()), m_poll(new QTimer(this)), m_watch(new QTimer(this)),
      m_loadTimer(timers(QStringLiteral("load")))
{
    m_volume = m_player->volume();
    m_poll->setInterval(250);
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (checkIntact())
            return;
        const qint64 now = m_player->position();
        // A song that sounded and stands still for a second while said to play has stuck (seen after a seek
        // to its start: the backend's clock stopped and nothing more is heard): opened again there.
        if (now != m_lastReport) {
            m_lastReport = now;
            m_stillClock.start();
        } else if (m_sounding && m_stillClock.isValid() && m_stillClock.elapsed() >= stillLimit.count()) {
            reopenStuck(m_position);
            return;
        }
        if (!settledAt(now))
            return;
        m_position = now;
        emit positionChanged(m_position);
    });
    // While it plays the file is looked at twenty times a second (a stat each): the backend plays a deleted
    // file on from its open handle, and a cut one to where it was cut as if that were its end, so a file gone
    // must fall silent within a tenth of a second or so, not at the next position report. Until the song
    // sounds, the same tick watches its position move.
    m_watch->setInterval(50);
    connect(m_watch, &QTimer::timeout, this, [this] {
        if (!checkIntact() && !m_sounding)
            watchStart();
    });
    m_loadTimer->setCallback([this] {
        m_failed = true;
        answerLoad(QStringLiteral("the file did not open within 10 s"));
    });

    connectPlayer();
}

void MediaSongPlayer::connectPlayer()
{
    m_player->onStateChanged = [this](MediaPlayback::State state) {
        m_stillClock.invalidate();
        if (state == MediaPlayback::State::Playing && !m_failed) {
            m_poll->start();
            if (!m_sounding) {
                // The backend says it plays as soon as it is told to; the song counts as playing once its
                // position moves, which it does only when the sound server takes its samples.
                m_startFrom = m_player->position();
                m_startClock.start();
            }
            m_watch->start();
        } else {
            m_poll->stop();
            m_watch->stop();
            m_sounding = false;
        }
        publish();
    };
    m_player->onStatusChanged = [this](MediaPlayback::Status status) {
        switch (status) {
        case MediaPlayback::Status::Loaded:
            if (m_reopening) {
                m_reopening = false;
                if (m_reopenAt > 0)
                    m_player->setPosition(m_reopenAt);
                m_player->play();
                break;
            }
            if (m_pending) {
                m_loaded = true;
                if (m_pendingPosition > 0)
                    m_player->setPosition(m_pendingPosition);
                answerLoad(std::nullopt);
            }
            break;
        case MediaPlayback::Status::Invalid:
            if (m_pending)
                answerLoad(m_player->errorString().isEmpty() ? QStringLiteral("the file does not decode")
                                                             : m_player->errorString());
            else if (m_loaded && !m_failed)
                failOpen(m_player->errorString().isEmpty() ? QStringLiteral("the file no longer decodes")
                                                           : m_player->errorString());
            break;
        case MediaPlayback::Status::EndOfMedia:
            if (!m_failed && !fileIntact()) {
                failOpen(QStringLiteral("the file was removed or cut while it played"));
                break;
            }
            if (!endIsReal() && !std::exchange(m_playedOnAnEnd, true)) {
                // The backend now and then tells the end of a file it has only just opened or moved in (a
                // flushing seek or a new source meeting the end of the one before): taken for the end, it
                // would skip a song nobody heard. The song goes on from where it stands (once per open: a second
                // such end is taken as the end, so that nothing plays round and round).
                qWarning().noquote() << QStringLiteral("Player: an end of %1 at %2 ms of %3 ms, before it played there; played on")
                                            .arg(m_uri).arg(m_position).arg(m_player->duration());
                m_player->setPosition(m_position);
                if (m_wantPlay)
                    m_player->play();
                break;
            }
            m_completed = true;
            m_position = m_player->duration() > 0 ? m_player->duration() : m_position;
            emit stateChanged(playing(), true);
            break;
        default:
            break;
        }
    };
    m_player->onError = [this](int error, const QString &text) {
        if (error == MediaPlayback::noError)
            return;
        if (m_pending)
            answerLoad(text.isEmpty() ? QStringLiteral("the file cannot be played") : text);
        else if (m_loaded && !m_failed)
            failOpen(text.isEmpty() ? QStringLiteral("the file cannot be played") : text);
    };
    m_player->onDurationChanged = [this](qint64 ms) {
        // Told against the file the backend holds now: a length reported after the next load began is not
        // that next file's.
        if (ms > 0 && !m_uri.isEmpty() && m_player->source() == QUrl::fromLocalFile(localPathOf(m_uri).value_or(QString())))
            emit durationChanged(ms, m_uri);
    };
}

MediaSongPlayer::~MediaSongPlayer()
{
    // Released now, without its callbacks (they reach into this object).
    m_player->onStateChanged = nullptr;
    m_player->onStatusChanged = nullptr;
    m_player->onError = nullptr;
    m_player->onDurationChanged = nullptr;
}

bool MediaSongPlayer::playing() const
{
    return m_player->state() == MediaPlayback::State::Playing && m_sounding && !m_completed;
}

double MediaSongPlayer::volume() const
{
    return m_volume;
}

namespace {
struct FileState
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
};
FileState fileState(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size)};
}
} // namespace

bool MediaSongPlayer::fileIntact() const
{
    if (m_openedSize < 0)
        return true;
    const FileState now = fileState(m_openedPath);
    if (!now.exists)
        return false;
    // Another file put in its place (a tag editor's rewrite) leaves the opened one playing whole.
    return now.device != m_openedDevice || now.inode != m_openedInode || now.size >= m_openedSize;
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
    std::exchange(m_player, makeMediaPlayback()).release()->dispose();
    m_player->setVolume(m_volume);
    m_player->setPlaybackRate(m_rate);
    m_poll->stop();
    m_watch->stop();
    connectPlayer();
}

bool MediaSongPlayer::endIsReal() const
{
    // Only a song that sounded can end, and only near its length when the length is known (the last position
    // report is at most a poll, a quarter second of playing, before the end).
    if (!m_soundedSinceOpen)
        return false;
    const qint64 length = m_player->duration();
    return length <= 0 || m_position >= length - qint64(1'500 * std::max(1.0, m_rate));
}

bool MediaSongPlayer::settledAt(qint64 backendMs)
{
    // After a seek or an open the backend may go on reporting the place before it for a moment; until it
    // reports the new one (or 2 s have gone), the position stays the one asked for.
    if (!m_target)
        return true;
    const qint64 since = m_targetClock.elapsed();
    const qint64 ahead = qint64(double(since) * std::max(1.0, m_rate)) + 1'000;
    if ((backendMs >= *m_target - 300 && backendMs <= *m_target + ahead) || since >= 2'000) {
        m_target.reset();
        return true;
    }
    return false;
}

void MediaSongPlayer::aimAt(qint64 positionMs)
{
    m_target = positionMs;
    m_targetClock.start();
}

void MediaSongPlayer::watchStart()
{
    const qint64 now = m_player->position();
    const qint64 moved = now - m_startFrom;
    // A jump (a seek landing) is no sign of sound; steady motion is.
    if (moved > 0 && moved < 1'000 && (!m_target || settledAt(now))) {
        m_sounding = true;
        m_soundedSinceOpen = true;
        m_reopened = false;
        publish();
        return;
    }
    m_startFrom = now;
    if (m_startClock.elapsed() < stillLimit.count())
        return;
    // Said to play, and nothing moves: the pipeline is stuck (its sound server stream never started). It is
    // opened again once at the same place; a second time it fails.
    if (m_reopened) {
        failOpen(QStringLiteral("the file plays no sound"));
        return;
    }
    reopenStuck(std::max(m_position, now));
}

void MediaSongPlayer::restartFromTop()
{
    openAfresh(0);
    m_watch->start();
}

void MediaSongPlayer::openAfresh(qint64 at)
{
    m_reopenAt = at;
    m_sounding = false;
    m_stillClock.invalidate();
    replacePlayer();
    const auto path = localPathOf(m_uri);
    m_reopening = true;
    m_startClock.start();
    m_player->setSource(QUrl::fromLocalFile(path.value_or(QString())));
    if (m_reopening && m_player->status() == MediaPlayback::Status::Loaded) {
        m_reopening = false;
        if (m_reopenAt > 0)
            m_player->setPosition(m_reopenAt);
        m_player->play();
    }
}

void MediaSongPlayer::reopenStuck(qint64 at)
{
    if (m_reopened) {
        failOpen(QStringLiteral("the file plays no sound"));
        return;
    }
    qWarning().noquote() << QStringLiteral("Player: %1 stood still at %2 ms while playing; opened again").arg(m_uri).arg(at);
    m_reopened = true;
    openAfresh(at);
    // Watched on: an open that never gets going fails like one that stands still.
    m_watch->start();
}

bool MediaSongPlayer::checkIntact()
{
    if (m_failed || fileIntact())
        return false;
    failOpen(QStringLiteral("the file was removed or cut while it played"));
    return true;
}

void MediaSongPlayer::failOpen(const QString &error)
{
    // The failed pipeline is replaced at the next load; what it reports until then is not told again. It is
    // silenced now: a vanished file plays on from its open handle, and the last song of a queue that failed has
    // no next load to stop it.
    m_failed = true;
    m_poll->stop();
    m_watch->stop();
    m_player->setMuted(true);
    // Told before the pause, so that the failure is heard of while the song still counts as playing (the next
    // song then plays in its place).
    emit failed(error);
    if (m_failed)
        m_player->pause();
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
    m_uri = uri;
    m_openedSize = -1;
    m_reopening = false;
    m_reopened = false;
    m_sounding = false;
    m_soundedSinceOpen = false;
    m_playedOnAnEnd = false;
    m_wantPlay = false;
    aimAt(positionMs);
    const auto path = localPathOf(uri);
    if (!path) {
        answer(QStringLiteral("not a file address"));
        return;
    }
    if (std::exchange(m_failed, false))
        replacePlayer();
    const FileState opened = fileState(*path);
    if (!opened.exists) {
        // Said at once: the backend would otherwise play a vanished file it still holds open (the same file
        // again) from its old handle.
        answer(QStringLiteral("the file is not there"));
        return;
    }
    m_openedPath = *path;
    m_openedSize = opened.size;
    m_openedDevice = opened.device;
    m_openedInode = opened.inode;
    m_pending = std::move(answer);
    m_pendingPosition = positionMs;
    m_loadTimer->start(loadTimeout);
    const QUrl source = QUrl::fromLocalFile(*path);
    // setSource ignores the source it already has, and reports nothing for it: the same file, open, is only
    // paused and moved to the position. (After a failure the player is a new one and has no source.)
    const MediaPlayback::Status status = m_player->status();
    if (m_player->source() == source && status != MediaPlayback::Status::NoMedia
        && status != MediaPlayback::Status::Loading && status != MediaPlayback::Status::Invalid) {
        m_player->pause();
        m_player->setPosition(positionMs);
        m_loaded = true;
        answerLoad(std::nullopt);
        return;
    }
    m_player->setSource(source);
    if (m_pending && m_player->status() == MediaPlayback::Status::Loaded) {
        m_loaded = true;
        if (positionMs > 0)
            m_player->setPosition(positionMs);
        answerLoad(std::nullopt);
    }
}

void MediaSongPlayer::play()
{
    m_wantPlay = true;
    m_completed = false;
    m_player->play();
}

void MediaSongPlayer::pause()
{
    m_wantPlay = false;
    m_player->pause();
}

void MediaSongPlayer::seek(qint64 positionMs)
{
    m_completed = false;
    m_position = positionMs;
    aimAt(positionMs);
    if (positionMs == 0 && m_sounding && !m_failed && m_player->state() == MediaPlayback::State::Playing) {
        // Back to the start of a song that plays: opened afresh rather than sought, since the backend, sought
        // to the start from well into a file, now and then goes on with its clock running and no sound.
        restartFromTop();
        emit positionChanged(positionMs);
        return;
    }
    m_player->setPosition(positionMs);
    emit positionChanged(positionMs);
}

void MediaSongPlayer::stop()
{
    m_position = 0;
    m_wantPlay = false;
    aimAt(0);
    // Paused at the start rather than stopped: a paused player keeps its source for the next play.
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
    m_volume = float(volume);
    m_player->setVolume(m_volume);
}

} // namespace vorela

#include "moc_song_player.cpp"
