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

#include "media/media_tags.h"
#include "media/sound_loop.h"
#include "services/media_playback.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

using vorela::MediaPlayback;
using vorela::SinkSide;
using vorela::SoundThread;
using vorela::kMaxLoopBytes;
using vorela::loopFormat;
using vorela::reportSilenceOnce;
using vorela::soundThread;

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
        if (m_player) {
            m_player->disconnect();
            delete m_player; // with its output
        }
    }

    void setSource(const QUrl &source) override
    {
        dropLoop();
        m_opening = false;
        m_source = source;
        m_error = noError;
        m_errorString.clear();
        m_mode = modeFor(source);
        m_once = m_mode == Mode::Loop && m_loops != infiniteLoops;
        if (m_mode == Mode::Player) {
            m_restarting = false;
            player()->setLoops(m_loops == infiniteLoops ? 1 : m_loops);
            // The player ignores the source it already has; any other is opened from its start.
            m_opening = !source.isEmpty() && m_player->source() != source;
            m_player->setSource(source);
            setState(State(int(m_player->playbackState())));
            setStatus(m_opening ? Status::Loading : Status(int(m_player->mediaStatus())));
            return;
        }
        if (m_player)
            m_player->setSource(QUrl());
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
            player()->play();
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
            player()->pause();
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
            player()->stop();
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
            return m_player ? m_player->position() : 0;
        if (m_format.bytesPerFrame() == 0)
            return 0;
        const qint64 offset = m_side && !soundThread().closed ? m_side->device()->offset() : silentOffset();
        return m_format.durationForBytes(qint32(std::min<qint64>(offset, INT_MAX))) / 1000;
    }
    void setPosition(qint64 ms) override
    {
        if (m_mode == Mode::Player) {
            player()->setPosition(ms);
            return;
        }
        seekLoop(std::max<qint64>(0, ms));
    }
    qint64 duration() const override
    {
        if (m_mode == Mode::Player)
            return m_player ? m_player->duration() : 0;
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
        if (m_mode == Mode::Player)
            player()->setLoops(loops == infiniteLoops ? 1 : loops);
    }
    int loops() const override { return m_loops; }
    void setWholeFromStart(bool on) override { m_wholeFromStart = on; }
    // A decoded loop plays at its own rate; the players that set one (songs) never loop endlessly.
    void setPlaybackRate(double rate) override
    {
        m_rate = rate;
        if (m_player)
            m_player->setPlaybackRate(rate);
    }
    float volume() const override { return m_volume; }
    void setVolume(float volume) override
    {
        m_volume = volume;
        if (m_output)
            m_output->setVolume(volume);
        applySinkVolume();
    }
    void setMuted(bool muted) override
    {
        m_muted = muted;
        if (m_output)
            m_output->setMuted(muted);
        applySinkVolume();
    }
    // A player that is not looping endlessly tells its own; the others what this wrapper made of it.
    State state() const override
    {
        return m_mode == Mode::Player && m_player && !endlessOnPlayer() ? State(int(m_player->playbackState())) : m_state;
    }
    Status status() const override
    {
        if (m_mode == Mode::Player && m_player && !endlessOnPlayer())
            return m_opening ? Status::Loading : Status(int(m_player->mediaStatus()));
        return m_status;
    }
    int error() const override { return m_mode == Mode::Player && m_player ? int(m_player->error()) : m_error; }
    QString errorString() const override
    {
        return m_mode == Mode::Player && m_player ? m_player->errorString() : m_errorString;
    }

    void dispose() override
    {
        onStateChanged = nullptr;
        onStatusChanged = nullptr;
        onError = nullptr;
        onDurationChanged = nullptr;
        m_link.reset();
        dropLoop();
        QMediaPlayer *player = std::exchange(m_player, nullptr);
        if (!player) {
            auto *later = new QObject;
            QObject::connect(later, &QObject::destroyed, [this] { delete this; });
            later->deleteLater();
            return;
        }
        player->disconnect();
        m_output->setMuted(true);
        // The player goes from the event loop (its output with it), and this wrapper with it.
        QObject::connect(player, &QObject::destroyed, [this] { delete this; });
        player->deleteLater();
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

    QMediaPlayer *player()
    {
        if (m_player)
            return m_player;
        m_player = new QMediaPlayer;
        m_output = new QAudioOutput(m_player);
        m_output->setVolume(m_volume);
        m_output->setMuted(m_muted);
        m_player->setAudioOutput(m_output);
        m_player->setPlaybackRate(m_rate);
        QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_player, [this](QMediaPlayer::PlaybackState s) {
            if (m_mode != Mode::Player)
                return;
            if (m_restarting) {
                if (s == QMediaPlayer::PlayingState) {
                    m_restarting = false;
                    setState(State::Playing);
                }
                return;
            }
            // An endless loop stops only when told to (stop, a new source, an error): the stop at the end of a
            // pass, before the player tells the end of the media, is not told.
            if (s == QMediaPlayer::StoppedState && endlessOnPlayer())
                return;
            setState(State(int(s)));
        });
        QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player, [this](QMediaPlayer::MediaStatus s) {
            if (m_mode != Mode::Player)
                return;
            if (s == QMediaPlayer::EndOfMedia && endlessOnPlayer()) {
                restartPlayer();
                return;
            }
            if (m_restarting && s != QMediaPlayer::InvalidMedia)
                return;
            if (m_opening) {
                if (s != QMediaPlayer::LoadingMedia && s != QMediaPlayer::InvalidMedia)
                    return;
                m_opening = false;
            }
            setStatus(Status(int(s)));
        });
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player,
                         [this](QMediaPlayer::Error e, const QString &text) {
                             if (e == QMediaPlayer::NoError || m_mode != Mode::Player)
                                 return;
                             m_restarting = false;
                             m_error = int(e);
                             m_errorString = text;
                             if (endlessOnPlayer())
                                 setState(State::Stopped);
                             if (onError)
                                 onError(int(e), text);
                         });
        QObject::connect(m_player, &QMediaPlayer::durationChanged, m_player, [this](qint64 ms) {
            if (onDurationChanged && !m_restarting && !m_opening && m_mode == Mode::Player)
                onDurationChanged(ms);
        });
        return m_player;
    }
    bool endlessOnPlayer() const { return m_loops == infiniteLoops && m_mode == Mode::Player && !m_source.isEmpty(); }

    // The end of a pass of an endless loop on the player: the same file opened again and played from its start.
    // Seeking back instead is what loses the sound (see the top of this file).
    void restartPlayer()
    {
        m_restarting = true;
        m_player->setSource(QUrl());
        m_player->setSource(m_source);
        m_player->play();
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

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    bool m_restarting = false;
    // A new source was set on the player and it has not begun opening it yet: until it says it loads (or that
    // the source is invalid), what it reports is about the source before. Stopping that one on the way reads
    // "loaded", which would pass for the new file's open.
    bool m_opening = false;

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
