#pragma once

// A recording of a test sound server's sink (its monitor, through parec): 16-bit mono at 16 kHz, each sample on
// the machine's monotonic clock, with what a test asks of it: the level of a stretch, the last moment with sound,
// and which of a few tones sounds. Reaches only the server PULSE_SERVER names (TestSoundServer sets it).

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

namespace vorela::test {

class SinkRecording
{
public:
    static constexpr int rate = 16000;
    static constexpr double quiet = 60; // RMS (of 32767) below which a stretch is silent
    static constexpr double loud = 300; // at or above it, a stretch has sound

    SinkRecording() = default;
    SinkRecording(const SinkRecording &) = delete;
    SinkRecording &operator=(const SinkRecording &) = delete;
    ~SinkRecording();

    // Records `sink`'s monitor from now on: empty once the first samples arrived, else why not.
    QString start(const QString &sink = QStringLiteral("test_sink"));

    // The monotonic clock (QElapsedTimer's reference), as the recording's times are.
    static qint64 nowMs();
    // The recording's end on that clock (what has arrived so far).
    qint64 endMs() const;
    // The RMS of [fromMs, toMs); a stretch outside the recording counts as silent.
    double level(qint64 fromMs, qint64 toMs) const;
    // The start of the last 10 ms with sound in [fromMs, toMs), or -1 when it is all silent.
    qint64 lastSoundIn(qint64 fromMs, qint64 toMs) const;
    // The start of the first 10 ms with sound in [fromMs, toMs), or -1.
    qint64 firstSoundIn(qint64 fromMs, qint64 toMs) const;
    // Which of `tones` (Hz) sounds in [fromMs, toMs): the index of the one that holds most of the stretch's
    // energy, or -1 when the stretch is silent or no tone holds at least half of it (two sounding at once).
    int toneIn(qint64 fromMs, qint64 toMs, const QList<double> &tones) const;
    // Waits (running the event loop) until the recording reaches `ms`.
    bool waitUntil(qint64 ms, int timeoutMs = 10'000);

private:
    qint64 sampleAt(qint64 ms) const;

    QProcess m_parec;
    QByteArray m_pcm;
    qint64 m_startMs = -1;
};

} // namespace vorela::test
