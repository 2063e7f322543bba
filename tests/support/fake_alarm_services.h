#pragma once

// Stand-ins for the alarm engine's toast and sound services: they record every call and can be told to fail.
#include "services/alarm/desktop_notifier.h"
#include "services/alarm/ring_player.h"

#include <QList>
#include <QSet>
#include <QString>

#include <stdexcept>

namespace vorela::testing {

class FakeNotifier final : public DesktopNotifier
{
public:
    struct Toast
    {
        int id;
        QString title;
        QString body;
    };

    void init() override { ++initCalls; }
    void show(int id, const QString &title, const QString &body) override
    {
        if (failingShows > 0) {
            --failingShows;
            throw std::runtime_error("notification service unreachable");
        }
        toasts.append({id, title, body});
    }

    int initCalls = 0;
    int failingShows = 0; // the next this many calls of show throw
    QList<Toast> toasts;
};

class FakeRingPlayer final : public RingPlayer
{
public:
    struct Play
    {
        int id;
        QString path;
        bool loop;
        QString fallback;
    };

    using RingPlayer::play;
    void play(int id, const QString &path, bool loop, const QString &fallback) override
    {
        if (failingPlays > 0) {
            --failingPlays;
            throw std::runtime_error("no audio device");
        }
        plays.append({id, path, loop, fallback});
        sounding.insert(id);
    }
    void stop(int id) override
    {
        stops.append(id);
        sounding.remove(id);
    }

    int failingPlays = 0;
    QList<Play> plays;
    QList<int> stops;
    QSet<int> sounding; // ids with a player that has not been stopped
};

} // namespace vorela::testing
