#pragma once

// One task change inside an assistant reply, as its card shows it: the task as stored now when the planner still
// has it (so later edits show), else the task the reply carried, and then the card is gone (deleted by the
// assistant, by its cancel button or elsewhere). Redrawn on every planner state change.

#include "data/repositories/chat_events.h"
#include "state/shared/planner_binding.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

Q_DECLARE_METATYPE(vorela::ChatTaskChange)

namespace vorela {

class PlannerController;

// The schedule line of a card: the repeat ("هر " and the weekdays in their stored order, "هر روز", or the
// weekday and Jalali day of the date), the start time, then the reminder's mark. Weekdays outside 0..6 and a date
// that does not read are left out.
QString chatScheduleText(const Task &task);

class ChatChangeCard : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("state/shared/planner_controller.h")
    QML_ELEMENT
    Q_PROPERTY(vorela::PlannerController *planner READ planner WRITE setPlanner NOTIFY plannerChanged)
    // A ChatTaskChange, as the reply's change list hands it on.
    Q_PROPERTY(QVariant change READ changeValue WRITE setChangeValue NOTIFY changed)

    Q_PROPERTY(QString taskId READ taskId NOTIFY changed)
    Q_PROPERTY(bool live READ live NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The schedule, " — " and what was done.
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(bool study READ study NOTIFY changed)
    Q_PROPERTY(QString planText READ planText NOTIFY changed)
    // The shown task's date key when it reads as a date, else "" (the editor then opens on today).
    Q_PROPERTY(QString dayKey READ dayKey NOTIFY changed)
    Q_PROPERTY(bool canEdit READ live NOTIFY changed)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)

public:
    explicit ChatChangeCard(QObject *parent = nullptr);
    ~ChatChangeCard() override;

    PlannerController *planner() const { return m_planner.get(); }
    void setPlanner(PlannerController *planner);
    QVariant changeValue() const { return QVariant::fromValue(m_change); }
    void setChangeValue(const QVariant &value);
    void setChange(const ChatTaskChange &change);

    QString taskId() const { return m_change.task.id; }
    bool live() const { return m_live; }
    QString title() const { return m_shown.title; }
    QString detail() const;
    QString icon() const;
    bool study() const { return m_shown.space == Space::study; }
    QString planText() const;
    QString dayKey() const;
    bool canCancel() const;

    // Deletes the task the assistant created (a local, soft deletion that the next sync sends) and answers the
    // message to show: "«", the title and "» لغو شد". Empty when there was nothing to cancel, or when the store
    // refused the deletion: its reason is shown in the snack bar then (a full disk must not pass in silence).
    Q_INVOKABLE QString cancel();

signals:
    void plannerChanged();
    void changed();

private:
    void refresh();

    PlannerBinding m_planner;
    ChatTaskChange m_change;
    Task m_shown;
    bool m_live = false;
};

} // namespace vorela
