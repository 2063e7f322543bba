#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cmath>

namespace vorela::testing {

// A PCM WAVE file, 16-bit mono at `rate`, holding `ms` milliseconds of a sine tone of `hz` at `amplitude`
// (0 for silence).
inline QByteArray waveFile(int ms, int rate = 22050, double hz = 440.0, int amplitude = 0)
{
    const int frames = int(qint64(rate) * ms / 1000);
    QByteArray pcm(frames * 2, '\0');
    for (int n = 0; amplitude != 0 && n < frames; ++n)
        qToLittleEndian(qint16(amplitude * std::sin(2 * M_PI * hz * n / rate)), pcm.data() + 2 * n);
    auto u32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
    auto u16 = [](quint16 v) { QByteArray b(2, 0); qToLittleEndian(v, b.data()); return b; };
    return "RIFF" + u32(36 + pcm.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2)
           + u16(2) + u16(16) + "data" + u32(pcm.size()) + pcm;
}

inline bool writeWaveFile(const QString &path, const QByteArray &wave)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wave) == wave.size();
}

} // namespace vorela::testing
