/*
 * Holds the player's state in memory and keeps its stored copy in step. Construction restores
 * modes and queue from the store, then wires the timers, the application's exit and the alarms.
 * Queue edits pass through setQueue, which publishes the new state, stores the queue and resets
 * the saved position when the current song changes; callers that want sound call load after it.
 * The queue is encoded on a worker, and m_queueVersion decides whether the result may still be
 * written. The position is saved by a repeating timer and when playback stops or the object goes
 * away.
 */
#include "state/player/player_controller.h"

#include "core/clock.h"
#include "core/futures.h"
#include "data/local/local_store.h"
#include "services/alarm/alarm_engine.h"
#include "services/music/song_player.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace vorela {

namespace {

const char *kQueue = "player_queue";
const char *kPosition = "player_position";
const char *kModes = "player_modes";

// Shared by the restore and by setSpeed, so a stored value meets the same rule as a new one: zero,
// negative, infinite and NaN rates are refused.
bool validSpeed(double rate)
{
    return std::isfinite(rate) && rate > 0.0;
}

} // namespace

PlayerController::PlayerController(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // The store is the one dependency without a fallback. Timers, random and clock get defaults
    // below, while alarms and library may stay unset and are checked where they are used.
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
        // The timer fires once per start, so it arms itself again for as long as music plays.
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
        // Put straight into the state: setQueue would see a change from no song to a song and
        // overwrite the saved position with 0.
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
    // The song player is destroyed after this body has run; anything it signals while going down
    // must not reach a half-destroyed controller.
    if (m_player)
        m_player->disconnect(this);
}

MusicLibraryController *PlayerController::library() const
{
    return m_deps.library ? m_deps.library() : nullptr;
}

void PlayerController::setState(MusicPlayerState state)
{
    // Assigned before the signal, so that a slot reading state() already sees the new values.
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
        // Changes during an encode collapse into one more write. If edits two and three arrive
        // while the first is encoded, the first result is dropped and a single new encode takes
        // the queue as edit three left it.
        m_queueWriteWanted = true;
        return;
    }
    // A queue of thousands of songs is megabytes of JSON: it is made, encoded and freed on a worker, and only
    // the write of its frame is left to this thread; the store keeps no copy of it in memory (it is read back
    // only at the next start).
    m_queueWriting = true;
    const quint64 generation = m_deps.store->generation();
    // The worker gets its own copy of the queue and never touches m_state, which this thread may
    // change meanwhile.
    whenFinished(this, QtConcurrent::run([queue = m_state.queue] {
                     return LocalStore::encodeMeta(QLatin1String(kQueue), queue.toJson());
                 }),
                 [this, version, generation](QFuture<QByteArray> future) {
                     // Cleared before writeQueue is called again; otherwise that call would only
                     // set the wanted flag and start no encode.
                     m_queueWriting = false;
                     if (std::exchange(m_queueWriteWanted, false)) {
                         writeQueue(); // the newest wins; this one is never written
                         return;
                     }
                     // The version moves on when writeQueueNow or a forgetting stop ran during the
                     // encode. Writing this frame then would put an outdated queue over the newer
                     // value.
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
    // Makes the result of an encode in flight stale. m_queueWriting stays as it is until that
    // worker answers, so a change before then still waits its turn.
    ++m_queueVersion;
    m_queueWriteWanted = false;
    try {
        // An empty queue is stored as null, which the constructor reads as nothing stored, without
        // a warning.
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
    // Between a change of song and the end of its open, the player still reports the song before;
    // without the id check that place would be saved for the new song. The empty check comes first
    // because currentSong() is dereferenced.
    if (m_player && !m_state.queue.isEmpty() && m_loadedId && *m_loadedId == m_state.queue.currentSong()->id)
        writePosition(m_player->positionMs());
}

qint64 PlayerController::savedPositionMs() const
{
    const Json stored = m_deps.store->get(QLatin1String(kPosition));
    if (stored.is_number_integer())
        return std::max<qint64>(0, stored.get<qint64>());
    // A fractional number is cut to whole milliseconds, 1500.7 to 1500, and a negative one becomes
    // 0. Infinite values and other types fall through to 0.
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
    // With a length of 180000, a reported 180250 is shown as 180000. With the length unknown (0)
    // there is no upper bound.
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
    // Compared by id and decided before setState, which replaces the queue that `before` points
    // into. An edit that keeps the same current song leaves its position and its counted flag
    // alone.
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

void PlayerController::jumpTo(int index)
{
    if (m_state.queue.isEmpty())
        return;
    cancelFade();
    setQueue(m_state.queue.jumpTo(index));
    // Jumping to the song that is already current changes no id, so setQueue leaves its position;
    // the explicit 0 makes it start over all the same.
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
    // Read before setQueue fills the queue. Only the first song starts playback; later ones leave
    // the playing song undisturbed.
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
    // Steps off, all, one and back to off.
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
    // Without a song player yet, the state alone is enough: ensurePlayer hands it the speed on
    // creation.
    if (m_player)
        m_player->setSpeed(rate);
    writeModes();
    return true;
}

void PlayerController::stop(bool forget)
{
    m_sleepTimer->stop();
    cancelFade();
    // Must come before the player stops and before m_loadedId is reset, since savePosition writes
    // nothing without a loaded id.
    savePosition();
    m_pendingAutoplay = false;
    m_starting = false;
    m_pendingSeek.reset();
    ++m_loadAttempt; // an open under way is answered to nobody
    if (m_player)
        m_player->stop();
    m_saveTimer->stop();
    // Runs on leaving the function, after the store is updated, so that listeners of a forgetting
    // stop read position 0 and not the old place.
    const auto told = qScopeGuard([this] { emit positionChanged(positionMs()); });
    MusicPlayerState next = m_state;
    next.playing = false;
    next.loading = false;
    next.pausedByAlarm = false;
    next.sleepAt.reset();
    next.sleepAfterSong = false;
    next.stopped = true;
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
    // The map points into `songs`, which outlives this call. If an id occurs twice, the later
    // entry gives the names.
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
    // Both lists are renamed, so that a song reads the same in either of them.
    queue.songs = renamed(queue.songs, changed);
    queue.original = renamed(queue.original, changed);
    // Skipped when nothing differs, which saves encoding and storing the whole queue again. Ids
    // are untouched, so the song goes on from its place.
    if (changed)
        setQueue(queue);
}

void PlayerController::forgetAccount()
{
    // Goes first, as it still saves the position before it erases it with the queue.
    stop(true);
    // Lets a song that failed before be reported again.
    m_reportedFailures.clear();
    MusicPlayerState next = m_state;
    next.repeat = PlayerRepeat::off;
    next.speed = 1.0;
    setState(std::move(next));
    if (m_player)
        m_player->setSpeed(1.0);
    try {
        // Null makes the next start take the default modes without a warning.
        m_deps.store->set(QLatin1String(kModes), Json(nullptr));
    } catch (const std::exception &e) {
        qWarning("Player: could not forget the modes (%s)", e.what());
    }
}

} // namespace vorela

#include "moc_player_controller.cpp"
