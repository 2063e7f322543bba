#pragma once

// The shell's open-and-resume sequence: a fixed list of steps, some awaited, some only started. It runs one
// pass at a time: a request made while a pass runs is folded into one follow-up pass after it, so any number of
// window activations during a slow sync cost at most one more pass. A pass that has not finished within the
// stall limit no longer holds later requests back.

#include "core/clock.h"

#include <QString>

#include <functional>
#include <memory>

namespace vorela {

class OpenSequence
{
public:
    // An awaited step is handed `done`, which it calls once, with false (or by throwing before it returns)
    // when it failed; a failure ends the pass, and the later steps wait for the next pass.
    using Done = std::function<void(bool ok)>;
    using AsyncStep = std::function<void(Done done)>;
    using Step = std::function<void()>;

    static constexpr qint64 defaultStallSeconds = 180;

    explicit OpenSequence(const Clock &clock = SystemClock::instance(), qint64 stallSeconds = defaultStallSeconds);
    ~OpenSequence();
    OpenSequence(const OpenSequence &) = delete;
    OpenSequence &operator=(const OpenSequence &) = delete;

    void addAwaited(const QString &name, AsyncStep step);
    // Runs in line; a failure ends the pass like an awaited one's.
    void addStep(const QString &name, Step step);
    // Started and not waited for; its failure is printed and the pass goes on. With `firstOpenOnly`, it runs
    // in the first pass that gets this far after a run(true).
    void addStarted(const QString &name, Step step, bool firstOpenOnly = false);

    // Starts a pass, or folds the request into the follow-up of the pass that runs.
    void run(bool firstOpen = false);

    bool isRunning() const;
    bool followUpPending() const;
    int passesStarted() const;
    int passesFinished() const; // completed or ended early

    // Where a failing step is reported (default: one line on the console).
    void setFailureReporter(std::function<void(const QString &step, const QString &error)> report);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The birthday greeting check at the end of a pass: shown when today is the birthday, it is 09:00 or later, the
// greeting was not celebrated this Jalali year, the shell is still there, and this process has not pushed it
// today. The in-memory mark is set before the push, so two passes can never push it twice.
class BirthdayGreeting
{
public:
    explicit BirthdayGreeting(const Clock &clock = SystemClock::instance()) : m_clock(clock) {}

    std::function<bool(const QDateTime &now)> isBirthdayToday; // from the profile's birth date
    std::function<bool()> celebratedThisYear;
    std::function<bool()> mounted;
    std::function<void()> push;

    // True when it pushed the greeting.
    bool check();

private:
    const Clock &m_clock;
    QDate m_greetedOn;
};

} // namespace vorela
