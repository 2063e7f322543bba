#pragma once

// A song player driven by hand: loads answer at once (or fail for chosen addresses, or wait until answered),
// and the test moves the position and ends the song.

#include "services/music/song_player.h"

#include <QStringList>

namespace vorela::testing {

class FakeSongPlayer final : public SongPlayer
{
public:
    bool playing() const override { return m_playing; }
    qint64 positionMs() const override { return m_position; }
    bool completed() const override { return m_completed; }
    bool loaded() const override { return m_loaded; }
    double volume() const override { return m_volume; }

    void load(const QString &uri, qint64 positionMs, LoadAnswer answer) override
    {
        loads.append(QStringLiteral("%1@%2").arg(uri).arg(positionMs));
        m_completed = false;
        m_position = positionMs;
        // A new source stops what played, as QMediaPlayer does.
        if (m_playing)
            setPlaying(false);
        if (holdLoads) {
            held = std::move(answer);
            heldUri = uri;
            return;
        }
        answerWith(uri, std::move(answer));
    }
    // Answers the load that waits.
    void answerHeld()
    {
        auto answer = std::exchange(held, {});
        if (answer)
            answerWith(heldUri, std::move(answer));
    }
    void play() override
    {
        ++plays;
        m_completed = false;
        setPlaying(true);
    }
    void pause() override
    {
        ++pauses;
        setPlaying(false);
    }
    void seek(qint64 positionMs) override
    {
        seeks.append(positionMs);
        m_completed = false;
        m_position = positionMs;
        emit positionChanged(positionMs);
    }
    void stop() override
    {
        ++stops;
        m_position = 0;
        setPlaying(false);
    }
    void setSpeed(double rate) override { speeds.append(rate); }
    void setVolume(double volume) override
    {
        volumes.append(volume);
        m_volume = volume;
    }

    // The song plays on to `ms`.
    void tick(qint64 ms)
    {
        m_position = ms;
        emit positionChanged(ms);
    }
    // The song reaches its end.
    void finish()
    {
        m_completed = true;
        m_playing = false;
        emit stateChanged(false, true);
    }

    QStringList failing;
    bool holdLoads = false;
    LoadAnswer held;
    QString heldUri;
    QStringList loads;
    QList<qint64> seeks;
    QList<double> speeds;
    QList<double> volumes;
    int plays = 0;
    int pauses = 0;
    int stops = 0;

private:
    void answerWith(const QString &uri, LoadAnswer answer)
    {
        if (failing.contains(uri)) {
            answer(QStringLiteral("cannot decode"));
            return;
        }
        m_loaded = true;
        answer(std::nullopt);
    }
    void setPlaying(bool playing)
    {
        m_playing = playing;
        emit stateChanged(playing, m_completed);
    }

    bool m_playing = false;
    qint64 m_position = 0;
    bool m_completed = false;
    bool m_loaded = false;
    double m_volume = 1.0;
};

} // namespace vorela::testing
