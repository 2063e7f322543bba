#pragma once

// Planner actions the screens start from QML: the refresh (the desktop's pull to refresh, a button and F5),
// which runs the planner's sync and reports while it runs.

#include "state/shared/planner_binding.h"

#include <QDate>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vorela {

class PlannerController;

class PlannerActions : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/shared/planner_controller.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::PlannerController *planner READ planner WRITE setPlanner NOTIFY plannerChanged)
    // True from a refresh until its sync has completed (reload and reminder planning included).
    Q_PROPERTY(bool refreshing READ isRefreshing NOTIFY refreshingChanged)

public:
    explicit PlannerActions(QObject *parent = nullptr);
    ~PlannerActions() override;

    PlannerController *planner() const;
    void setPlanner(PlannerController *planner);
    bool isRefreshing() const { return m_running > 0; }

    // Runs the sync; a refresh while one runs is another sync call (which sends nothing while the first runs).
    Q_INVOKABLE void refresh();

signals:
    void plannerChanged();
    void refreshingChanged();
    void refreshed();

private:
    QPointer<PlannerController> m_planner;
    int m_running = 0;
};

} // namespace vorela
