// The media module: the one place that links Qt Multimedia. The program loads it on the first player it makes
// (services/media_playback.cpp) and reaches it only through the MediaPlayback contract.
//
// Endless loops are not left to Qt's loop count. On Qt 6.4 neither backend keeps one: the GStreamer backend (the
// default here) loops with a flushing seek to 0 at each end of the media, after which PulseAudio's sink element
// reports a clock gone backwards (an internal time wrapped to millions of hours), "corrects" that skew, and writes
// its samples where the sound server refuses them ("Failed to push data into queue"): the player reports that it
// plays while nothing is heard after one to a few passes. The FFmpeg backend ignores the loop count and stops after
// one pass. So a player asked for endless loops decodes its sound once (QAudioDecoder) and feeds the decoded
// samples round and round to an audio sink of its own, on a thread of its own: gapless, and no repeat depends on
// the interface thread or on an end-of-media event. A sound too long to keep decoded loops by opening its file
// again at each end (a gap of a few hundred milliseconds there). Everything else plays on a QMediaPlayer as it is.
//
//
// No QMediaPlayer lives on the interface thread. Qt 6.4's GStreamer backend links the decoder's pads to the output
// on GStreamer's streaming thread while a file opens, and the thread that set the source, seeks or changes the
// state meanwhile may wait on that thread while it waits on it: setSource itself ends with a seek that now and
// then meets its own file's pads linking, on a loaded machine often. Such a thread never comes back. So each
// source opens on a QMediaPlayer of its own (PlayerHost) that lives on the module's media thread; the interface
// thread only posts to it and reads what it last reported. An open that does not answer within a few seconds
// leaves that thread behind, stuck, and is made again on a new one. The player before is muted and let go, and
// deleted only once its open has settled. Whatever is asked of a player while it opens (play, pause, stop, a
// position, a rate) is kept and done once the open has settled, the latest wish of each kind winning.

#include "media/media_tags.h"
#include "media/sound_loop.h"
#include "services/media_playback.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace {

using vorela::MediaPlayback;
using vorela::SinkSide;
using vorela::SoundThread;
using vorela::kMaxLoopBytes;
using vorela::loopFormat;
using vorela::reportSilenceOnce;
using vorela::soundThread;

// How long an open let go of may take to settle before its player is given up on (kept, not deleted: deleting
// a pipeline whose streaming thread is stuck would stop the media thread with it).
constexpr int kSettleLimitMs = 30'000;

bool openSettled(QMediaPlayer::MediaStatus status)
{
    return status != QMediaPlayer::NoMedia && status != QMediaPlayer::LoadingMedia;
}

// The thread every QMediaPlayer lives on: one for all of them, so that the backend is used from one thread at a
// time as it was on the interface thread (its sound-server sink frees the connection its instances share when the
// last one closes, and another thread setting up its own sink meanwhile crashed the sound library). When a player
// on it is stuck in the backend, the thread is left behind with it and the next player gets a new one.
// (Both run on the interface thread.)
QObject *&currentMediaHome()
{
    static QObject *home = nullptr; // lives on the media thread
    return home;
}
QObject *mediaHome()
{
    QObject *&home = currentMediaHome();
    if (!home) {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("media"));
        home = new QObject;
        home->moveToThread(thread);
        thread->start();
    }
    return home;
}

// The media thread `home` stands for is stuck: no new player goes there.
void leaveMediaHome(QObject *home)
{
    if (currentMediaHome() == home)
        currentMediaHome() = nullptr;
}

// What a player host last saw of its player, and how many of the jobs posted to it it has done.
struct PlayerReport
{
    quint64 done = 0;
    QMediaPlayer::PlaybackState state = QMediaPlayer::StoppedState;
    QMediaPlayer::MediaStatus status = QMediaPlayer::NoMedia;
    qint64 position = 0;
    qint64 duration = 0;
    QMediaPlayer::Error error = QMediaPlayer::NoError;
    QString errorString;
    quint64 errors = 0; // errors the player has told
};

// One QMediaPlayer for one source, on the media thread. Everything but start(), setTell(), leaveThread() and
// post() runs on that thread; the reports go to `tell` there, which passes them on to the interface thread.
class PlayerHost : public std::enable_shared_from_this<PlayerHost>
{
public:
    using Job = std::function<void(PlayerHost &)>;

    // Before the first post: where the reports go (called on the host's thread).
    static std::shared_ptr<PlayerHost> start()
    {
        auto host = std::make_shared<PlayerHost>();
        host->m_home = mediaHome();
        return host;
    }

    void setTell(std::function<void(const PlayerReport &)> tell) { m_tell = std::move(tell); }
    // The media thread is stuck on this player: the next players go to a new one.
    void leaveThread() { leaveMediaHome(m_home); }

    // From the interface thread: `job` runs on the host's thread, in the order posted, then a report follows.
    void post(Job job)
    {
        QMetaObject::invokeMethod(
            m_home,
            [self = shared_from_this(), job = std::move(job)] {
                job(*self);
                ++self->m_done;
                self->report();
            },
            Qt::QueuedConnection);
    }

    void open(const QUrl &source, const QAudioDevice &device, int loops, double rate, float volume, bool muted)
    {
        m_player = new QMediaPlayer;
        m_output = new QAudioOutput(device, m_player);
        m_output->setVolume(volume);
        m_output->setMuted(muted);
        m_player->setAudioOutput(m_output);
        m_player->setPlaybackRate(rate);
        m_player->setLoops(loops);
        m_rate = rate;
        m_ticks = new QTimer(m_player);
        m_ticks->setInterval(50);
        QObject::connect(m_ticks, &QTimer::timeout, m_player, [this] {
            if (m_player->position() != m_told)
                report();
        });
        QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_player, [this](QMediaPlayer::PlaybackState s) {
            if (s == QMediaPlayer::PlayingState)
                m_ticks->start();
            else
                m_ticks->stop();
            report();
        });
        QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player, [this](QMediaPlayer::MediaStatus s) {
            if (m_linking && openSettled(s))
                settled(s != QMediaPlayer::InvalidMedia);
            report();
        });
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player, [this](QMediaPlayer::Error e) {
            if (e == QMediaPlayer::NoError)
                return;
            // A failed open has settled too; what was asked of it meanwhile is not done.
            if (m_linking)
                settled(false);
            ++m_errors;
            report();
        });
        QObject::connect(m_player, &QMediaPlayer::durationChanged, m_player, [this] { report(); });
        m_linking = true;
        m_player->setSource(source);
        if (m_linking && openSettled(m_player->mediaStatus()))
            settled(m_player->mediaStatus() != QMediaPlayer::InvalidMedia);
    }

    // Play, pause or stop; kept for later while the open is under way.
    void setState(QMediaPlayer::PlaybackState state)
    {
        m_laterState.reset();
        if (!m_player)
            return;
        if (m_linking) {
            m_laterState = state;
            return;
        }
        switch (state) {
        case QMediaPlayer::PlayingState:
            m_player->play();
            break;
        case QMediaPlayer::PausedState:
            m_player->pause();
            break;
        case QMediaPlayer::StoppedState:
            m_player->stop();
            break;
        }
    }
    void setPosition(qint64 ms)
    {
        m_laterPosition.reset();
        if (!m_player)
            return;
        if (m_linking)
            m_laterPosition = ms;
        else
            m_player->setPosition(ms);
    }
    void setRate(double rate)
    {
        m_rate = rate;
        if (m_player && !m_linking)
            m_player->setPlaybackRate(rate);
    }
    void setLoops(int loops)
    {
        if (m_player)
            m_player->setLoops(loops);
    }
    void setVolume(float volume)
    {
        if (m_output)
            m_output->setVolume(volume);
    }
    void setMuted(bool muted)
    {
        if (m_output)
            m_output->setMuted(muted);
    }

    // Mutes the player and lets it go: deleted once its open has settled (up to a limit, after which it is kept:
    // deleting a pipeline whose streaming thread is stuck would stop the media thread for good).
    void finish()
    {
        m_tell = nullptr;
        QMediaPlayer *player = std::exchange(m_player, nullptr);
        QAudioOutput *output = std::exchange(m_output, nullptr);
        QObject *home = m_home;
        const auto end = [player] { delete player; }; // with its output
        if (!player) {
            end();
            return;
        }
        player->disconnect();
        output->setMuted(true);
        if (!m_linking || player->mediaStatus() != QMediaPlayer::LoadingMedia) {
            end();
            return;
        }
        // From the event loop, not from inside the player's own report; once.
        const auto later = [home, end, once = std::make_shared<bool>(false)] {
            if (!std::exchange(*once, true))
                QMetaObject::invokeMethod(home, end, Qt::QueuedConnection);
        };
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [later](QMediaPlayer::MediaStatus s) {
            if (openSettled(s))
                later();
        });
        QObject::connect(player, &QMediaPlayer::errorOccurred, player, [later](QMediaPlayer::Error e) {
            if (e != QMediaPlayer::NoError)
                later();
        });
        QTimer::singleShot(kSettleLimitMs, player, [player, later] {
            if (openSettled(player->mediaStatus())) {
                later();
                return;
            }
            qWarning().noquote() << QStringLiteral("Player: the open of %1 has not settled in %2 s; its player is kept")
                                        .arg(player->source().toString()).arg(kSettleLimitMs / 1000);
        });
    }

private:
    // The open has settled: what was asked meanwhile is done now (`apply`), from the event loop (not from inside
    // the player's own report), unless something newer was asked by then.
    void settled(bool apply)
    {
        m_linking = false;
        if (!apply) {
            m_laterState.reset();
            m_laterPosition.reset();
            return;
        }
        if (!m_laterState && !m_laterPosition && m_player->playbackRate() == m_rate)
            return;
        QMediaPlayer *player = m_player;
        QMetaObject::invokeMethod(
            player,
            [this, player] {
                if (m_player != player || m_linking)
                    return;
                if (player->playbackRate() != m_rate)
                    player->setPlaybackRate(m_rate);
                if (const auto at = std::exchange(m_laterPosition, std::nullopt))
                    player->setPosition(*at);
                if (const auto state = std::exchange(m_laterState, std::nullopt))
                    setState(*state);
                report();
            },
            Qt::QueuedConnection);
    }

    void report()
    {
        if (!m_tell)
            return;
        PlayerReport r;
        r.done = m_done;
        r.errors = m_errors;
        if (m_player) {
            r.state = m_laterState.value_or(m_player->playbackState());
            r.status = m_player->mediaStatus();
            r.position = m_laterPosition.value_or(m_player->position());
            r.duration = m_player->duration();
            r.error = m_player->error();
            r.errorString = m_player->errorString();
        }
        m_told = r.position;
        m_tell(r);
    }

    std::function<void(const PlayerReport &)> m_tell;
    QObject *m_home = nullptr; // lives on the media thread: the jobs' context
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QTimer *m_ticks = nullptr; // position reports while playing
    qint64 m_told = -1;
    quint64 m_done = 0;
    quint64 m_errors = 0;
    double m_rate = 1.0;
    // The open is under way (its pads may still be linking): the player is asked nothing but its volume until
    // it settles, and what is asked meanwhile waits here.
    bool m_linking = false;
    std::optional<QMediaPlayer::PlaybackState> m_laterState;
    std::optional<qint64> m_laterPosition;
};

// QAudioDecoder's errors as QMediaPlayer numbers them (the contract's codes).
int playerErrorOf(QAudioDecoder::Error error)
{
    switch (error) {
    case QAudioDecoder::NoError:
        return int(QMediaPlayer::NoError);
    case QAudioDecoder::ResourceError:
        return int(QMediaPlayer::ResourceError);
    case QAudioDecoder::AccessDeniedError:
        return int(QMediaPlayer::AccessDeniedError);
    case QAudioDecoder::FormatError:
    case QAudioDecoder::NotSupportedError:
        break;
    }
    return int(QMediaPlayer::FormatError);
}

class QtMediaPlayback final : public MediaPlayback
{
public:
    QtMediaPlayback() : m_link(std::make_shared<Link>(Link{this})) {}
    ~QtMediaPlayback() override
    {
        m_link.reset();
        dropLoop();
        retireHost();
    }

    void setSource(const QUrl &source) override
    {
        dropLoop();
        m_source = source;
        m_error = noError;
        m_errorString.clear();
        m_mode = modeFor(source);
        m_once = m_mode == Mode::Loop && m_loops != infiniteLoops;
        if (m_mode == Mode::Player) {
            m_restarting = false;
            // The player ignores the source it already has; any other is opened from its start, on a player of
            // its own.
            if (m_host && m_hostSource == source)
                return;
            m_wantState.reset();
            m_wantPosition.reset();
            m_reopens = 0;
            retireHost();
            setState(State::Stopped);
            if (source.isEmpty()) {
                setStatus(Status::NoMedia);
                return;
            }
            openHost(source);
            setStatus(Status::Loading);
            return;
        }
        retireHost();
        setState(State::Stopped);
        if (source.isEmpty()) {
            setStatus(Status::NoMedia);
            return;
        }
        setStatus(Status::Loading);
        startDecoding();
    }
    QUrl source() const override { return m_source; }

    void play() override
    {
        if (m_mode == Mode::Player) {
            if (!m_source.isEmpty() && QMediaDevices::defaultAudioOutput().isNull())
                reportSilenceOnce(QStringLiteral("there is no audio output device"));
            toHostState(QMediaPlayer::PlayingState);
            return;
        }
        if (m_source.isEmpty() || m_status == Status::Invalid)
            return;
        if (m_once && m_status == Status::EndOfMedia) {
            // Played through: again from its start.
            seekLoop(0);
            setStatus(Status::Loaded);
        }
        setState(State::Playing);
        if (m_decoded)
            sound();
    }
    void pause() override
    {
        if (m_mode == Mode::Player) {
            toHostState(QMediaPlayer::PausedState);
            return;
        }
        if (m_source.isEmpty() || m_status == Status::Invalid)
            return;
        if (m_sinkRunning && !m_sinkSuspended) {
            m_sinkSuspended = true;
            m_side->device()->hold(true);
            onSink([](SinkSide *side) { side->suspend(); });
        }
        if (m_silentRunning) {
            m_pendingOffset = silentOffset();
            m_silentRunning = false;
        }
        setState(State::Paused);
    }
    void stop() override
    {
        if (m_mode == Mode::Player) {
            m_restarting = false;
            toHostState(QMediaPlayer::StoppedState);
            setState(State::Stopped);
            return;
        }
        if (m_sinkRunning) {
            m_sinkRunning = false;
            m_sinkSuspended = false;
            m_side->device()->hold(true);
            onSink([](SinkSide *side) { side->stop(); });
        }
        m_silentRunning = false;
        seekLoop(0);
        setState(State::Stopped);
        if (m_decoded)
            setStatus(Status::Loaded);
    }
    qint64 position() const override
    {
        if (m_mode == Mode::Player)
            return m_seekPosted > m_seen.done ? m_seekTo : m_seen.position; // a seek not yet made counts as made
        if (m_format.bytesPerFrame() == 0)
            return 0;
        const qint64 offset = m_side && !soundThread().closed ? m_side->device()->offset() : silentOffset();
        return m_format.durationForBytes(qint32(std::min<qint64>(offset, INT_MAX))) / 1000;
    }
    void setPosition(qint64 ms) override
    {
        if (m_mode == Mode::Player) {
            m_wantPosition = ms;
            m_seekTo = ms;
            toHost([ms](PlayerHost &host) { host.setPosition(ms); });
            m_seekPosted = m_posted;
            return;
        }
        seekLoop(std::max<qint64>(0, ms));
    }
    qint64 duration() const override
    {
        if (m_mode == Mode::Player)
            return m_seen.duration;
        return m_decoded ? m_format.durationForBytes(qint32(std::min<qint64>(m_pcm.size(), INT_MAX))) / 1000 : 0;
    }
    void setLoops(int loops) override
    {
        if (loops == 0 || loops == m_loops)
            return;
        const bool wasEndless = m_loops == infiniteLoops;
        m_loops = loops;
        if (wasEndless != (loops == infiniteLoops) && !m_source.isEmpty()) {
            // Another way of playing: the source again, in the state it was in.
            const State before = m_state;
            setSource(m_source);
            if (before == State::Playing)
                play();
            return;
        }
        if (m_mode == Mode::Player) {
            const int count = loops == infiniteLoops ? 1 : loops;
            toHost([count](PlayerHost &host) { host.setLoops(count); });
        }
    }
    int loops() const override { return m_loops; }
    void setWholeFromStart(bool on) override { m_wholeFromStart = on; }
    // A decoded loop plays at its own rate; the players that set one (songs) never loop endlessly.
    void setPlaybackRate(double rate) override
    {
        m_rate = rate;
        toHost([rate](PlayerHost &host) { host.setRate(rate); });
    }
    float volume() const override { return m_volume; }
    void setVolume(float volume) override
    {
        m_volume = volume;
        toHost([volume](PlayerHost &host) { host.setVolume(volume); });
        applySinkVolume();
    }
    void setMuted(bool muted) override
    {
        m_muted = muted;
        toHost([muted](PlayerHost &host) { host.setMuted(muted); });
        applySinkVolume();
    }
    // What the player last reported, as this wrapper made of it (an endless loop on the player plays on over
    // the end of each pass).
    State state() const override { return m_state; }
    Status status() const override { return m_status; }
    int error() const override { return m_mode == Mode::Player && m_host ? int(m_seen.error) : m_error; }
    QString errorString() const override
    {
        return m_mode == Mode::Player && m_host ? m_seen.errorString : m_errorString;
    }

    void dispose() override
    {
        onStateChanged = nullptr;
        onStatusChanged = nullptr;
        onError = nullptr;
        onDurationChanged = nullptr;
        m_link.reset();
        dropLoop();
        // The player goes on its own thread once its open has settled; this wrapper from the event loop.
        retireHost();
        auto *later = new QObject;
        QObject::connect(later, &QObject::destroyed, [this] { delete this; });
        later->deleteLater();
    }

private:
    enum class Mode { Player, Loop };
    struct Link
    {
        QtMediaPlayback *owner;
    };

    Mode modeFor(const QUrl &source) const
    {
        const bool decoded = m_loops == infiniteLoops || (m_wholeFromStart && m_loops == 1);
        if (!decoded || m_tooLong.contains(source))
            return Mode::Player;
        // A file whose headers tell a length longer than a loop keeps plays again from its file at each end.
        if (source.isLocalFile()) {
            const qint64 ms = vorela_media_header_length_ms(source.toLocalFile());
            if (ms > 0 && loopFormat().bytesForDuration(ms * 1000) > kMaxLoopBytes)
                return Mode::Player;
        }
        return Mode::Loop;
    }

    // ---- the QMediaPlayer way -----------------------------------------------------------------------------

    // How long an open may take to be under way (its setSource to return on the player's thread) before its
    // player counts as stuck, and how many times it is opened again on a new one before it fails.
    static constexpr int kAnswerMs = 3'000;
    static constexpr int kMaxReopens = 2;

    bool endlessOnPlayer() const { return m_loops == infiniteLoops && m_mode == Mode::Player && !m_source.isEmpty(); }

    void toHost(PlayerHost::Job job)
    {
        if (!m_host)
            return;
        ++m_posted;
        m_host->post(std::move(job));
    }
    // As QMediaPlayer's own play, pause and stop, the state is the one asked for at once (the player's
    // reports from before it got there are not taken for a change).
    void toHostState(QMediaPlayer::PlaybackState state)
    {
        if (!m_host)
            return;
        m_wantState = state;
        toHost([state](PlayerHost &host) { host.setState(state); });
        m_statePosted = m_posted;
        m_seen.state = state;
        playerState(state);
    }

    // `source` opened on a new player of its own, with what was asked since it was set (a stuck open's second
    // try, or an endless loop's next pass).
    void openHost(const QUrl source) // a copy: the source may be m_hostSource, which the retirement clears
    {
        retireHost();
        m_host = PlayerHost::start();
        m_hostSource = source;
        m_posted = 0;
        m_seekPosted = 0;
        m_statePosted = 0;
        m_seen = PlayerReport{};
        m_seen.status = QMediaPlayer::LoadingMedia;
        std::weak_ptr<Link> link = m_link;
        PlayerHost *id = m_host.get();
        m_host->setTell([link, id](const PlayerReport &report) {
            if (QCoreApplication *app = QCoreApplication::instance()) {
                QMetaObject::invokeMethod(
                    app,
                    [link, id, report] {
                        if (const auto alive = link.lock())
                            alive->owner->reported(id, report);
                    },
                    Qt::QueuedConnection);
            }
        });
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        const int loops = m_loops == infiniteLoops ? 1 : m_loops;
        const double rate = m_rate;
        const float volume = m_volume;
        const bool muted = m_muted;
        toHost([source, device, loops, rate, volume, muted](PlayerHost &host) {
            host.open(source, device, loops, rate, volume, muted);
        });
        if (m_wantPosition) {
            const qint64 at = *m_wantPosition;
            m_seekTo = at;
            toHost([at](PlayerHost &host) { host.setPosition(at); });
            m_seekPosted = m_posted;
        }
        if (const auto state = m_wantState) {
            toHost([state](PlayerHost &host) { host.setState(*state); });
            m_statePosted = m_posted;
            m_seen.state = *state;
        }
        QTimer::singleShot(kAnswerMs, QCoreApplication::instance(), [link, id] {
            const auto alive = link.lock();
            if (alive && alive->owner->m_host.get() == id && alive->owner->m_seen.done == 0)
                alive->owner->hostStuck();
        });
    }

    // The open never came back on its thread (the backend's own deadlock): that thread is left behind, and the
    // source opened again on a new one; after a few tries the source fails.
    void hostStuck()
    {
        m_host->leaveThread();
        if (++m_reopens > kMaxReopens) {
            retireHost();
            qWarning().noquote() << QStringLiteral("Player: %1 did not open on %2 players in a row")
                                        .arg(m_source.toString()).arg(m_reopens);
            m_error = int(QMediaPlayer::ResourceError);
            m_errorString = QStringLiteral("the sound system did not answer");
            setStatus(Status::Invalid);
            setState(State::Stopped);
            if (onError)
                onError(m_error, m_errorString);
            return;
        }
        qWarning().noquote() << QStringLiteral("Player: the open of %1 did not answer in %2 s; opened again")
                                    .arg(m_source.toString()).arg(kAnswerMs / 1000);
        openHost(m_hostSource);
    }

    // Lets the player go (muted, deleted on its thread once its open has settled).
    void retireHost()
    {
        if (const auto host = std::exchange(m_host, nullptr))
            host->post([](PlayerHost &h) { h.finish(); });
        m_hostSource = QUrl();
    }

    // A report of the current player: each change told as the player told it.
    void reported(PlayerHost *id, const PlayerReport &report)
    {
        if (!m_host || m_host.get() != id)
            return;
        const PlayerReport before = std::exchange(m_seen, report);
        if (report.done < m_statePosted)
            m_seen.state = before.state; // a report from before the last play, pause or stop
        if (m_mode != Mode::Player)
            return;
        std::weak_ptr<Link> link = m_link;
        // Each told change may lead to another source, or to this wrapper let go of.
        const auto current = [&] { return !link.expired() && m_host.get() == id; };
        if (report.status != before.status)
            playerStatus(report.status);
        if (current() && m_seen.state != before.state)
            playerState(m_seen.state);
        if (current() && report.errors != before.errors && report.error != QMediaPlayer::NoError)
            playerError(report.error, report.errorString);
        if (current() && report.duration != before.duration && onDurationChanged && !m_restarting)
            onDurationChanged(report.duration);
    }
    void playerState(QMediaPlayer::PlaybackState s)
    {
        if (m_restarting) {
            if (s == QMediaPlayer::PlayingState) {
                m_restarting = false;
                setState(State::Playing);
            }
            return;
        }
        // An endless loop stops only when told to (stop, a new source, an error): the stop at the end of a pass,
        // before the player tells the end of the media, is not told.
        if (s == QMediaPlayer::StoppedState && endlessOnPlayer())
            return;
        setState(State(int(s)));
    }
    void playerStatus(QMediaPlayer::MediaStatus s)
    {
        if (s == QMediaPlayer::EndOfMedia && endlessOnPlayer()) {
            restartPlayer();
            return;
        }
        if (m_restarting && s != QMediaPlayer::InvalidMedia)
            return;
        setStatus(Status(int(s)));
    }
    void playerError(QMediaPlayer::Error e, const QString &text)
    {
        m_restarting = false;
        m_error = int(e);
        m_errorString = text;
        if (endlessOnPlayer())
            setState(State::Stopped);
        if (onError)
            onError(int(e), text);
    }

    // The end of a pass of an endless loop on the player: the same file opened again and played from its start.
    // Seeking back instead is what loses the sound (see the top of this file).
    void restartPlayer()
    {
        m_restarting = true;
        m_wantState = QMediaPlayer::PlayingState;
        m_wantPosition.reset();
        m_reopens = 0;
        openHost(m_source);
    }

    // ---- the decoded loop ---------------------------------------------------------------------------------

    void startDecoding()
    {
        m_decoder = new QAudioDecoder;
        m_decoder->setAudioFormat(loopFormat());
        if (m_source.scheme() == QLatin1String("qrc")) {
            auto *file = new QFile(QLatin1Char(':') + m_source.path(), m_decoder);
            if (!file->open(QIODevice::ReadOnly)) {
                failLater(int(QMediaPlayer::ResourceError), QStringLiteral("the sound is not in the program"));
                return;
            }
            m_decoder->setSourceDevice(file);
        } else if (m_source.isLocalFile()) {
            const QFileInfo file(m_source.toLocalFile());
            if (!file.isFile()) {
                failLater(int(QMediaPlayer::ResourceError), QStringLiteral("the file is missing"));
                return;
            }
            if (!file.isReadable()) {
                failLater(int(QMediaPlayer::AccessDeniedError), QStringLiteral("the file cannot be read"));
                return;
            }
            m_decoder->setSource(m_source);
        } else {
            m_decoder->setSource(m_source);
        }
        QAudioDecoder *decoder = m_decoder;
        QObject::connect(decoder, &QAudioDecoder::bufferReady, decoder, [this, decoder] {
            while (decoder == m_decoder && decoder->bufferAvailable()) {
                const QAudioBuffer buffer = decoder->read();
                if (!buffer.isValid())
                    continue;
                if (m_pcm.isEmpty())
                    m_format = buffer.format();
                else if (buffer.format() != m_format)
                    continue; // the decoder keeps one format; a stray buffer is not worth a wrong sound
                m_pcm.append(buffer.constData<char>(), buffer.byteCount());
                if (m_pcm.size() > kMaxLoopBytes) {
                    tooLongForLoop();
                    return;
                }
            }
        });
        QObject::connect(decoder, &QAudioDecoder::finished, decoder, [this, decoder] {
            if (decoder == m_decoder)
                decoded();
        });
        QObject::connect(decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), decoder,
                         [this, decoder](QAudioDecoder::Error e) {
                             if (decoder != m_decoder || e == QAudioDecoder::NoError)
                                 return;
                             const QString text = decoder->errorString();
                             dropLoop();
                             fail(playerErrorOf(e), text);
                         });
        decoder->start();
    }

    void decoded()
    {
        m_decoder->deleteLater();
        m_decoder = nullptr;
        if (m_pcm.isEmpty() || m_format.bytesPerFrame() == 0) {
            fail(int(QMediaPlayer::FormatError), QStringLiteral("the file holds no sound"));
            return;
        }
        m_decoded = true;
        m_pcm.truncate(m_pcm.size() - m_pcm.size() % m_format.bytesPerFrame());
        setStatus(Status::Loaded);
        if (onDurationChanged)
            onDurationChanged(duration());
        if (m_state == State::Playing)
            sound();
    }

    // A sound too long to keep decoded: it loops on the player instead, from where things stand.
    void tooLongForLoop()
    {
        const State before = m_state;
        m_tooLong.insert(m_source);
        setSource(m_source);
        if (before == State::Playing)
            play();
    }

    // Starts or resumes the sink of a decoded loop that is to play.
    void sound()
    {
        if (m_sinkRunning && !m_sinkSuspended) {
            setStatus(Status::Buffered);
            return;
        }
        setStatus(Status::Buffered);
        SoundThread &thread = soundThread();
        if (thread.closed) {
            playSilently();
            return;
        }
        if (m_sinkRunning) {
            m_sinkSuspended = false;
            m_side->device()->hold(false);
            onSink([](SinkSide *side) { side->resume(); });
            return;
        }
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        if (output.isNull()) {
            reportSilenceOnce(QStringLiteral("there is no audio output device"));
            playSilently();
            return;
        }
        if (!m_side) {
            std::weak_ptr<Link> link = m_link;
            std::function<void()> ended;
            if (m_once) {
                ended = [link] {
                    if (QCoreApplication *app = QCoreApplication::instance()) {
                        QMetaObject::invokeMethod(app, [link] {
                            if (const auto alive = link.lock())
                                alive->owner->onceRead();
                        });
                    }
                };
            }
            m_side = new SinkSide(m_pcm, m_format, [link](const QString &why) {
                // From the sound thread to the interface thread, where the player may be gone by then.
                if (QCoreApplication *app = QCoreApplication::instance()) {
                    QMetaObject::invokeMethod(app, [link, why] {
                        if (link.lock())
                            reportSilenceOnce(why);
                    });
                }
            }, std::move(ended));
            m_side->device()->setOffset(m_pendingOffset);
            m_side->moveToThread(thread.thread);
            QObject *home = thread.home;
            onSink([home](SinkSide *side) { side->setParent(home); });
        }
        m_sinkRunning = true;
        m_sinkSuspended = false;
        m_side->device()->hold(false);
        const float volume = sinkVolume();
        onSink([output, volume](SinkSide *side) { side->start(output, volume); });
    }

    void seekLoop(qint64 ms)
    {
        const qint64 offset = m_format.bytesPerFrame() ? m_format.bytesForDuration(ms * 1000) : 0;
        m_pendingOffset = m_pcm.isEmpty() ? offset : m_once ? std::min<qint64>(offset, m_pcm.size()) : offset % m_pcm.size();
        if (m_silentRunning)
            m_silentSince.start();
        if (m_side)
            m_side->device()->setOffset(offset);
    }

    // A sound played once has been read to its end: what the sink still holds is heard for a moment more, and
    // then the sound has ended (the sink goes on serving silence until a stop or a new play).
    void onceRead()
    {
        if (!m_once || m_state != State::Playing)
            return;
        std::weak_ptr<Link> link = m_link;
        const QUrl source = m_source;
        QTimer::singleShot(vorela::kSinkBufferMs, QCoreApplication::instance(), [link, source] {
            const auto alive = link.lock();
            if (!alive || alive->owner->m_source != source || alive->owner->m_state != State::Playing)
                return;
            QtMediaPlayback *owner = alive->owner;
            if (owner->m_side && owner->m_side->device()->offset() < owner->m_pcm.size())
                return; // played again from an earlier place meanwhile
            owner->setStatus(Status::EndOfMedia);
            owner->setState(State::Stopped);
        });
    }

    // Without an output the loop still keeps its time, as a player without a sound server does: its position
    // moves on while it plays and stands still while it is paused.
    void playSilently()
    {
        if (m_silentRunning)
            return;
        m_silentRunning = true;
        m_silentSince.start();
        if (!m_once)
            return;
        // A sound played once ends when its time has run out, heard or not.
        const qint64 startMs = m_format.bytesPerFrame() ? m_format.durationForBytes(qint32(std::min<qint64>(m_pendingOffset, INT_MAX))) / 1000 : 0;
        const qint64 left = std::max<qint64>(0, duration() - startMs);
        std::weak_ptr<Link> link = m_link;
        const QUrl source = m_source;
        QTimer::singleShot(int(std::min<qint64>(left, INT_MAX)), QCoreApplication::instance(), [link, source, startMs] {
            const auto alive = link.lock();
            if (!alive)
                return;
            QtMediaPlayback *owner = alive->owner;
            if (owner->m_source != source || !owner->m_silentRunning || owner->m_state != State::Playing
                || startMs + owner->m_silentSince.elapsed() < owner->duration() - 20)
                return;
            owner->m_silentRunning = false;
            owner->m_pendingOffset = owner->m_pcm.size();
            owner->setStatus(Status::EndOfMedia);
            owner->setState(State::Stopped);
        });
    }
    qint64 silentOffset() const
    {
        if (!m_silentRunning || m_pcm.isEmpty())
            return m_pendingOffset;
        const qint64 moved = m_format.bytesForDuration(m_silentSince.elapsed() * 1000);
        return (m_pendingOffset + moved - moved % std::max(1, m_format.bytesPerFrame())) % m_pcm.size();
    }

    float sinkVolume() const { return m_muted ? 0.0f : std::clamp(m_volume, 0.0f, 1.0f); }
    void applySinkVolume()
    {
        if (!m_side)
            return;
        const float volume = sinkVolume();
        onSink([volume](SinkSide *side) { side->setVolume(volume); });
    }

    template<typename F>
    void onSink(F &&call)
    {
        if (!m_side || soundThread().closed)
            return;
        SinkSide *side = m_side;
        QMetaObject::invokeMethod(side, [side, call = std::forward<F>(call)] { call(side); }, Qt::QueuedConnection);
    }

    // Silences and lets go of the decoded loop, its decoder and its sink.
    void dropLoop()
    {
        if (m_decoder) {
            m_decoder->disconnect();
            m_decoder->deleteLater();
            m_decoder = nullptr;
        }
        if (m_side) {
            if (!soundThread().closed) {
                m_side->device()->hold(true);
                onSink([](SinkSide *side) { side->stop(); });
                m_side->deleteLater();
            }
            m_side = nullptr;
        }
        m_sinkRunning = false;
        m_sinkSuspended = false;
        m_silentRunning = false;
        m_decoded = false;
        m_pcm.clear();
        m_format = QAudioFormat();
        m_pendingOffset = 0;
    }

    // ---- both ----------------------------------------------------------------------------------------------

    void setState(State state)
    {
        if (std::exchange(m_state, state) != state && onStateChanged)
            onStateChanged(state);
    }
    void setStatus(Status status)
    {
        if (std::exchange(m_status, status) != status && onStatusChanged)
            onStatusChanged(status);
    }
    void fail(int code, const QString &text)
    {
        m_error = code;
        m_errorString = text;
        setStatus(Status::Invalid);
        setState(State::Stopped);
        if (onError)
            onError(code, text);
    }
    // A failure found inside setSource is told from the event loop, as the player tells its own.
    void failLater(int code, const QString &text)
    {
        std::weak_ptr<Link> link = m_link;
        const QUrl source = m_source;
        QMetaObject::invokeMethod(
            m_decoder,
            [link, source, code, text] {
                const auto alive = link.lock();
                if (!alive || alive->owner->m_source != source)
                    return;
                alive->owner->dropLoop();
                alive->owner->fail(code, text);
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<Link> m_link;
    Mode m_mode = Mode::Player;
    QUrl m_source;
    int m_loops = 1;
    bool m_wholeFromStart = false;
    bool m_once = false; // decoded, played once
    double m_rate = 1.0;
    float m_volume = 1.0f;
    bool m_muted = false;
    State m_state = State::Stopped;
    Status m_status = Status::NoMedia;
    int m_error = noError;
    QString m_errorString;

    std::shared_ptr<PlayerHost> m_host; // the player of the current source, on its thread
    QUrl m_hostSource;
    PlayerReport m_seen; // its last report
    quint64 m_posted = 0; // jobs posted to it
    quint64 m_seekPosted = 0; // the number of the last seek among them
    quint64 m_statePosted = 0; // ... and of the last play, pause or stop
    qint64 m_seekTo = 0;
    // What was asked of the player since its source was set, for an open made again.
    std::optional<QMediaPlayer::PlaybackState> m_wantState;
    std::optional<qint64> m_wantPosition;
    int m_reopens = 0;
    bool m_restarting = false;

    QAudioDecoder *m_decoder = nullptr;
    QByteArray m_pcm;
    QAudioFormat m_format;
    bool m_decoded = false;
    SinkSide *m_side = nullptr; // lives on the sound thread: reached only through onSink and deleteLater
    bool m_sinkRunning = false;
    bool m_sinkSuspended = false;
    qint64 m_pendingOffset = 0; // where the sink starts, or the silent loop stands
    bool m_silentRunning = false;
    QElapsedTimer m_silentSince;
    QSet<QUrl> m_tooLong;
};

static_assert(int(QMediaPlayer::PausedState) == int(MediaPlayback::State::Paused));
static_assert(int(QMediaPlayer::InvalidMedia) == int(MediaPlayback::Status::Invalid));
static_assert(int(QMediaPlayer::EndOfMedia) == int(MediaPlayback::Status::EndOfMedia));
static_assert(int(QMediaPlayer::Infinite) == MediaPlayback::infiniteLoops);
static_assert(int(QMediaPlayer::NoError) == MediaPlayback::noError);

} // namespace

extern "C" Q_DECL_EXPORT int vorela_media_playback_version()
{
    return vorela::kMediaPlaybackVersion;
}

extern "C" Q_DECL_EXPORT vorela::MediaPlayback *vorela_make_media_playback()
{
    return new QtMediaPlayback;
}
