/*
 * Keeps the raw samples a child process sends and answers questions about them by time on the
 * monotonic clock. The first chunk to arrive fixes the recording's start, and every later time
 * becomes a sample index through that start and the rate. The RMS of a stretch is the basic
 * measure: the searches for sound and the tone check build on it. A test therefore calls start()
 * first, then waits until the recording has passed the stretch it asks about, since samples that
 * have not arrived count as silence.
 */
#include "sink_recording.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace vorela::test {

SinkRecording::~SinkRecording()
{
    if (m_parec.state() == QProcess::NotRunning)
        return;
    m_parec.terminate();
    if (!m_parec.waitForFinished(5'000)) {
        m_parec.kill();
        m_parec.waitForFinished(5'000);
    }
}

qint64 SinkRecording::nowMs()
{
    // msecsSinceReference() reads the moment of the last start(), so a fresh timer started here
    // gives the current time.
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

QString SinkRecording::start(const QString &sink)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return QStringLiteral("no sound server of the test's own (PULSE_SERVER is not set)");
    QObject::connect(&m_parec, &QProcess::readyReadStandardOutput, [this] {
        const QByteArray data = m_parec.readAllStandardOutput();
        // The newest sample is taken as recorded now, so the start lies one chunk back: 640 bytes
        // are 320 samples, 20 ms before arrival. Later chunks only append and never move the
        // start.
        if (m_startMs < 0)
            m_startMs = nowMs() - qint64(data.size() / 2) * 1000 / rate;
        m_pcm.append(data);
    });
    m_parec.start(QStringLiteral("parec"),
                  {QStringLiteral("--device=%1.monitor").arg(sink), QStringLiteral("--format=s16le"),
                   QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--channels=1"),
                   QStringLiteral("--latency-msec=20"), QStringLiteral("--raw")});
    if (!m_parec.waitForStarted(10'000))
        return QStringLiteral("parec did not start");
    // Up to 200 waits of 50 ms, about 10 s; qWait() runs the event loop, which the handler above
    // needs to receive samples.
    for (int i = 0; i < 200 && m_startMs < 0; ++i)
        QTest::qWait(50);
    if (m_startMs < 0)
        return QStringLiteral("parec recorded nothing: ") + QString::fromUtf8(m_parec.readAllStandardError());
    return {};
}

qint64 SinkRecording::endMs() const
{
    return m_startMs < 0 ? -1 : m_startMs + qint64(m_pcm.size() / 2) * 1000 / rate;
}

qint64 SinkRecording::sampleAt(qint64 ms) const
{
    return (ms - m_startMs) * rate / 1000;
}

double SinkRecording::level(qint64 fromMs, qint64 toMs) const
{
    const auto *samples = reinterpret_cast<const qint16 *>(m_pcm.constData());
    const qint64 total = m_pcm.size() / 2;
    const qint64 from = sampleAt(fromMs);
    const qint64 to = sampleAt(toMs);
    if (to <= from)
        return 0;
    double sum = 0;
    // The sum is clipped to samples that exist while the division uses the whole stretch, so a
    // stretch half outside the recording with RMS 1000 in its other half gives about 707.
    for (qint64 i = std::max<qint64>(0, from); i < std::min(total, to); ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

qint64 SinkRecording::lastSoundIn(qint64 fromMs, qint64 toMs) const
{
    // Tests 10 ms windows from the end backwards against the lower threshold, so a fading tail at
    // level 100 still counts here, though firstSoundIn() would pass over it.
    for (qint64 at = toMs - 10; at >= fromMs; at -= 10) {
        if (level(at, at + 10) >= quiet)
            return at;
    }
    return -1;
}

qint64 SinkRecording::firstSoundIn(qint64 fromMs, qint64 toMs) const
{
    for (qint64 at = fromMs; at + 10 <= toMs; at += 10) {
        if (level(at, at + 10) >= loud)
            return at;
    }
    return -1;
}

int SinkRecording::toneIn(qint64 fromMs, qint64 toMs, const QList<double> &tones) const
{
    const auto *samples = reinterpret_cast<const qint16 *>(m_pcm.constData());
    const qint64 total = m_pcm.size() / 2;
    const qint64 from = std::max<qint64>(0, sampleAt(fromMs));
    const qint64 to = std::min(total, sampleAt(toMs));
    // Needs 320 samples (20 ms) actually recorded; the level test also keeps the energy divided by
    // below from being zero.
    if (to - from < rate / 50 || level(fromMs, toMs) < loud)
        return -1;
    double energy = 0;
    for (qint64 i = from; i < to; ++i)
        energy += double(samples[i]) * samples[i];
    // Goertzel: the power at each tone, as a share of the stretch's energy (a pure tone gives about 1).
    int best = -1;
    double bestShare = 0;
    for (int t = 0; t < tones.size(); ++t) {
        const double w = 2 * M_PI * tones[t] / rate;
        const double c = 2 * std::cos(w);
        double s1 = 0;
        double s2 = 0;
        for (qint64 i = from; i < to; ++i) {
            const double s0 = samples[i] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        // A sine of amplitude A over N samples has power (A*N/2)^2 and energy N*A^2/2, which makes
        // this 1. Amplitudes 3 and 4 together give shares of about 0.36 and 0.64.
        const double share = 2 * power / (double(to - from) * energy);
        if (share > bestShare) {
            bestShare = share;
            best = t;
        }
    }
    return bestShare >= 0.5 ? best : -1;
}

bool SinkRecording::waitUntil(qint64 ms, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (endMs() < ms) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace vorela::test
