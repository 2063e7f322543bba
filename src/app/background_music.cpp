#include "app/background_music.h"

#include "core/futures.h"
#include "core/startup_phase.h"
#include "services/alarm/alarm_engine.h"
#include "services/app_lifecycle.h"
#include "state/music/music_controller.h"
#include "state/player/player_controller.h"
#include "state/shared/services.h"

#include "services/media_playback.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace vorela {

namespace {

QPointer<AppLifecycle> s_musicLifecycle;

std::function<std::unique_ptr<BackgroundPlayer>()> &playerFactory()
{
    static std::function<std::unique_ptr<BackgroundPlayer>()> factory;
    return factory;
}

// The media pipeline (and the sound system behind it) is only made for the first track set: most starts play
// no background music, and making it costs more than the rest of the shell.
class MediaPlayer : public BackgroundPlayer
{
public:
    ~MediaPlayer() override
    {
        if (m_player)
            m_player->stop();
    }

    bool playing() const override { return m_player && m_player->state() == MediaPlayback::State::Playing; }
    void stop() override
    {
        if (m_player)
            m_player->stop();
    }
    void setSource(const QString &path) override
    {
        const QFileInfo file(path);
        if (!file.isFile() || !file.isReadable())
            throw Error(QStringLiteral("the chosen file is missing: %1").arg(path));
        ensureMade();
        m_player->setSource(QUrl::fromLocalFile(path));
    }
    void setVolume(double volume) override
    {
        m_volume = float(volume);
        if (m_player)
            m_player->setVolume(m_volume);
    }
    void play() override
    {
        if (m_player)
            m_player->play();
    }
    void pause() override
    {
        if (m_player)
            m_player->pause();
    }
    qint64 positionMs() const override { return m_player ? m_player->position() : 0; }

private:
    void ensureMade()
    {
        if (m_player)
            return;
        m_player = makeMediaPlayback();
        m_player->setVolume(m_volume);
        m_player->setLoops(MediaPlayback::infiniteLoops);
        m_player->onError = [this](int, const QString &text) {
            if (onError)
                onError(text);
        };
    }

    std::unique_ptr<MediaPlayback> m_player;
    float m_volume = 1.0f;
};

} // namespace

std::unique_ptr<BackgroundPlayer> makeMediaPlayer()
{
    return std::make_unique<MediaPlayer>();
}

BackgroundMusic::BackgroundMusic(std::unique_ptr<BackgroundPlayer> player, std::function<Conditions()> read)
    : m_player(std::move(player)), m_read(std::move(read)), m_queue(QStringLiteral("BackgroundMusic"), [this] { apply(); })
{
    // A source that turns out not to open: silent now, loaded again on the next update.
    m_player->onError = [this](const QString &error) {
        qWarning().noquote() << "BackgroundMusic:" << error;
        m_loadedPath.clear();
    };
}

bool BackgroundMusic::shouldPlay(const Conditions &c)
{
    return c.enabled && !c.path.isEmpty() && c.active && !c.alarmRinging && !c.playerPlaying
           && !c.playerPausedByAlarm;
}

void BackgroundMusic::update()
{
    try {
        m_queue.request();
    } catch (...) {
        qWarning().noquote() << "BackgroundMusic:" << describeFailure(std::current_exception());
    }
}

void BackgroundMusic::apply()
{
    const Conditions conditions = m_read();
    if (!shouldPlay(conditions)) {
        if (m_player->playing())
            m_player->pause(); // the loaded file is kept, to continue where it paused
        return;
    }
    if (m_loadedPath != conditions.path) {
        m_player->stop();
        m_loadedPath.clear();
        m_player->setSource(conditions.path);
        m_loadedPath = conditions.path;
    }
    m_player->setVolume(conditions.volume);
    if (!m_player->playing())
        m_player->play();
}

BackgroundMusicHost::BackgroundMusicHost(QObject *parent) : QObject(parent), m_lifecycle(s_musicLifecycle)
{
    auto player = playerFactory() ? playerFactory()() : makeMediaPlayer();
    QPointer<BackgroundMusicHost> self(this);
    m_music = std::make_unique<BackgroundMusic>(std::move(player), [this] {
        BackgroundMusic::Conditions c;
        Services *services = Services::instance();
        if (services) {
            const MusicSettings &settings = services->music().settings();
            c.enabled = settings.enabled;
            c.path = settings.path.value_or(QString());
            c.volume = settings.volume;
            c.playerPlaying = services->player().playing();
            c.playerPausedByAlarm = services->player().pausedByAlarm();
            // Asked at each run rather than remembered from the engine's signal: its other listeners (the music
            // player pausing for the alarm) may run first and ask for an update before this host has heard of
            // the alarm. And an alarm may already ring when the host is made: the signal has no replay.
            c.alarmRinging = !services->alarms().ringing().isEmpty();
        }
        if (m_lifecycle) {
            const AppLifecycle::State state = m_lifecycle->state();
            c.active = state == AppLifecycle::State::Resumed || state == AppLifecycle::State::Inactive;
        }
        return c;
    });
    if (Services *services = Services::instance()) {
        connect(&services->alarms(), &AlarmEngine::ringingChanged, this, &BackgroundMusicHost::update);
        connect(&services->player(), &PlayerController::stateChanged, this, &BackgroundMusicHost::update);
        connect(services, &Services::accountStateReset, this, [this] {
            followMusicSettings();
            update();
        });
        followMusicSettings();
    }
}

BackgroundMusicHost::~BackgroundMusicHost() = default;

void BackgroundMusicHost::setLifecycle(AppLifecycle *lifecycle)
{
    s_musicLifecycle = lifecycle;
}

void BackgroundMusicHost::setPlayerFactory(std::function<std::unique_ptr<BackgroundPlayer>()> factory)
{
    playerFactory() = std::move(factory);
}

void BackgroundMusicHost::followMusicSettings()
{
    disconnect(m_settingsConnection);
    if (Services *services = Services::instance())
        m_settingsConnection = connect(&services->music(), &MusicController::settingsChanged, this,
                                       &BackgroundMusicHost::update);
}

void BackgroundMusicHost::start()
{
    // Its player (and the sound module under it) is not needed for the start-up's first frame.
    StartupPhase::instance().whenSettled(this, [this] { startNow(); });
}

void BackgroundMusicHost::startNow()
{
    if (m_started) {
        update();
        return;
    }
    // The start-up hands its adapter over after the interface has loaded; by the first update it is there.
    if (!m_lifecycle && s_musicLifecycle) {
        m_lifecycle = s_musicLifecycle;
        connect(m_lifecycle, &AppLifecycle::stateChanged, this, &BackgroundMusicHost::update);
    } else if (m_lifecycle && !m_started) {
        connect(m_lifecycle, &AppLifecycle::stateChanged, this, &BackgroundMusicHost::update);
    }
    m_started = true;
    update();
}

void BackgroundMusicHost::update()
{
    if (!m_started)
        return;
    m_music->update();
    if (playing() != std::exchange(m_wasPlaying, playing()))
        emit playingChanged();
}

bool BackgroundMusicHost::playing() const
{
    return m_music->player().playing();
}

} // namespace vorela

#include "moc_background_music.cpp"
