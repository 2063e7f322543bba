#pragma once

// The one object that plays music: owns the song player and the play queue, holds repeat, speed and the sleep
// timer, restores the queue, the position and the modes from `meta` after a restart, skips songs that do not
// open, counts plays in the library, holds playback while an alarm rings, fades out when the sleep timer runs
// out and forgets everything as the account signs out. Process-wide; it reaches the (account-bound) library
// through a function at each call.

#include "core/one_shot_timer.h"
#include "services/music/play_queue.h"
#include "services/music/song.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace vorela {

class AlarmEngine;
class Clock;
class LocalStore;
class MusicLibraryController;
class SongPlayer;

struct MusicPlayerState
{
    PlayQueue queue;
    bool playing = false;
    bool loading = false;
    PlayerRepeat repeat = PlayerRepeat::off;
    double speed = 1.0;
    std::optional<QDateTime> sleepAt;
    bool sleepAfterSong = false;
    // Playback is held for a ringing alarm: set while an alarm rings over music that played or was about to,
    // kept after the alarm ends until the song player reports playing or the resume fails.
    bool pausedByAlarm = false;
    // Nothing is open to resume: stopped, or every song of the queue failed in a row (the last one maybe
    // while it played). Cleared by the next open.
    bool stopped = false;

    std::optional<Song> current() const { return queue.current(); }
};

class PlayerController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasSong READ hasSong NOTIFY stateChanged)
    // The current song as Song::toVariant gives it (empty map without one).
    Q_PROPERTY(QVariantMap current READ currentVariant NOTIFY stateChanged)
    // The current song's id, -1 without one: what a row compares itself with.
    Q_PROPERTY(double currentId READ currentId NOTIFY stateChanged)
    Q_PROPERTY(QVariantList queueSongs READ queueSongs NOTIFY stateChanged)
    Q_PROPERTY(int queueIndex READ queueIndex NOTIFY stateChanged)
    Q_PROPERTY(int queueLength READ queueLength NOTIFY stateChanged)
    Q_PROPERTY(bool shuffled READ shuffled NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // "off", "all" or "one".
    Q_PROPERTY(QString repeat READ repeatText NOTIFY stateChanged)
    Q_PROPERTY(double speed READ speed NOTIFY stateChanged)
    // When the sleep timer runs out; invalid when it is not set.
    Q_PROPERTY(QDateTime sleepAt READ sleepAtValue NOTIFY stateChanged)
    Q_PROPERTY(bool sleepAfterSong READ sleepAfterSong NOTIFY stateChanged)
    Q_PROPERTY(bool pausedByAlarm READ pausedByAlarm NOTIFY stateChanged)
    Q_PROPERTY(bool stopped READ stopped NOTIFY stateChanged)
    // The song player's position (250 ms apart while playing), or the saved one before it exists.
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY positionChanged)
    // The current song's length, 0 while unknown.
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds saveInterval{10'000};
    static constexpr std::chrono::milliseconds fadeStep{1'000};
    static constexpr qint64 previousRestartMs = 3'000;

    struct Dependencies
    {
        LocalStore *store = nullptr;
        AlarmEngine *alarms = nullptr;
        const Clock *clock = nullptr;
        // The library of the signed-in account, asked at each call (may answer null).
        std::function<MusicLibraryController *()> library;
        // Makes the song player on first need; unset: the Qt Multimedia one.
        std::function<std::unique_ptr<SongPlayer>()> createPlayer;
        // "sleep", "fade" and "save"; unset: event-loop timers.
        OneShotTimerFactory timers;
        PlayQueue::Random random;
    };

    explicit PlayerController(Dependencies dependencies, QObject *parent = nullptr);
    ~PlayerController() override;

    const MusicPlayerState &state() const { return m_state; }
    SongPlayer *songPlayer() const { return m_player.get(); }

    void playList(const QList<Song> &songs, int index = 0, bool shuffle = false);
    void addToQueue(const Song &song);
    void playNext(const Song &song);
    void seek(qint64 positionMs);
    // Arms the timer for that long, or with nothing disarms it (and the end-of-song stop).
    void setSleepTimer(std::optional<std::chrono::milliseconds> duration);

    // QML forms; songs are maps of Song::toVariant.
    Q_INVOKABLE void playList(const QVariantList &songs, int index = 0, bool shuffle = false);
    // The songs of a SongListModel, from its row `index`.
    Q_INVOKABLE void playRows(QObject *songList, int index = 0, bool shuffle = false);
    Q_INVOKABLE void addToQueue(const QVariant &song);
    Q_INVOKABLE void playNext(const QVariant &song);
    Q_INVOKABLE void seekTo(double positionMs) { seek(qint64(positionMs)); }
    // Minutes; 0 or less disarms.
    Q_INVOKABLE void setSleepTimerMinutes(int minutes);
    Q_INVOKABLE void cancelSleepTimer() { setSleepTimer(std::nullopt); }

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void jumpTo(int index);
    Q_INVOKABLE void moveInQueue(int from, int to);
    Q_INVOKABLE void removeFromQueue(int index);
    Q_INVOKABLE void toggleShuffle();
    Q_INVOKABLE void cycleRepeat();
    // Refuses a rate that is not a finite number above 0.
    Q_INVOKABLE bool setSpeed(double rate);
    Q_INVOKABLE void sleepAfterThisSong();
    Q_INVOKABLE void stop(bool forget = false);
    Q_INVOKABLE bool isCurrent(const QVariant &songOrId) const;

    // The queue's songs take the titles, artists and albums these songs (the library's, after a scan read their
    // tags) give them; one look-up per queued song.
    void takeNamesFrom(const QList<Song> &songs);

    // Sign-out: stops, forgets the queue and the position, and puts repeat and speed back to off and 1.0.
    void forgetAccount();

    bool hasSong() const { return !m_state.queue.isEmpty(); }
    QVariantMap currentVariant() const;
    double currentId() const;
    QVariantList queueSongs() const;
    int queueIndex() const { return int(m_state.queue.index); }
    int queueLength() const { return int(m_state.queue.songs.size()); }
    bool shuffled() const { return m_state.queue.shuffled; }
    bool playing() const { return m_state.playing; }
    bool loading() const { return m_state.loading; }
    QString repeatText() const { return repeatName(m_state.repeat); }
    double speed() const { return m_state.speed; }
    QDateTime sleepAtValue() const { return m_state.sleepAt.value_or(QDateTime()); }
    bool sleepAfterSong() const { return m_state.sleepAfterSong; }
    bool pausedByAlarm() const { return m_state.pausedByAlarm; }
    bool stopped() const { return m_state.stopped; }
    qint64 positionMs() const;
    qint64 durationMs() const;
    // The stored position (player_position), 0 when absent.
    qint64 savedPositionMs() const;
    // Playback is about to start: a song opens to play, or the player was told to play and has not said it
    // plays yet. The media keys show that as playing, so that an open between two songs is no pause.
    bool aboutToPlay() const { return (m_state.loading && m_pendingAutoplay) || m_starting; }

signals:
    void stateChanged();
    void positionChanged(qint64 positionMs);
    // A seek the user asked for (MPRIS reports it).
    void seeked(qint64 positionMs);
    // A song that did not open, for the screens' message; once per song.
    void openFailed(const QString &message);

private:
    void setState(MusicPlayerState state);
    void setQueue(const PlayQueue &queue);
    void writeQueue();
    // Writes the newest queue now, on this thread (at exit, with nothing left in flight).
    void writeQueueNow();
    void writeModes();
    void writePosition(qint64 ms);
    void savePosition();
    void ensurePlayer();
    void load(bool autoplay, qint64 positionMs);
    void loadAnswered(quint64 attempt, const Song &song, const std::optional<QString> &error);
    void startPlayback();
    bool alarmRinging() const;
    void onAlarm(bool ringing);
    void onPlayerState(bool playing, bool completed);
    void onPosition(qint64 positionMs);
    void onDuration(qint64 durationMs, const QString &uri);
    void onPlayerFailed(const QString &error);
    // A song that did not open, or failed while open: told once, then the next one (while not every song of
    // the queue failed in a row).
    void skipFailed(const Song &song, const QString &error, bool autoplay);
    void endOfSong();
    void fallAsleep();
    void fadeTick();
    void cancelFade();
    void setHeld(bool held);
    MusicLibraryController *library() const;

    Dependencies m_deps;
    MusicPlayerState m_state;
    std::unique_ptr<SongPlayer> m_player;
    std::unique_ptr<OneShotTimer> m_sleepTimer;
    std::unique_ptr<OneShotTimer> m_fadeTimer;
    std::unique_ptr<OneShotTimer> m_saveTimer;
    std::optional<qint64> m_loadedId; // the song the song player holds, after a successful load
    quint64 m_loadAttempt = 0;
    bool m_pendingAutoplay = false;
    bool m_starting = false;
    std::optional<qint64> m_pendingSeek; // a seek asked while the song opened
    bool m_wasCompleted = false;
    bool m_counted = false;
    int m_failures = 0;
    bool m_fading = false;
    double m_fadeVolume = 1.0;
    QSet<qint64> m_reportedFailures;
    // The stored queue is made on a worker: at most one write in flight; a change meanwhile asks for one more,
    // of the newest queue, and the one in flight is dropped unwritten.
    bool m_queueWriting = false;
    bool m_queueWriteWanted = false;
    quint64 m_queueVersion = 0;
};

} // namespace vorela
