#pragma once

// The today screen's state: the shown day of the current space with its tasks (pinned ones first, each group
// under its label when some are pinned), the day's progress and the texts around them. The shown day starts
// on today and moves by calendar days only through previousDay, nextDay and goToday; it does not follow
// midnight by itself.

#include "state/shared/planner_binding.h"

#include <QAbstractListModel>
#include <QDate>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vorela {

class Clock;
class PlannerController;

class TodayModel : public QAbstractListModel
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/shared/planner_controller.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::PlannerController *planner READ planner WRITE setPlanner NOTIFY plannerChanged)
    // The profile's name for the greeting; empty without a profile.
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY viewChanged)
    Q_PROPERTY(QDate shownDay READ shownDay NOTIFY viewChanged)
    // The shown day as QML passes days on: its date key.
    Q_PROPERTY(QString shownDayKey READ shownDayKey NOTIFY viewChanged)
    Q_PROPERTY(bool isToday READ isToday NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY viewChanged)
    Q_PROPERTY(int taskCount READ taskCount NOTIFY viewChanged)
    Q_PROPERTY(int doneCount READ doneCount NOTIFY viewChanged)
    Q_PROPERTY(double percent READ percent NOTIFY viewChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY viewChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY viewChanged)
    Q_PROPERTY(QString stageLine READ stageLine NOTIFY viewChanged)
    Q_PROPERTY(bool study READ isStudy NOTIFY viewChanged)
    Q_PROPERTY(QString newTaskLabel READ newTaskLabel NOTIFY viewChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY viewChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    // A task row carries only the task's id: its tile reads the rest from the planner.
    enum Role {
        KindRole = Qt::UserRole + 1, // "pinnedLabel", "otherLabel" or "task"
        LabelRole,                   // a group label's text
        TaskIdRole,
    };
    Q_ENUM(Role)

    explicit TodayModel(QObject *parent = nullptr);
    // The clock must outlive the model.
    explicit TodayModel(const Clock &clock, QObject *parent = nullptr);
    ~TodayModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    PlannerController *planner() const { return m_planner.get(); }
    void setPlanner(PlannerController *planner);
    QString userName() const { return m_userName; }
    void setUserName(const QString &name);

    QDate shownDay() const { return m_day; }
    QString shownDayKey() const;
    bool isToday() const;
    QString title() const;
    QString subtitle() const;
    int taskCount() const { return m_taskCount; }
    int doneCount() const { return m_doneCount; }
    double percent() const { return m_percent; }
    QString percentText() const;
    QString countText() const;
    QString stageLine() const;
    bool isStudy() const { return m_study; }
    QString newTaskLabel() const;
    QString emptyTitle() const;
    QString emptyHint() const;
    QVariantMap texts() const;

    Q_INVOKABLE void previousDay();
    Q_INVOKABLE void nextDay();
    Q_INVOKABLE void goToday();
    Q_INVOKABLE void showDay(QDate day);

signals:
    void plannerChanged();
    void viewChanged();

private:
    struct Row;
    void rebuild();

    const Clock &m_clock;
    PlannerBinding m_planner;
    QString m_userName;
    QDate m_day;
    bool m_study = false;
    int m_taskCount = 0;
    int m_doneCount = 0;
    double m_percent = 0;
    std::vector<Row> m_rows;
};

} // namespace vorela
