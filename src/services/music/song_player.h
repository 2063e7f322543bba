#pragma once

// The thin layer between the player controller and the media module: one player playing local files, a
// 250 ms position poll while it plays, and the flags the controller relies on (completed: the song played to
// its end and was not played, sought or reloaded since; loaded: a load has succeeded at least once).

#include "core/one_shot_timer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace vorela {

class MediaPlayback;

class SongPlayer : public QObject
{
    Q_OBJECT
public:
    // The answer of a load: nothing on success, else the reason.
    using LoadAnswer = std::function<void(const std::optional<QString> &error)>;

    virtual bool playing() const = 0;
    virtual qint64 positionMs() const = 0;
    virtual bool completed() const = 0;
    virtual bool loaded() const = 0;
    virtual double volume() const = 0;

    // Opens the file of a file URI at a position without playing. A later load supersedes this one: its
    // answer is then never given.
    virtual void load(const QString &uri, qint64 positionMs, LoadAnswer answer) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;
    virtual void stop() = 0;
    virtual void setSpeed(double rate) = 0;
    virtual void setVolume(double volume) = 0;

signals:
    // Every change of the playing state and every completion.
    void stateChanged(bool playing, bool completed);
    void positionChanged(qint64 positionMs);
    // The length of the file at `uri` as the media backend reports it (maybe after the load has answered, and
    // maybe after another file's load began: the address says which file it was measured on).
    void durationChanged(qint64 durationMs, const QString &uri);
    // The open file failed while it played or stood open (it vanished, was cut, or stopped decoding).
    void failed(const QString &error);

protected:
    using QObject::QObject;
};

class MediaSongPlayer final : public SongPlayer
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds loadTimeout{10'000};
    // How long a song may be said to play with its position standing still before it is opened again (and,
    // the second time, fails).
    static constexpr std::chrono::milliseconds stillLimit{1'000};

    explicit MediaSongPlayer(OneShotTimerFactory timers = qtOneShotTimer, QObject *parent = nullptr);
    ~MediaSongPlayer() override;

    bool playing() const override;
    qint64 positionMs() const override { return m_position; }
    bool completed() const override { return m_completed; }
    bool loaded() const override { return m_loaded; }
    double volume() const override;

    void load(const QString &uri, qint64 positionMs, LoadAnswer answer) override;
    void play() override;
    void pause() override;
    void seek(qint64 positionMs) override;
    void stop() override;
    void setSpeed(double rate) override;
    void setVolume(double volume) override;

    MediaPlayback *mediaPlayer() const { return m_player.get(); }

    // A file URI's local path; nothing for any other address.
    static std::optional<QString> localPathOf(const QString &uri);

private:
    void connectPlayer();
    void replacePlayer();
    void answerLoad(const std::optional<QString> &error);
    void failOpen(const QString &error);
    // Fails the open file when it vanished or was cut; true when it did.
    bool checkIntact();
    // Until the song sounds: whether its position moves, and what to do when it stands still.
    void watchStart();
    // A seek or an open aims at a place; a backend position far from it is one from before (false).
    void aimAt(qint64 positionMs);
    bool settledAt(qint64 backendMs);
    // An end of the media the backend tells is the song's own end (not one told just after an open or a seek).
    bool endIsReal() const;
    // Opens the stuck song again at `at` and plays it, once; the second time it fails.
    void reopenStuck(qint64 at);
    // The playing song again from its start, on a new pipeline.
    void restartFromTop();
    // The song's file opened on a new pipeline and played from `at`.
    void openAfresh(qint64 at);
    void publish();
    // The file opened last is still there, at least as long as it was at the open.
    bool fileIntact() const;

    std::unique_ptr<MediaPlayback> m_player;
    float m_volume = 1.0f;
    QTimer *m_poll = nullptr;
    QTimer *m_watch = nullptr; // the file's check while it plays
    std::unique_ptr<OneShotTimer> m_loadTimer;
    LoadAnswer m_pending;
    QString m_uri; // the address of the last load
    QString m_openedPath;
    qint64 m_openedSize = -1; // of the file at m_openedPath as the load began; -1: not known, not checked
    quint64 m_openedDevice = 0;
    quint64 m_openedInode = 0;
    qint64 m_pendingPosition = 0;
    qint64 m_position = 0;
    bool m_completed = false;
    bool m_loaded = false;
    bool m_failed = false;
    double m_rate = 1.0;
    bool m_sounding = false; // the backend plays and its position has moved since
    bool m_soundedSinceOpen = false;
    bool m_playedOnAnEnd = false; // an end told too early was played on since the open
    bool m_wantPlay = false; // told to play (and not paused, stopped or given another file since)
    qint64 m_startFrom = 0;
    QElapsedTimer m_startClock;
    std::optional<qint64> m_target;
    QElapsedTimer m_targetClock;
    bool m_reopened = false;  // the stuck song was opened again once
    bool m_reopening = false; // ... and that open is under way
    qint64 m_reopenAt = 0;
    qint64 m_lastReport = -1;   // the backend's last position report while playing
    QElapsedTimer m_stillClock; // ... since when it stands there
};

} // namespace vorela
