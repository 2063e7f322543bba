/*
 * Compares the clock's date with the one last seen and signals a difference. A one-shot timer
 * aimed just past midnight and a repeating watchdog both lead to check(), which arms the midnight
 * timer anew on each run. Neither timer runs until start() or check() is called.
 */
#include "services/day_watcher.h"

#include "core/clock.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace vorela {

namespace {
// Past the new day's first instant, so that a timer that fires on the dot already sees the new date.
constexpr qint64 kSlackMs = 50;
} // namespace

DayWatcher::DayWatcher(const Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_today(clock.today()), m_midnight(new QTimer(this)),
      m_watchdog(new QTimer(this))
{
    m_midnight->setSingleShot(true);
    m_midnight->setTimerType(Qt::PreciseTimer);
    m_watchdog->setInterval(kWatchdogMs);
    connect(m_midnight, &QTimer::timeout, this, &DayWatcher::check);
    connect(m_watchdog, &QTimer::timeout, this, &DayWatcher::check);
}

DayWatcher::~DayWatcher() = default;

void DayWatcher::start()
{
    m_watchdog->start();
    check();
}

qint64 DayWatcher::msecsToNextDay() const
{
    const QDateTime now = m_clock.now();
    const QDateTime next = now.toLocalTime().date().addDays(1).startOfDay();
    return std::max<qint64>(1, now.msecsTo(next));
}

void DayWatcher::check()
{
    const QDate today = m_clock.today();
    if (today != m_today) {
        // Stored before the signal, so a slot that calls today() or check() meets the new date and
        // no second signal goes out.
        m_today = today;
        emit dayChanged(today);
    }
    // At 23:59:59.990 this waits 10 + 50 = 60 ms.
    m_midnight->start(int(std::min<qint64>(msecsToNextDay() + kSlackMs, std::numeric_limits<int>::max())));
}

namespace {
DayWatcher *s_dayWatcher = nullptr;
} // namespace

void DayWatcher::setInstance(DayWatcher *watcher)
{
    s_dayWatcher = watcher;
}

DayWatcher *DayWatcher::instance()
{
    return s_dayWatcher;
}

} // namespace vorela

#include "moc_day_watcher.cpp"
