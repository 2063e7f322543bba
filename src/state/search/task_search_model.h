#pragma once

// The search screen's state: the results of the typed text over the live tasks of both spaces, as result
// cards' lines, searched again at every change of the text or of the planner. A change of one task prepares
// only that task's texts again; a change of many (a sync) or one the model missed prepares them all. A planner
// change reaches the list row by row (rows removed, moved, inserted, changed), so that it keeps its scroll
// position and its cards, the focused one among them; a new query shows new results from the top.

#include "services/search/task_search.h"
#include "state/shared/planner_binding.h"

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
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
    // The rows as search results; they refer to the model's tasks and are good until its next change.
    std::vector<TaskSearchResult> results() const;

signals:
    void plannerChanged();
    void queryChanged();
    void resultsChanged();

private:
    // A found task as the list shows it: the task where the index keeps it, or a copy of it held while the
    // index changes that task under the row; its days and counts as the search found them.
    struct Row
    {
        const Task *slot = nullptr; // where the index keeps the task
        const Task *task = nullptr; // that, or the copy
        std::optional<QDate> next;
        std::optional<QDate> last;
        int doneCount = 0;
        int pastCount = 0;
        std::shared_ptr<const Task> kept;
    };

    void followPlanner();
    void reindex();
    void research();
    std::vector<Row> searchRows() const;
    // The rows whose task stands at one of `places` (every row when `places` is null) hold a copy of it.
    void keepTasks(const std::vector<const Task *> *places);
    // Brings the rows to `fresh` row by row, taking its rows; false, with `fresh` as it was, when that cannot be
    // done well. `ids` holds the rows' task ids when the index moved its tasks since the rows were made (else
    // each row reads its own); `samePlaces` says that it moved none and changed none but in its place.
    bool changeRows(std::vector<Row> &fresh, const std::vector<QString> &ids, bool samePlaces);

    const Clock &m_clock;
    PlannerBinding m_planner;
    QString m_query;
    TaskSearchIndex m_index;
    quint64 m_indexed = 0; // the planner change the index follows
    std::vector<Row> m_rows;
};

} // namespace vorela
