#pragma once

// The cell sheet's state: the tasks of one day in one column of the week grid (the other column included),
// worked out afresh on every change of the planner, so a task that leaves the cell leaves the list at once.

#include "data/models/category.h"
#include "data/models/task.h"
#include "state/shared/planner_binding.h"

#include <QAbstractListModel>
#include <QDate>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vorela {

class PlannerController;

class CellTasksModel : public QAbstractListModel
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/shared/planner_controller.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::PlannerController *planner READ planner WRITE setPlanner NOTIFY plannerChanged)
    // The cell's day as a date key.
    Q_PROPERTY(QString dayKey READ dayKey WRITE setDayKey NOTIFY cellChanged)
    Q_PROPERTY(QString columnId READ columnId WRITE setColumnId NOTIFY cellChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY viewChanged)
    Q_PROPERTY(int count READ count NOTIFY viewChanged)
    Q_PROPERTY(bool otherColumn READ isOtherColumn NOTIFY cellChanged)
    // The column a task added here is given: the cell's column, or "" for the other column.
    Q_PROPERTY(QString editorColumnId READ editorColumnId NOTIFY cellChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    // The task's id (and its title as the display text): its tile reads the rest from the planner.
    enum Role {
        TaskIdRole = Qt::UserRole + 1,
    };
    Q_ENUM(Role)

    explicit CellTasksModel(QObject *parent = nullptr);
    ~CellTasksModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    PlannerController *planner() const { return m_planner.get(); }
    void setPlanner(PlannerController *planner);
    QDate day() const { return m_day; }
    void setDay(QDate day);
    QString dayKey() const;
    void setDayKey(const QString &key);
    QString columnId() const { return m_columnId; }
    void setColumnId(const QString &id);

    QString title() const { return m_title; }
    QString subtitle() const;
    int count() const { return int(m_tasks.size()); }
    bool isOtherColumn() const;
    QString editorColumnId() const;
    QVariantMap texts() const;

signals:
    void plannerChanged();
    void cellChanged();
    void viewChanged();

private:
    void rebuild();

    PlannerBinding m_planner;
    QDate m_day;
    QString m_columnId;
    QString m_title;
    std::vector<Task> m_tasks;
};

} // namespace vorela
