#pragma once

// The decoded loop's sound side: the samples served round and round, the audio sink that plays them on the one
// sound thread, and that thread.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>

namespace vorela {

// What a looping sound is decoded to.
QAudioFormat loopFormat();

// The most decoded sound a loop keeps (about six minutes at that format).
constexpr qint64 kMaxLoopBytes = qint64(64) << 20;
// What the sink asks the sound server to keep queued (it grants about half): how long the sound thread may be
// held up without a gap, and about how late a change of volume is heard. A pause or a stop is not late by it:
// the loop is held at once, and the sink's stop drops what is queued.
constexpr int kSinkBufferMs = 800;

// Said once per process: the reason no sound can be heard (no output device, or none that opens).
void reportSilenceOnce(const QString &why);

// The thread every loop's sink runs on, with one object that parents their sink sides. It is closed from the
// application's destruction, before the sound system's own globals go.
struct SoundThread
{
    QThread *thread = nullptr;
    QObject *home = nullptr;
    bool closed = false;
};

SoundThread &soundThread();

// The decoded samples, served round and round from an offset that either thread may move. The samples are never
// changed once the device is made. Held, it serves silence and stands still: the interface thread holds it at
// once on a pause or a stop, so that what the sink has not yet read is never heard, however late the sound
// thread gets to its own pause or stop.
class LoopDevice final : public QIODevice
{
public:
    // `ended`, when given, makes the samples play once: after their end the device serves silence and calls it
    // (once, on the thread that reads).
    LoopDevice(QByteArray pcm, int frameBytes, QObject *parent, std::function<void()> ended = {})
        : QIODevice(parent), m_pcm(std::move(pcm)), m_frameBytes(std::max(1, frameBytes)), m_ended(std::move(ended))
    {
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return std::numeric_limits<int>::max(); }
    qint64 offset() const { return m_offset.load(); }
    void hold(bool held) { m_held.store(held); }
    void setOffset(qint64 offset)
    {
        if (m_ended) {
            m_offset.store(std::clamp<qint64>(offset - offset % m_frameBytes, 0, m_pcm.size()));
            m_endTold.store(false);
            return;
        }
        m_offset.store(m_pcm.isEmpty() ? 0 : (offset - offset % m_frameBytes) % m_pcm.size());
    }

protected:
    qint64 readData(char *data, qint64 wanted) override
    {
        const qint64 size = m_pcm.size();
        if (size == 0)
            return 0;
        if (m_held.load()) {
            memset(data, 0, size_t(wanted));
            return wanted;
        }
        if (m_ended) {
            // Once: to the end, then silence.
            const qint64 at = std::min(m_offset.load(), size);
            const qint64 part = std::min(wanted, size - at);
            memcpy(data, m_pcm.constData() + at, size_t(part));
            memset(data + part, 0, size_t(wanted - part));
            m_offset.store(at + part);
            if (at + part >= size && !m_endTold.exchange(true))
                m_ended();
            return wanted;
        }
        qint64 done = 0;
        qint64 at = m_offset.load() % size;
        while (done < wanted) {
            const qint64 part = std::min(wanted - done, size - at);
            memcpy(data + done, m_pcm.constData() + at, size_t(part));
            done += part;
            at = (at + part) % size;
        }
        m_offset.store(at);
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_pcm;
    const int m_frameBytes;
    const std::function<void()> m_ended;
    std::atomic<qint64> m_offset{0};
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_endTold{false};
};

// The sink's half of a loop: lives on the sound thread, and every call on it runs there.
class SinkSide final : public QObject
{
public:
    using Failure = std::function<void(const QString &why)>;

    // `ended`, when given, plays the samples once (see LoopDevice).
    SinkSide(const QByteArray &pcm, const QAudioFormat &format, Failure failed, std::function<void()> ended = {})
        : m_device(new LoopDevice(pcm, format.bytesPerFrame(), this, std::move(ended))), m_format(format),
          m_failed(std::move(failed))
    {
        m_device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~SinkSide() override
    {
        if (m_sink) {
            m_sink->disconnect();
            m_sink->stop();
        }
    }

    LoopDevice *device() const { return m_device; }

    void start(const QAudioDevice &output, float volume)
    {
        if (!m_sink) {
            m_sink = new QAudioSink(output, m_format, this);
            m_sink->setBufferSize(int(m_format.bytesForDuration(qint64(kSinkBufferMs) * 1000)));
            QObject::connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
                if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError
                    && m_sink->error() != QAudio::UnderrunError)
                    fail();
            });
        }
        m_sink->setVolume(volume);
        m_sink->start(m_device);
        if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError)
            fail();
    }
    void suspend()
    {
        if (m_sink)
            m_sink->suspend();
    }
    void resume()
    {
        if (m_sink)
            m_sink->resume();
    }
    void stop()
    {
        if (m_sink)
            m_sink->stop();
    }
    void setVolume(float volume)
    {
        if (m_sink)
            m_sink->setVolume(volume);
    }

private:
    void fail()
    {
        static const char *const names[] = {"no error", "the audio output did not open", "an input/output error",
                                            "an underrun", "the sound server failed"};
        const int code = int(m_sink->error());
        m_failed(QString::fromLatin1(code >= 0 && code < 5 ? names[code] : "an audio output error"));
    }

    LoopDevice *m_device;
    QAudioFormat m_format;
    Failure m_failed;
    QAudioSink *m_sink = nullptr;
};

} // namespace vorela
