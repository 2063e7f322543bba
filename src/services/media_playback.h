#pragma once

// One sound player with its own output, as the media module gives it. Qt Multimedia (and the sound system and
// the codecs it links) is not part of the program: it lives in a module of its own that is loaded when the first
// player is made, since most starts play nothing; the reader of song lengths (TagLib) lives there too, loaded
// with the first folder of songs. This header is the whole contract between the two sides, so it holds no Qt
// object of its own: only values, and callbacks in place of signals.
//
// Everything but mediaHeaderLengthMs runs on the interface thread. The callbacks may be called from inside the
// calls that cause them (as Qt Multimedia emits its signals) and later from the event loop.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace vorela {

class MediaPlayback
{
public:
    // In the order and with the values of Qt Multimedia's own enumerations.
    enum class State { Stopped, Playing, Paused };
    enum class Status { NoMedia, Loading, Loaded, Stalled, Buffering, Buffered, EndOfMedia, Invalid };
    static constexpr int infiniteLoops = -1;
    static constexpr int noError = 0;

    virtual ~MediaPlayback() = default;

    virtual void setSource(const QUrl &source) = 0;
    virtual QUrl source() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual qint64 position() const = 0;
    virtual void setPosition(qint64 ms) = 0;
    virtual qint64 duration() const = 0;
    // infiniteLoops repeats the sound until stop, pause or a new source, by the module's own means (Qt 6.4's
    // loop count does not hold on either backend: see media/qt_media_playback.cpp); other counts are Qt's.
    virtual void setLoops(int loops) = 0;
    virtual int loops() const = 0;
    // A sound played once that must be heard from its first sample (an azan's first words): decoded whole
    // before it plays and fed to an audio sink of the module's own, as an endless loop is, since the player's
    // own pipeline may drop its first few hundred milliseconds while the sound server's stream starts. Set before
    // the source. Only for short sounds; one too long to keep decoded plays on the player. No seek, no rate.
    virtual void setWholeFromStart(bool) {}
    virtual void setPlaybackRate(double rate) = 0;
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual State state() const = 0;
    virtual Status status() const = 0;
    // noError, or the backend's error code; errorString() tells it in words.
    virtual int error() const = 0;
    virtual QString errorString() const = 0;

    // Drops the callbacks, mutes, and lets the player go from the event loop (safe from inside one of its own
    // callbacks). The object must not be used after this call.
    virtual void dispose() = 0;

    std::function<void(State)> onStateChanged;
    std::function<void(Status)> onStatusChanged;
    std::function<void(int error, const QString &text)> onError;
    std::function<void(qint64 ms)> onDurationChanged;

protected:
    MediaPlayback() = default;
};

// A new player. When the media module cannot be loaded, the player is one that plays nothing: every source it
// is given fails (once, from the event loop) with the reason, as a file that cannot be decoded would.
std::unique_ptr<MediaPlayback> makeMediaPlayback();

// The player made when the module is missing, failing with `problem`.
std::unique_ptr<MediaPlayback> makeSilentPlayback(const QString &problem);

// Why the media module is not there ("" once it loaded); loads it on first call.
QString mediaModuleProblem();

// The length in milliseconds that the headers of the sound file at `path` give, or 0 when they give none, the
// file is no sound file, or the media module is missing. Safe on any thread (the module loads on first call).
qint64 mediaHeaderLengthMs(const QString &path);

// What the headers of a sound file tell: its length and its tags, as the file holds them (the caller bounds and
// cleans the texts). Empty texts and 0 where the file tells nothing.
struct MediaHeader
{
    qint64 lengthMs = 0;
    QString title;
    QString artist;
    QString album;
    QString albumArtist;
    int track = 0;
};

// The headers of the file at `path` read once (length and tags together); all empty when the file is no sound
// file or the media module is missing. Safe on any thread.
MediaHeader mediaHeader(const QString &path);

// The picture embedded in the file at `path` (its front cover when it holds several), as encoded bytes; empty
// when it holds none, or only one larger than `maxBytes`. Safe on any thread.
QByteArray mediaCover(const QString &path, qint64 maxBytes);

// What the module exports, and the version of this contract it was built against.
inline constexpr const char *kMediaModuleFactory = "vorela_make_media_playback";
inline constexpr const char *kMediaModuleHeaderLength = "vorela_media_header_length_ms";
inline constexpr const char *kMediaModuleHeader = "vorela_media_header";
inline constexpr const char *kMediaModuleCover = "vorela_media_cover";
inline constexpr const char *kMediaModuleVersion = "vorela_media_playback_version";
inline constexpr int kMediaPlaybackVersion = 4;

} // namespace vorela
