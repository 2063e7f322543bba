#pragma once

#include <QDate>
#include <QObject>

class QTimer;

namespace vorela {

class Clock;

// Tells when the local calendar day changes: at each local midnight (or the first instant of a day whose
// midnight the clocks skip), after the clock or the zone was changed, and after the machine slept through a
// midnight. Whatever plans by "today" (the reminders, the azans, the screens that show today) listens to it.
class DayWatcher : public QObject
{
    Q_OBJECT
public:
    // A timer counts only time the machine is awake, and a changed clock or zone moves midnight: a check this
    // often catches either soon after it happens.
    static constexpr int kWatchdogMs = 60'000;

    explicit DayWatcher(const Clock &clock, QObject *parent = nullptr);
    ~DayWatcher() override;

    // The process's own watcher, for what lives longer than any screen or is made by QML (set by the start-up;
    // none in tests unless they set one).
    static void setInstance(DayWatcher *watcher);
    static DayWatcher *instance();

    // Arms the midnight timer and the watchdog.
    void start();
    QDate today() const { return m_today; }
    // Milliseconds from now to the first instant of the next local day (at least 1).
    qint64 msecsToNextDay() const;

public slots:
    // Sends dayChanged when the local date is no longer the one last seen, then arms the midnight timer again.
    void check();

signals:
    void dayChanged(QDate today);

private:
    const Clock &m_clock;
    QDate m_today;
    QTimer *m_midnight;
    QTimer *m_watchdog;
};

} // namespace vorela
