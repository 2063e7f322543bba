#include "state/player/player_controller.h"

#include "core/clock.h"
#include "data/local/local_store.h"
#include "services/alarm/alarm_engine.h"
#include "services/music/music_texts.h"
#include "services/music/song_player.h"
#include "state/music/music_library_controller.h"
#include "state/music/song_list_model.h"

#include <QCoreApplication>
#include <QDebug>
#include <QScopeGuard>
#include <QtConcurrent>

#include "core/futures.h"

#include <algorithm>
#include <cmath>

namespace vorela {

namespace {

const char *kQueue = "player_queue";
const char *kPosition = "player_position";
const char *kModes = "player_modes";

bool validSpeed(double rate)
{
    return std::isfinite(rate) && rate > 0.0;
}

} // namespace

PlayerController::PlayerController(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    Q_ASSERT(m_deps.store);
    if (!m_deps.timers)
        m_deps.timers = qtOneShotTimer;
    if (!m_deps.random)
        m_deps.random = PlayQueue::systemRandom();
    if (!m_deps.clock)
        m_deps.clock = &SystemClock::instance();
    m_sleepTimer = m_deps.timers(QStringLiteral("sleep"));
    m_fadeTimer = m_deps.timers(QStringLiteral("fade"));
    m_saveTimer = m_deps.timers(QStringLiteral("save"));
    m_sleepTimer->setCallback([this] { fallAsleep(); });
    m_fadeTimer->setCallback([this] { fadeTick(); });
    m_saveTimer->setCallback([this] {
        savePosition();
        if (m_state.playing)
            m_saveTimer->start(saveInterval);
    });

    // The modes, element by element: what does not read takes its default.
    const Json modes = m_deps.store->get(QLatin1String(kModes));
    if (modes.is_object()) {
        const auto repeat = modes.find("repeat");
        if (repeat != modes.end() && !repeat->is_null()) {
            if (repeat->is_string())
                m_state.repeat = repeatFromName(QString::fromStdString(repeat->get<std::string>())).value_or(PlayerRepeat::off);
            else
                qWarning("Player: the stored repeat mode is not a text; off");
        }
        const auto speed = modes.find("speed");
        if (speed != modes.end() && !speed->is_null()) {
            if (speed->is_number() && validSpeed(speed->get<double>()))
                m_state.speed = speed->get<double>();
            else
                qWarning("Player: the stored speed is not a number above 0; 1.0");
        }
    } else if (!modes.is_null()) {
        qWarning("Player: the stored modes are not a map; the defaults");
    }
    const Json queue = m_deps.store->get(QLatin1String(kQueue));
    if (!queue.is_null()) {
        if (auto read = PlayQueue::fromJson(queue))
            m_state.queue = std::move(*read);
        else
            qWarning("Player: the stored queue does not read; empty");
    }

    // A full exit keeps the place in the song (the registry itself is never destroyed).
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            savePosition();
            if (m_queueWriting || m_queueWriteWanted)
                writeQueueNow();
        });
    if (m_deps.alarms) {
        connect(m_deps.alarms, &AlarmEngine::ringingChanged, this,
                [this](const RingingAlarms &ringing) { onAlarm(!ringing.isEmpty()); });
    }
}

PlayerController::~PlayerController()
{
    // A full exit keeps the place in the song, and the queue a worker was still making, for the next start.
    savePosition();
    if (m_queueWriting || m_queueWriteWanted)
        writeQueueNow();
    if (m_player)
        m_player->disconnect(this);
}

MusicLibraryController *PlayerController::library() const
{
    return m_deps.library ? m_deps.library() : nullptr;
}

void PlayerController::setState(MusicPlayerState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

void PlayerController::writeQueue()
{
    const quint64 version = ++m_queueVersion;
    if (m_state.queue.isEmpty()) {
        // Deleting is cheap: done at once, and a write in flight is dropped.
        writeQueueNow();
        return;
    }
    if (m_queueWriting) {
        m_queueWriteWanted = true;
        return;
    }
    // A queue of thousands of songs is megabytes of JSON: it is made, encoded and freed on a worker, and only
    // the write of its frame is left to this thread; the store keeps no copy of it in memory (it is read back
    // only at the next start).
    m_queueWriting = true;
    const quint64 generation = m_deps.store->generation();
    whenFinished(this, QtConcurrent::run([queue = m_state.queue] {
                     return LocalStore::encodeMeta(QLatin1String(kQueue), queue.toJson());
                 }),
                 [this, version, generation](QFuture<QByteArray> future) {
                     m_queueWriting = false;
                     if (std::exchange(m_queueWriteWanted, false)) {
                         writeQueue(); // the newest wins; this one is never written
                         return;
                     }
                     if (version != m_queueVersion || generation != m_deps.store->generation())
                         return;
                     try {
                         m_deps.store->setFrame(QLatin1String(kQueue), future.takeResult());
                     } catch (const std::exception &e) {
                         qWarning("Player: could not store the queue (%s)", e.what());
                     }
                 });
}

void PlayerController::writeQueueNow()
{
    ++m_queueVersion;
    m_queueWriteWanted = false;
    try {
        m_deps.store->set(QLatin1String(kQueue), m_state.queue.isEmpty() ? Json(nullptr) : m_state.queue.toJson());
    } catch (const std::exception &e) {
        qWarning("Player: could not store the queue (%s)", e.what());
    }
}

void PlayerController::writeModes()
{
    Json modes = Json::object();
    modes["repeat"] = repeatName(m_state.repeat).toStdString();
    modes["speed"] = m_state.speed;
    try {
        m_deps.store->set(QLatin1String(kModes), modes);
    } catch (const std::exception &e) {
        qWarning("Player: could not store the modes (%s)", e.what());
    }
}

void PlayerController::writePosition(qint64 ms)
{
    try {
        m_deps.store->set(QLatin1String(kPosition), Json(std::max<qint64>(0, ms)));
    } catch (const std::exception &e) {
        qWarning("Player: could not store the position (%s)", e.what());
    }
}

void PlayerController::savePosition()
{
    if (m_player && !m_state.queue.isEmpty() && m_loadedId && *m_loadedId == m_state.queue.currentSong()->id)
        writePosition(m_player->positionMs());
}

qint64 PlayerController::savedPositionMs() const
{
    const Json stored = m_deps.store->get(QLatin1String(kPosition));
    if (stored.is_number_integer())
        return std::max<qint64>(0, stored.get<qint64>());
    if (stored.is_number_float() && std::isfinite(stored.get<double>()))
        return std::max<qint64>(0, qint64(stored.get<double>()));
    return 0;
}

qint64 PlayerController::positionMs() const
{
    // The song player's position only while it holds the current song: between a change of song and the new
    // song's open it still reports the song before, whose place may lie beyond the new song's end.
    const Song *current = m_state.queue.currentSong();
    const qint64 position = m_player && m_loadedId && current && *m_loadedId == current->id ? m_player->positionMs()
                                                                                           : savedPositionMs();
    // A backend may report a little past the end; never more than the length shown beside it.
    const qint64 length = durationMs();
    return length > 0 ? std::clamp<qint64>(position, 0, length) : std::max<qint64>(0, position);
}

qint64 PlayerController::durationMs() const
{
    const Song *song = m_state.queue.currentSong();
    return song ? song->durationMs : 0;
}

void PlayerController::setQueue(const PlayQueue &queue)
{
    const Song *before = m_state.queue.currentSong();
    const Song *after = queue.currentSong();
    const bool changed = (before == nullptr) != (after == nullptr) || (before && after && before->id != after->id);
    MusicPlayerState next = m_state;
    next.queue = queue;
    if (changed)
        m_counted = false;
    // The stored position belongs to the current song: a new one starts at its beginning (written before the
    // state is told, so that nothing reads the song before's place as the new one's).
    if (changed && after)
        writePosition(0);
    setState(std::move(next));
    writeQueue();
    if (changed)
        emit positionChanged(positionMs());
}

void PlayerController::setHeld(bool held)
{
    if (m_state.pausedByAlarm == held)
        return;
    MusicPlayerState next = m_state;
    next.pausedByAlarm = held;
    setState(std::move(next));
}

bool PlayerController::alarmRinging() const
{
    return m_deps.alarms && !m_deps.alarms->ringing().isEmpty();
}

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
    const qint64 position = (m_player && m_loadedId) ? m_player->positionMs() : 0;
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

void PlayerController::jumpTo(int index)
{
    if (m_state.queue.isEmpty())
        return;
    cancelFade();
    setQueue(m_state.queue.jumpTo(index));
    load(true, 0);
}

void PlayerController::moveInQueue(int from, int to)
{
    setQueue(m_state.queue.move(from, to));
}

void PlayerController::removeFromQueue(int index)
{
    setQueue(m_state.queue.removeAt(index));
}

void PlayerController::playList(const QList<Song> &songs, int index, bool shuffle)
{
    if (songs.isEmpty())
        return;
    cancelFade();
    setQueue(PlayQueue::start(songs, index, shuffle, m_deps.random));
    load(true, 0);
}

void PlayerController::addToQueue(const Song &song)
{
    const bool wasEmpty = m_state.queue.isEmpty();
    setQueue(m_state.queue.add(song));
    if (wasEmpty)
        load(true, 0);
}

void PlayerController::playNext(const Song &song)
{
    const bool wasEmpty = m_state.queue.isEmpty();
    setQueue(m_state.queue.playNext(song));
    if (wasEmpty)
        load(true, 0);
}

void PlayerController::toggleShuffle()
{
    setQueue(m_state.queue.withShuffle(!m_state.queue.shuffled, m_deps.random));
}

void PlayerController::cycleRepeat()
{
    MusicPlayerState next = m_state;
    next.repeat = m_state.repeat == PlayerRepeat::off   ? PlayerRepeat::all
                  : m_state.repeat == PlayerRepeat::all ? PlayerRepeat::one
                                                        : PlayerRepeat::off;
    setState(std::move(next));
    writeModes();
}

bool PlayerController::setSpeed(double rate)
{
    if (!validSpeed(rate)) {
        qWarning("Player: refused the speed %f", rate);
        return false;
    }
    MusicPlayerState next = m_state;
    next.speed = rate;
    setState(std::move(next));
    if (m_player)
        m_player->setSpeed(rate);
    writeModes();
    return true;
}

void PlayerController::setSleepTimer(std::optional<std::chrono::milliseconds> duration)
{
    cancelFade();
    m_sleepTimer->stop();
    MusicPlayerState next = m_state;
    next.sleepAfterSong = false;
    if (duration) {
        next.sleepAt = m_deps.clock->now().addMSecs(duration->count());
        m_sleepTimer->start(*duration);
    } else {
        next.sleepAt.reset();
    }
    setState(std::move(next));
}

void PlayerController::setSleepTimerMinutes(int minutes)
{
    if (minutes <= 0)
        setSleepTimer(std::nullopt);
    else
        setSleepTimer(std::chrono::minutes(minutes));
}

void PlayerController::sleepAfterThisSong()
{
    cancelFade();
    m_sleepTimer->stop();
    MusicPlayerState next = m_state;
    next.sleepAt.reset();
    next.sleepAfterSong = true;
    setState(std::move(next));
}

void PlayerController::fallAsleep()
{
    MusicPlayerState next = m_state;
    next.sleepAt.reset();
    next.sleepAfterSong = false;
    setState(std::move(next));
    if (!m_player || !m_player->playing())
        return;
    m_fading = true;
    m_fadeVolume = 0.8;
    m_player->setVolume(m_fadeVolume);
    m_fadeTimer->start(fadeStep);
}

void PlayerController::fadeTick()
{
    if (!m_fading)
        return;
    m_fadeVolume -= 0.2;
    if (m_fadeVolume > 0) {
        m_player->setVolume(m_fadeVolume);
        m_fadeTimer->start(fadeStep);
        return;
    }
    m_fading = false;
    m_player->pause();
    savePosition();
    m_player->setVolume(1.0);
}

void PlayerController::cancelFade()
{
    if (!m_fading)
        return;
    m_fading = false;
    m_fadeTimer->stop();
    if (m_player)
        m_player->setVolume(1.0);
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
    if (release || nowPlaying != m_state.playing) {
        const bool playingChanged = nowPlaying != m_state.playing;
        MusicPlayerState next = m_state;
        next.pausedByAlarm = next.pausedByAlarm && !release;
        next.playing = nowPlaying;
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

void PlayerController::stop(bool forget)
{
    m_sleepTimer->stop();
    cancelFade();
    savePosition();
    m_pendingAutoplay = false;
    m_starting = false;
    m_pendingSeek.reset();
    ++m_loadAttempt; // an open under way is answered to nobody
    if (m_player)
        m_player->stop();
    m_saveTimer->stop();
    const auto told = qScopeGuard([this] { emit positionChanged(positionMs()); });
    MusicPlayerState next = m_state;
    next.playing = false;
    next.loading = false;
    next.pausedByAlarm = false;
    next.sleepAt.reset();
    next.sleepAfterSong = false;
    if (forget) {
        next.queue = PlayQueue();
        m_loadedId.reset();
        m_counted = false;
        m_failures = 0;
    }
    setState(std::move(next));
    if (forget) {
        ++m_queueVersion; // a write in flight is dropped
        m_queueWriteWanted = false;
        try {
            m_deps.store->set(QLatin1String(kQueue), Json(nullptr));
            m_deps.store->set(QLatin1String(kPosition), Json(nullptr));
        } catch (const std::exception &e) {
            qWarning("Player: could not forget the queue (%s)", e.what());
        }
    }
}

void PlayerController::takeNamesFrom(const QList<Song> &songs)
{
    if (m_state.queue.isEmpty())
        return;
    QHash<qint64, const Song *> byId;
    byId.reserve(songs.size());
    for (const Song &song : songs)
        byId.insert(song.id, &song);
    auto renamed = [&byId](QList<Song> list, bool &changed) {
        for (Song &song : list) {
            const Song *named = byId.value(song.id);
            if (!named || (named->title == song.title && named->artist == song.artist && named->album == song.album))
                continue;
            song.title = named->title;
            song.artist = named->artist;
            song.album = named->album;
            song.albumId = named->albumId;
            changed = true;
        }
        return list;
    };
    bool changed = false;
    PlayQueue queue = m_state.queue;
    queue.songs = renamed(queue.songs, changed);
    queue.original = renamed(queue.original, changed);
    if (changed)
        setQueue(queue);
}

void PlayerController::forgetAccount()
{
    stop(true);
    m_reportedFailures.clear();
    MusicPlayerState next = m_state;
    next.repeat = PlayerRepeat::off;
    next.speed = 1.0;
    setState(std::move(next));
    if (m_player)
        m_player->setSpeed(1.0);
    try {
        m_deps.store->set(QLatin1String(kModes), Json(nullptr));
    } catch (const std::exception &e) {
        qWarning("Player: could not forget the modes (%s)", e.what());
    }
}

void PlayerController::playList(const QVariantList &songs, int index, bool shuffle)
{
    QList<Song> list;
    for (const QVariant &item : songs) {
        if (auto song = Song::fromVariant(item))
            list.append(std::move(*song));
    }
    playList(list, index, shuffle);
}

void PlayerController::playRows(QObject *songList, int index, bool shuffle)
{
    if (const auto *model = qobject_cast<SongListModel *>(songList))
        playList(model->rows(), index, shuffle);
}

void PlayerController::addToQueue(const QVariant &song)
{
    if (auto s = Song::fromVariant(song))
        addToQueue(*s);
}

void PlayerController::playNext(const QVariant &song)
{
    if (auto s = Song::fromVariant(song))
        playNext(*s);
}

bool PlayerController::isCurrent(const QVariant &songOrId) const
{
    const auto id = songIdOf(songOrId);
    const Song *current = m_state.queue.currentSong();
    return id && current && current->id == *id;
}

QVariantMap PlayerController::currentVariant() const
{
    const Song *current = m_state.queue.currentSong();
    return current ? current->toVariant() : QVariantMap();
}

double PlayerController::currentId() const
{
    const Song *current = m_state.queue.currentSong();
    return current ? double(current->id) : -1.0;
}

QVariantList PlayerController::queueSongs() const
{
    return songsToVariant(m_state.queue.songs);
}

} // namespace vorela
