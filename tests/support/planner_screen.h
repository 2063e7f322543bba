#pragma once

// A planner screen opened in a ScreenRig over the realistic week (planner_week.h), and the model it shows, for
// the today, week, search and progress screens' tests.
#include "planner_week.h"
#include "screen_rig.h"

#include <QByteArray>
#include <QDate>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

namespace vorela::testing {

// Seeds the week from `saturday`, with progress up to `today`, and shows `qml` as ScreenRig::show does: the
// window, or null.
inline QQuickWindow *showOnRealisticWeek(ScreenRig &rig, QDate saturday, QDate today, const QByteArray &qml,
                                         int width, int height)
{
    const PlannerWeek week = realisticWeek(saturday, today);
    rig.seed(week.tasks, week.columns);
    return rig.show(qml, width, height);
}

// The model of the item named "screen".
template<class Model>
Model *screenModel(const ScreenRig &rig)
{
    return rig.find(QStringLiteral("screen"))->property("model").value<Model *>();
}

} // namespace vorela::testing
