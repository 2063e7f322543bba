// The media module: the one place that links Qt Multimedia. The program loads it on the first player it makes
// (services/media_playback.cpp) and reaches it only through the MediaPlayback contract.

#include "services/media_playback.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QObject>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>

#include <algorithm>

namespace {

using vorela::MediaPlayback;

class QtMediaPlayback final : public MediaPlayback
{
public:
    QtMediaPlayback() : m_player(new QMediaPlayer), m_output(new QAudioOutput(m_player))
    {
        m_player->setAudioOutput(m_output);
        QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_player, [this](QMediaPlayer::PlaybackState s) {
            if (onStateChanged)
                onStateChanged(State(int(s)));
        });
        QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player, [this](QMediaPlayer::MediaStatus s) {
            if (onStatusChanged)
                onStatusChanged(Status(int(s)));
        });
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player,
                         [this](QMediaPlayer::Error e, const QString &text) {
                             if (onError)
                                 onError(int(e), text);
                         });
        QObject::connect(m_player, &QMediaPlayer::durationChanged, m_player, [this](qint64 ms) {
            if (onDurationChanged)
                onDurationChanged(ms);
        });
    }
    ~QtMediaPlayback() override
    {
        if (m_player) {
            m_player->disconnect();
            delete m_player; // with its output
        }
    }

    void setSource(const QUrl &source) override { m_player->setSource(source); }
    QUrl source() const override { return m_player->source(); }
    void play() override { m_player->play(); }
    void pause() override { m_player->pause(); }
    void stop() override { m_player->stop(); }
    qint64 position() const override { return m_player->position(); }
    void setPosition(qint64 ms) override { m_player->setPosition(ms); }
    qint64 duration() const override { return m_player->duration(); }
    void setLoops(int loops) override { m_player->setLoops(loops); }
    int loops() const override { return m_player->loops(); }
    void setPlaybackRate(double rate) override { m_player->setPlaybackRate(rate); }
    float volume() const override { return m_output->volume(); }
    void setVolume(float volume) override { m_output->setVolume(volume); }
    void setMuted(bool muted) override { m_output->setMuted(muted); }
    State state() const override { return State(int(m_player->playbackState())); }
    Status status() const override { return Status(int(m_player->mediaStatus())); }
    int error() const override { return int(m_player->error()); }
    QString errorString() const override { return m_player->errorString(); }

    void dispose() override
    {
        onStateChanged = nullptr;
        onStatusChanged = nullptr;
        onError = nullptr;
        onDurationChanged = nullptr;
        QMediaPlayer *player = std::exchange(m_player, nullptr);
        player->disconnect();
        m_output->setMuted(true);
        // The player goes from the event loop (its output with it), and this wrapper with it.
        QObject::connect(player, &QObject::destroyed, [this] { delete this; });
        player->deleteLater();
    }

private:
    QMediaPlayer *m_player;
    QAudioOutput *m_output;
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

extern "C" Q_DECL_EXPORT qint64 vorela_media_header_length_ms(const QString &path)
{
    try {
#ifdef Q_OS_WIN
        TagLib::FileRef file(reinterpret_cast<const wchar_t *>(path.utf16()), true, TagLib::AudioProperties::Fast);
#else
        TagLib::FileRef file(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Fast);
#endif
        if (file.isNull() || !file.audioProperties())
            return 0;
        return std::max(0, file.audioProperties()->lengthInMilliseconds());
    } catch (...) {
        return 0; // nothing may cross back into the program
    }
}
