/*
 * Adapts a QTimer to the timer interface: its timeout runs the callback held by the base class,
 * which needs a running event loop in the creating thread.
 */
#include "core/one_shot_timer.h"

#include <QTimer>

namespace vorela {

namespace {

class QtOneShotTimer final : public OneShotTimer
{
public:
    QtOneShotTimer()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::CoarseTimer);
        // The timer is a member, so this connection ends with the object that the lambda captures.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { timeout(); });
    }
    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<OneShotTimer> qtOneShotTimer(const QString &) { return std::make_unique<QtOneShotTimer>(); }

} // namespace vorela
