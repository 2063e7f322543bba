#pragma once

// A restartable one-shot timer behind an interface, so that controllers with debounce and retry delays can be
// driven by hand in tests (ManualOneShotTimer) and by the event loop in the program (qtOneShotTimer).

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace vorela {

class OneShotTimer
{
public:
    virtual ~OneShotTimer() = default;

    // Starts the countdown, or starts it again from the full interval when it is already running: one timer
    // object never has two countdowns.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // What runs when the countdown ends (once per start).
    void setCallback(std::function<void()> callback) { m_callback = std::move(callback); }

protected:
    void timeout()
    {
        if (m_callback)
            m_callback();
    }

private:
    std::function<void()> m_callback;
};

// Makes one timer; `purpose` names it ("debounce", "retry") so tests can tell a controller's timers apart.
using OneShotTimerFactory = std::function<std::unique_ptr<OneShotTimer>(const QString &purpose)>;

// A timer on the event loop of the calling thread.
std::unique_ptr<OneShotTimer> qtOneShotTimer(const QString &purpose);

// A timer that only fires when told to.
class ManualOneShotTimer final : public OneShotTimer
{
public:
    explicit ManualOneShotTimer(QString purpose) : m_purpose(std::move(purpose)) {}

    void start(std::chrono::milliseconds interval) override
    {
        m_active = true;
        m_interval = interval;
        ++m_starts;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    // Ends a running countdown as if its time had come; does nothing when the timer is not running.
    bool fire()
    {
        if (!m_active)
            return false;
        m_active = false;
        timeout();
        return true;
    }

    const QString &purpose() const { return m_purpose; }
    std::chrono::milliseconds interval() const { return m_interval; }
    int starts() const { return m_starts; }

private:
    QString m_purpose;
    bool m_active = false;
    std::chrono::milliseconds m_interval{0};
    int m_starts = 0;
};

} // namespace vorela
