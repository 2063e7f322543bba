#pragma once

// What the planner screens' models share: the planner controller they follow, which QML sets and which may be
// replaced (a new account) or go away under them, and the clock they read "now" from.

#include <QMetaObject>
#include <QPointer>

#include <functional>

namespace vorela {

class Clock;
class PlannerController;

class PlannerBinding
{
public:
    PlannerController *get() const;
    // Follows `planner` (none for nullptr): `changed` runs on each state change, with `context` as receiver.
    // False when it was already followed.
    bool set(PlannerController *planner, QObject *context, std::function<void()> changed);

private:
    QPointer<PlannerController> m_planner;
    QMetaObject::Connection m_connection;
};

// The clock the start-up registered with the services, or the system clock when there is none.
const Clock &screenClock();

} // namespace vorela
