// The player's playback: the song player it drives (open, play, pause, seek, the songs that fail to open), the
// end of a song, the plays it counts and lengths it learns, and the hold while an alarm rings.

#include "state/player/player_controller.h"

#include "services/music/music_texts.h"
#include "services/music/song_player.h"
#include "state/music/music_library_controller.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace vorela {

void PlayerController::ensurePlayer()
{
    if (m_player)
        return;
    m_player = m_deps.createPlayer ? m_deps.createPlayer() : std::make_unique<MediaSongPlayer>();
    m_player->setSpeed(m_state.speed);
    connect(m_player.get(), &SongPlayer::stateChanged, this, &PlayerController::onPlayerState);
    connect(m_player.get(), &SongPlayer::positionChanged, this, &PlayerController::onPosition);
    connect(m_player.get(), &SongPlayer::durationChanged, this, &PlayerController::onDuration);
    connect(m_player.get(), &SongPlayer::failed, this, &PlayerController::onPlayerFailed);
}

void PlayerController::load(bool autoplay, qint64 positionMs)
{
    const Song *current = m_state.queue.currentSong();
    if (!current)
        return;
    ensurePlayer();
    const Song song = *current;
    const quint64 attempt = ++m_loadAttempt;
    m_pendingAutoplay = autoplay;
    m_starting = false;
    m_pendingSeek.reset();
    m_loadedId.reset();
    MusicPlayerState next = m_state;
    next.loading = true;
    next.stopped = false;
    setState(std::move(next));
    m_player->load(song.uri, positionMs, [this, attempt, song](const std::optional<QString> &error) {
        loadAnswered(attempt, song, error);
    });
}

void PlayerController::loadAnswered(quint64 attempt, const Song &song, const std::optional<QString> &error)
{
    if (attempt != m_loadAttempt)
        return;
    if (error) {
        MusicPlayerState next = m_state;
        next.loading = false;
        setState(std::move(next));
        m_pendingSeek.reset();
        skipFailed(song, *error, m_pendingAutoplay);
        return;
    }
    m_failures = 0;
    m_loadedId = song.id;
    if (const auto seekTo = std::exchange(m_pendingSeek, std::nullopt))
        m_player->seek(*seekTo);
    // Played before `loading` falls, so that no moment between the open and the play reads as a pause.
    if (std::exchange(m_pendingAutoplay, false))
        startPlayback();
    MusicPlayerState next = m_state;
    next.loading = false;
    setState(std::move(next));
    emit positionChanged(positionMs());
}

void PlayerController::skipFailed(const Song &song, const QString &error, bool autoplay)
{
    qWarning().noquote() << QStringLiteral("Player: cannot open %1: %2").arg(song.uri, error);
    if (!m_reportedFailures.contains(song.id)) {
        m_reportedFailures.insert(song.id);
        emit openFailed(musictexts::cannotOpen(song.title));
    }
    ++m_failures;
    if (m_failures < m_state.queue.songs.size()) {
        // The next song, with the caller's wish to play or not; from the event loop, so a queue of failing
        // songs is walked once, not by recursion.
        if (const auto skipped = m_state.queue.next(PlayerRepeat::all))
            setQueue(*skipped);
        const quint64 attempt = ++m_loadAttempt;
        QMetaObject::invokeMethod(
            this, [this, autoplay, attempt] {
                if (attempt == m_loadAttempt)
                    load(autoplay, 0);
            },
            Qt::QueuedConnection);
        return;
    }
    // Every song failed: nothing plays, so nothing is held for an alarm either.
    m_pendingAutoplay = false;
    m_starting = false;
    MusicPlayerState next = m_state;
    next.pausedByAlarm = false;
    next.playing = false;
    next.stopped = true;
    setState(std::move(next));
}

void PlayerController::onPlayerFailed(const QString &error)
{
    const Song *current = m_state.queue.currentSong();
    if (!current || !m_loadedId || *m_loadedId != current->id)
        return;
    const Song song = *current;
    const bool wasPlaying = m_state.playing || m_starting;
    m_loadedId.reset();
    m_starting = false;
    m_saveTimer->stop();
    if (m_state.playing) {
        MusicPlayerState next = m_state;
        next.playing = false;
        setState(std::move(next));
    }
    skipFailed(song, error, wasPlaying);
}

void PlayerController::startPlayback()
{
    // Nothing starts over a ringing alarm: the wish is held until the ringing set empties.
    if (alarmRinging()) {
        setHeld(true);
        return;
    }
    if (!m_player)
        return;
    if (m_player->completed())
        m_player->seek(0);
    m_player->setVolume(1.0);
    m_starting = !m_state.playing;
    m_player->play();
}

void PlayerController::play()
{
    const Song *current = m_state.queue.currentSong();
    if (!current)
        return;
    cancelFade();
    if (alarmRinging()) {
        if (m_state.loading)
            m_pendingAutoplay = true;
        setHeld(true);
        return;
    }
    setHeld(false);
    if (m_player && m_loadedId && *m_loadedId == current->id) {
        startPlayback();
        return;
    }
    if (m_state.loading) {
        m_pendingAutoplay = true;
        return;
    }
    load(true, savedPositionMs());
}

void PlayerController::pause()
{
    cancelFade();
    m_pendingAutoplay = false;
    m_starting = false;
    setHeld(false);
    if (m_player)
        m_player->pause();
    savePosition();
    // Told even when the player was not playing yet (an open under way), so that the media keys show it.
    emit stateChanged();
}

void PlayerController::togglePlay()
{
    if (m_state.playing || m_state.pausedByAlarm || (m_state.loading && m_pendingAutoplay))
        pause();
    else
        play();
}

void PlayerController::next()
{
    cancelFade();
    if (const auto queue = m_state.queue.next(PlayerRepeat::all)) {
        setQueue(*queue);
        load(true, 0);
    }
}

void PlayerController::previous()
{
    cancelFade();
    // Where the current song stands as last asked: an open still under way stands at its start, or where a
    // seek made meanwhile will take it.
    const qint64 position = (m_player && m_loadedId) ? m_player->positionMs() : m_pendingSeek.value_or(0);
    if (position <= previousRestartMs) {
        if (const auto queue = m_state.queue.previous()) {
            setQueue(*queue);
            load(true, 0);
        }
    } else {
        seek(0);
    }
}

void PlayerController::seek(qint64 positionMs)
{
    cancelFade();
    positionMs = std::max<qint64>(0, positionMs);
    if (m_player && m_loadedId) {
        m_player->seek(positionMs);
    } else if (m_state.loading) {
        // The song still opens: the seek is made once it is open.
        m_pendingSeek = positionMs;
        emit positionChanged(positionMs);
    } else {
        // No song open yet: the next open starts there.
        if (!m_state.queue.isEmpty())
            writePosition(positionMs);
        emit positionChanged(positionMs);
    }
    emit seeked(positionMs);
}

void PlayerController::onAlarm(bool ringing)
{
    if (ringing) {
        if (m_fading) {
            // An alarm ends the sleep at once: music put to sleep stays asleep when the alarm ends.
            cancelFade();
            m_pendingAutoplay = false;
            m_player->pause();
            savePosition();
            setHeld(false);
            return;
        }
        const bool opening = m_state.loading && m_pendingAutoplay;
        if (m_state.playing || opening) {
            // Held first, so that the pause is never published as a plain pause.
            setHeld(true);
            if (m_player)
                m_player->pause();
            m_pendingAutoplay = false;
            savePosition();
        }
        return;
    }
    if (!m_state.pausedByAlarm)
        return;
    // Resumes; the hold stays until the song player reports playing (or the open fails).
    const Song *current = m_state.queue.currentSong();
    if (!current) {
        setHeld(false);
        return;
    }
    if (m_player && m_loadedId && *m_loadedId == current->id)
        startPlayback();
    else if (m_state.loading)
        m_pendingAutoplay = true;
    else
        load(true, savedPositionMs());
}

void PlayerController::onPlayerState(bool playerPlaying, bool completed)
{
    const bool nowPlaying = playerPlaying && !completed;
    if (nowPlaying || completed)
        m_starting = false;
    // The hold ends in the same change that shows the song playing: a watcher (the background music) never
    // sees a moment with neither.
    const bool release = nowPlaying && m_state.pausedByAlarm;
    if (release || nowPlaying != m_state.playing || (nowPlaying && m_state.stopped)) {
        const bool playingChanged = nowPlaying != m_state.playing;
        MusicPlayerState next = m_state;
        next.pausedByAlarm = next.pausedByAlarm && !release;
        next.playing = nowPlaying;
        next.stopped = next.stopped && !nowPlaying;
        setState(std::move(next));
        if (playingChanged) {
            m_saveTimer->stop();
            if (nowPlaying)
                m_saveTimer->start(saveInterval);
        }
    }
    const bool ended = completed && !m_wasCompleted;
    m_wasCompleted = completed;
    if (ended)
        endOfSong();
}

void PlayerController::endOfSong()
{
    if (m_state.sleepAfterSong) {
        MusicPlayerState next = m_state;
        next.sleepAfterSong = false;
        setState(std::move(next));
        m_player->pause();
        m_player->seek(0);
        writePosition(0);
        return;
    }
    if (m_state.repeat == PlayerRepeat::one) {
        m_counted = false;
        m_player->seek(0);
        emit seeked(0);
        startPlayback();
        return;
    }
    if (const auto queue = m_state.queue.next(m_state.repeat)) {
        setQueue(*queue);
        load(true, 0);
        return;
    }
    m_player->pause();
    setQueue(m_state.queue.jumpTo(0));
    load(false, 0);
}

void PlayerController::onPosition(qint64 positionMs)
{
    emit positionChanged(positionMs);
    const Song *current = m_state.queue.currentSong();
    if (!current || m_counted || !m_state.playing)
        return;
    const qint64 length = current->durationMs;
    const qint64 threshold = (length >= 1 && length <= 32'999) ? qint64(std::llround(double(length) * 0.9)) : 30'000;
    if (positionMs < threshold)
        return;
    m_counted = true;
    if (MusicLibraryController *lib = library())
        lib->countPlay(*current);
}

void PlayerController::onDuration(qint64 durationMs, const QString &uri)
{
    if (durationMs <= 0)
        return;
    // The song it was measured on: the current one, or (reported late) one before it in the queue.
    const Song *current = m_state.queue.currentSong();
    std::optional<Song> measured;
    if (current && current->uri == uri) {
        measured = *current;
    } else {
        for (const Song &song : m_state.queue.songs) {
            if (song.uri == uri) {
                measured = song;
                break;
            }
        }
    }
    if (!measured)
        return;
    const bool isCurrent = current && current->id == measured->id;
    Song song = *measured;
    if (song.durationMs != durationMs) {
        song.durationMs = durationMs;
        setQueue(m_state.queue.withSong(song));
        // The position is shown within the length.
        if (isCurrent)
            emit positionChanged(positionMs());
    }
    LengthCache cache = MusicLibraryController::readLengthCache(*m_deps.store);
    const KnownLength learned{durationMs, song.dateAdded};
    if (cache.value(song.id) != learned) {
        cache.insert(song.id, learned);
        MusicLibraryController::writeLengthCache(*m_deps.store, cache);
    }
    if (MusicLibraryController *lib = library())
        lib->applyLength(song.id, durationMs);
}

} // namespace vorela
