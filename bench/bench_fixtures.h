#pragma once

// Small stand-ins the benchmarks share.

#include "services/alarm/alarm_engine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>

namespace vorela::bench {

// The best of `rounds` runs of `fn`, in seconds: the figure least disturbed by the rest of the machine.
template <class Fn> double bestOf(int rounds, Fn &&fn)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// An alarm engine that rings nothing: the benchmarks measure screens and models, not alarms.
class SilentAlarms final : public AlarmEngine
{
public:
    void init() override {}
    void set(const AlarmRequest &) override {}
    void stop(int) override {}
    void stopAll() override {}
    bool isRinging(int) const override { return false; }
    RingingAlarms ringing() const override { return {}; }
};

// A tenth of a second of silence at 8 kHz, 16-bit mono: a real, tiny song file.
inline QByteArray shortWav()
{
    const quint32 samples = 800;
    QByteArray data(int(samples * 2), '\0');
    QByteArray header;
    auto u32 = [&header](quint32 v) { header.append(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&header](quint16 v) { header.append(reinterpret_cast<const char *>(&v), 2); };
    header.append("RIFF");
    u32(36 + quint32(data.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    header.append("data");
    u32(quint32(data.size()));
    return header + data;
}

// A library of 10,000 tiny songs under `root`: 50 artists of 10 albums of 20 songs, named from Persian and Latin
// words. Answers how many files it wrote.
inline int writeMusicFolder(const QString &root)
{
    const QByteArray wav = shortWav();
    const QStringList words{QStringLiteral("باران"), QStringLiteral("Night"), QStringLiteral("دریا"),
                            QStringLiteral("Sun"), QStringLiteral("کوچه"), QStringLiteral("Road")};
    int made = 0;
    for (int folder = 0; folder < 500; ++folder) {
        const QString path = root + QStringLiteral("/Artist %1/Album %2").arg(folder / 10).arg(folder);
        QDir().mkpath(path);
        for (int n = 0; n < 20; ++n, ++made) {
            QFile file(path + QLatin1Char('/')
                       + QStringLiteral("%1 %2 %3.wav")
                             .arg(words[made % words.size()], words[(made / 7) % words.size()])
                             .arg(made));
            if (file.open(QIODevice::WriteOnly))
                file.write(wav);
        }
    }
    return made;
}

} // namespace vorela::bench
