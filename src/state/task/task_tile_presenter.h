#pragma once

// The object behind one task tile: what the tile shows for its task on its day, redrawn from the planner state
// whenever it changes, and the tile's actions, each by the task's id. Only the tile of a running stopwatch has
// a ticker, which repaints its chip once a second.

#include "core/clock.h"
#include "state/task/task_tile.h"

#include <QColor>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vorela {

class PlannerController;

class TaskTilePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The planner controller (App.planner); the registry's when none is set.
    Q_PROPERTY(QObject *planner READ plannerObject WRITE setPlannerObject NOTIFY plannerChanged)
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)
    Q_PROPERTY(QString dayKey READ dayKey WRITE setDayKey NOTIFY dayKeyChanged)

    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString startText READ startText NOTIFY changed)
    Q_PROPERTY(QString endText READ endText NOTIFY changed)
    Q_PROPERTY(bool pinned READ pinned NOTIFY changed)
    Q_PROPERTY(QString columnTitle READ columnTitle NOTIFY changed)
    // When the task is and how it reminds, for a screen reader ("ساعت ۰۸:۳۰، با آلارم"); empty when neither.
    Q_PROPERTY(QString spokenWhen READ spokenWhen NOTIFY changed)
    Q_PROPERTY(QString reminderIcon READ reminderIcon NOTIFY changed)
    Q_PROPERTY(bool earlyBell READ earlyBell NOTIFY changed)
    Q_PROPERTY(bool repeats READ repeats NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // {label, icon, filled, color, bg, textColor, checkColor}
    Q_PROPERTY(QVariantMap style READ style NOTIFY changed)
    Q_PROPERTY(int checklistTotal READ checklistTotal NOTIFY changed)
    Q_PROPERTY(int checks READ checks NOTIFY changed)
    Q_PROPERTY(bool isToday READ isToday NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool showChip READ showChip NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(double borderWidth READ borderWidth NOTIFY changed)
    Q_PROPERTY(bool menuStart READ menuStart NOTIFY changed)
    Q_PROPERTY(bool menuStop READ menuStop NOTIFY changed)
    Q_PROPERTY(bool menuReset READ menuReset NOTIFY changed)
    // {icon, filled, text, color, highlighted, trailingIcon, accessibleName, action ("start", "stop" or "")}
    Q_PROPERTY(QVariantMap chip READ chip NOTIFY chipChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY changed)

public:
    explicit TaskTilePresenter(QObject *parent = nullptr);

    void setPlanner(PlannerController *planner);
    // The clock must outlive the presenter; the registry's (or the system's) when none is set.
    void setClock(const Clock *clock);

    // Each action re-reads the task by its id. Those that can finish the day emit done() when they turn it done.
    Q_INVOKABLE void chooseStatus(const QString &status);
    Q_INVOKABLE void tapCheck(int index);
    Q_INVOKABLE void startTimer();
    // Stops the stopwatch; answers {message, offerDone}: the snack bar's text and whether it offers to mark the
    // day done (not when it is done already). Empty when the task is gone.
    Q_INVOKABLE QVariantMap stopTimer();
    Q_INVOKABLE void resetTimer();
    // Answers the message to show.
    Q_INVOKABLE QString togglePin();

    const TaskTileView &view() const { return m_view; }
    StopwatchChip chipView() const;

    QObject *plannerObject() const;
    void setPlannerObject(QObject *planner);
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &id);
    QString dayKey() const { return m_dayKey; }
    void setDayKey(const QString &key);

    bool exists() const { return m_view.exists; }
    QString title() const { return m_view.title; }
    QString startText() const { return m_view.startText; }
    QString endText() const { return m_view.endText; }
    bool pinned() const { return m_view.pinned; }
    QString columnTitle() const { return m_view.columnTitle; }
    QString spokenWhen() const { return m_view.spokenWhen; }
    QString reminderIcon() const { return m_view.reminderIcon; }
    bool earlyBell() const { return m_view.earlyBell; }
    bool repeats() const { return m_view.repeats; }
    QString status() const { return taskStatusName(m_view.status); }
    QVariantMap style() const { return m_view.style.toMap(); }
    int checklistTotal() const { return m_view.checklistTotal; }
    int checks() const { return m_view.checks; }
    bool isToday() const { return m_view.isToday; }
    bool running() const { return m_view.running; }
    bool showChip() const { return m_view.showChip; }
    QColor borderColor() const { return m_view.borderColor; }
    double borderWidth() const { return m_view.borderWidth; }
    bool menuStart() const { return m_view.menuStart; }
    bool menuStop() const { return m_view.menuStop; }
    bool menuReset() const { return m_view.menuReset; }
    QVariantMap chip() const;
    bool ticking() const { return m_ticker.isActive(); }

signals:
    void plannerChanged();
    void taskIdChanged();
    void dayKeyChanged();
    void changed();
    void chipChanged();
    // An action of this tile, or the snack bar's after a stop, turned the task's status on the day into done.
    void done();

private:
    PlannerController *planner() const;
    void follow(PlannerController *planner);
    const Clock &clock() const;
    void refresh();
    bool act(const char *what, const std::function<void(PlannerController &, QDate)> &action, bool track);

    QPointer<PlannerController> m_planner;
    QList<QMetaObject::Connection> m_plannerConnections;
    const Clock *m_clock = nullptr;
    QString m_taskId;
    QString m_dayKey;
    QDate m_day;
    TaskTileView m_view;
    bool m_refreshed = false;
    QTimer m_ticker;
};

} // namespace vorela
