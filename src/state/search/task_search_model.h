#pragma once

// The search screen's state: the results of the typed text over the live tasks of both spaces, as result
// cards' lines, searched again at every change of the text or of the planner. A change of one task prepares
// only that task's texts again; a change of many (a sync) or one the model missed prepares them all.

#include "services/search/task_search.h"
#include "state/shared/planner_binding.h"

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vorela {

class Clock;
class PlannerController;

class TaskSearchModel : public QAbstractListModel
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/shared/planner_controller.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::PlannerController *planner READ planner WRITE setPlanner NOTIFY plannerChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // "hint" for an empty field, "none" for no result, "results" otherwise.
    Q_PROPERTY(QString view READ view NOTIFY resultsChanged)
    Q_PROPERTY(QString hintText READ hintText NOTIFY resultsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY resultsChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    enum Role {
        TaskIdRole = Qt::UserRole + 1,
        TitleRole,
        PinnedRole,
        SpaceTagRole,  // the task's space short label when it is not the active space, else ""
        SpaceIconRole, // that space's icon
        RepeatTagRole, // "" for a one-off task
        NextTextRole,
        LastTextRole,   // "" without a last day
        LastStatusRole, // the status name of the last day, "" without one
        TodayTextRole,  // "" unless due today with a status
        TodayStatusRole,
        RecordTextRole, // "" below two past days
        OpenDayRole,    // the editor's day (a date key): next, else last, else today
        SpokenWhenRole, // the time and the reminder as a screen reader says them, "" when neither
    };
    Q_ENUM(Role)

    explicit TaskSearchModel(QObject *parent = nullptr);
    // The clock must outlive the model.
    explicit TaskSearchModel(const Clock &clock, QObject *parent = nullptr);
    ~TaskSearchModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    PlannerController *planner() const { return m_planner.get(); }
    void setPlanner(PlannerController *planner);
    QString query() const { return m_query; }
    void setQuery(const QString &query);

    QString view() const;
    QString hintText() const;
    QString countText() const;
    QVariantMap texts() const;
    const std::vector<TaskSearchResult> &results() const { return m_results; }

signals:
    void plannerChanged();
    void queryChanged();
    void resultsChanged();

private:
    void followPlanner();
    void reindex();
    void research();

    const Clock &m_clock;
    PlannerBinding m_planner;
    QString m_query;
    TaskSearchIndex m_index;
    quint64 m_indexed = 0; // the planner change the index follows
    std::vector<TaskSearchResult> m_results;
};

} // namespace vorela
