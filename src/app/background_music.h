#pragma once

// The background music's player and the rule it follows: the chosen track loops while the music is on with a
// track, the application is active (resumed or inactive), no alarm rings, and the music player neither plays nor
// holds a song an alarm paused (it resumes that song itself once the alarm ends). Every change of these calls
// update(); runs never nest: a request made during a run runs once after it, with the latest conditions. A run
// that fails prints one "BackgroundMusic: " line and never stops the next one.

#include "core/rerun_queue.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>


namespace vorela {

class AppLifecycle;

// The looping player, behind an interface so the rule can be tested without sound. Calls return at once.
class BackgroundPlayer
{
public:
    virtual ~BackgroundPlayer() = default;
    virtual bool playing() const = 0;
    virtual void stop() = 0;
    // Throws when the file cannot be set as the source.
    virtual void setSource(const QString &path) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Where the loop is, for the shell's own test of real playback.
    virtual qint64 positionMs() const { return 0; }
    // Reported later, when the player finds it cannot open or decode its source.
    std::function<void(const QString &error)> onError;
};

// The media module's player, looping forever.
std::unique_ptr<BackgroundPlayer> makeMediaPlayer();

class BackgroundMusic
{
public:
    struct Conditions
    {
        bool enabled = false;
        QString path; // empty: no track
        double volume = 0.5;
        bool active = true;
        bool alarmRinging = false;
        bool playerPlaying = false;
        bool playerPausedByAlarm = false;
    };

    BackgroundMusic(std::unique_ptr<BackgroundPlayer> player, std::function<Conditions()> read);

    static bool shouldPlay(const Conditions &conditions);
    void update();
    BackgroundPlayer &player() { return *m_player; }
    const QString &loadedPath() const { return m_loadedPath; }

private:
    void apply();

    std::unique_ptr<BackgroundPlayer> m_player;
    std::function<Conditions()> m_read;
    QString m_loadedPath;
    RerunQueue m_queue;
};

// The element the shell places: follows the account's music settings, the lifecycle the start-up made, the alarm
// engine's ringing set and the music player, and owns the player for as long as it lives.
class BackgroundMusicHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)

public:
    explicit BackgroundMusicHost(QObject *parent = nullptr);
    ~BackgroundMusicHost() override;

    // The start-up's lifecycle adapter; without one the application counts as active.
    static void setLifecycle(AppLifecycle *lifecycle);
    // Tests hand in a fake player before the host is made.
    static void setPlayerFactory(std::function<std::unique_ptr<BackgroundPlayer>()> factory);

    // The first update, on the shell's completion (once the start-up's first frame is up).
    Q_INVOKABLE void start();
    bool playing() const;
    BackgroundMusic *music() const { return m_music.get(); }

signals:
    void playingChanged();

private:
    void startNow();
    void update();
    void followMusicSettings();

    std::unique_ptr<BackgroundMusic> m_music;
    QPointer<AppLifecycle> m_lifecycle;
    QMetaObject::Connection m_settingsConnection;
    bool m_started = false;
    bool m_wasPlaying = false;
};

} // namespace vorela
