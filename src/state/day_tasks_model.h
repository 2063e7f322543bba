#pragma once

// The tasks of one day in the active space, as the today list shows them: the pinned ones first, then the
// others, each group in the day's order (by start time, untimed last). A row carries the task's id, whether it
// is pinned, and which group label stands above it. The list follows the planner state; a change that leaves
// the rows as they were does not reset the list (the tiles redraw themselves).

#include <QAbstractListModel>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vorela {

class PlannerController;
class PlannerState;

class DayTasksModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The planner controller (App.planner); the registry's when none is set.
    Q_PROPERTY(QObject *planner READ plannerObject WRITE setPlannerObject NOTIFY plannerChanged)
    Q_PROPERTY(QString dayKey READ dayKey WRITE setDayKey NOTIFY dayKeyChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(int doneCount READ doneCount NOTIFY rowsChanged)
    Q_PROPERTY(bool hasPinned READ hasPinned NOTIFY rowsChanged)
public:
    enum Role {
        TaskIdRole = Qt::UserRole + 1,
        PinnedRole,
        // "pinned" above the first pinned task, "others" above the first other task when some are pinned,
        // otherwise empty.
        GroupRole,
    };
    Q_ENUM(Role)

    struct Row
    {
        QString taskId;
        bool pinned = false;
        QString group;
        bool operator==(const Row &) const = default;
    };

    explicit DayTasksModel(QObject *parent = nullptr);

    // The rows of `day` in the state's active space, with the done count.
    static std::vector<Row> rowsOf(const PlannerState &state, QDate day, int *doneCount = nullptr);

    void setPlanner(PlannerController *planner);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QObject *plannerObject() const;
    void setPlannerObject(QObject *planner);
    QString dayKey() const { return m_dayKey; }
    void setDayKey(const QString &key);
    int count() const { return int(m_rows.size()); }
    int doneCount() const { return m_done; }
    bool hasPinned() const { return !m_rows.empty() && m_rows.front().pinned; }
    const std::vector<Row> &rows() const { return m_rows; }

signals:
    void plannerChanged();
    void dayKeyChanged();
    void rowsChanged();

private:
    PlannerController *planner() const;
    void rebuild();

    QPointer<PlannerController> m_planner;
    QMetaObject::Connection m_stateConnection;
    QString m_dayKey;
    QDate m_day;
    std::vector<Row> m_rows;
    int m_done = 0;
};

} // namespace vorela
