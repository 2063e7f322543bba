#pragma once

// The task editor's rules, and the object behind one editor page.
//
// The page keeps a working copy of the task; every control replaces it with a changed copy, and nothing is
// stored until save. Saving an existing task applies those of the page's own fields (title, description, space,
// column, day, repeat rule and weekdays, times, checklist size, reminder kind and offsets) that the user changed
// to the task as it is stored at that moment, so a day marked done, a stopwatch stopped or another device's change
// of a field the user left alone, arriving while the page was open, are kept; the day progress, the pin, the
// repeat end and a deletion always come from the stored task.
// When the task was deleted meanwhile, nothing is stored and the page offers to save its fields as a new task.

#include "core/clock.h"
#include "data/models/task.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorela {

class PlannerController;
class PlannerState;
struct Category;

namespace taskeditor {

inline const QList<int> reminderOffsets{0, 5, 10, 15, 30, 60};
inline const QList<int> earlyOffsets{5, 10, 15, 30, 60};
inline constexpr int earlyDefault = 10;
inline constexpr int maxChecklist = 4;

// The next whole hour of the clock, "00:00" after 23:00.
QString nextRoundHour(const QDateTime &now);
// "HH:mm" with two digits each.
QString clockOf(int hour, int minute);
// A clock text read strictly: two digits, a colon, two digits, within 00:00..23:59; nothing otherwise ("5:00",
// "", "24:00").
std::optional<QTime> parseClock(const std::optional<QString> &text);
// Where the time picker opens: the stored time when it reads strictly, otherwise the current time.
QTime pickerStart(const std::optional<QString> &stored, const QDateTime &now);

// A new task on `day` in the state's active space, in the column named `columnId` when it exists, otherwise
// in the column holding its start time; it starts at that column's start, or at the next whole hour.
Task newTask(const PlannerState &state, QDate day, const QString &columnId, const QDateTime &now, const QString &id);

// The controls' changes to the working copy.
Task selectSpace(const Task &task, Space space, const PlannerState &state);
Task selectColumn(const Task &task, const Category &column);
Task setTime(const Task &task, bool isStart, int hour, int minute, const PlannerState &state);
Task setReminderType(const Task &task, ReminderType type);
Task setEarlyNotification(const Task &task, bool on);
Task setRepeat(const Task &task, TaskRepeat repeat);
Task toggleWeekday(const Task &task, int weekday);

// The working copy as saved: title and description trimmed; nothing when the title is blank.
std::optional<Task> prepareSave(const Task &working, const QString &title, const QString &description);
// The page's fields of `edited` over `current`; the title and description too when `withTexts`.
Task applyEditorFields(const Task &current, const Task &edited, bool withTexts = true);
// Only the page's fields whose value in `edited` differs from `opened` (the task as the page opened it) over
// `current` (the task as stored now): a field changed elsewhere meanwhile and left alone on the page keeps the
// newer value; a field changed on both sides takes the page's.
Task applyChangedFields(const Task &current, const Task &opened, const Task &edited, bool withTexts = true);
// The page's fields on a fresh record with another id: no progress, not pinned, no repeat end, not deleted.
Task asNewTask(const Task &edited, const QString &id);
// The confirmation question of a delete.
QString deleteQuestion(const Task &task);

} // namespace taskeditor

class TaskEditorController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The planner controller (App.planner); the registry's when none is set.
    Q_PROPERTY(QObject *planner READ plannerObject WRITE setPlannerObject NOTIFY plannerChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY taskChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY taskChanged)
    Q_PROPERTY(QString taskId READ taskId NOTIFY taskChanged)
    Q_PROPERTY(QString title READ title NOTIFY taskChanged)
    Q_PROPERTY(QString description READ description NOTIFY taskChanged)
    Q_PROPERTY(QString space READ space NOTIFY taskChanged)
    Q_PROPERTY(QVariantList spaces READ spaces CONSTANT)
    Q_PROPERTY(QVariantList columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(int columnIndex READ columnIndex NOTIFY columnsChanged)
    Q_PROPERTY(QString dateKey READ dateKey NOTIFY taskChanged)
    Q_PROPERTY(bool hasStart READ hasStart NOTIFY taskChanged)
    Q_PROPERTY(bool hasEnd READ hasEnd NOTIFY taskChanged)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY taskChanged)
    Q_PROPERTY(QString endLabel READ endLabel NOTIFY taskChanged)
    Q_PROPERTY(QString reminderType READ reminderType NOTIFY taskChanged)
    Q_PROPERTY(int reminderOffset READ reminderOffset NOTIFY taskChanged)
    Q_PROPERTY(int notifyBefore READ notifyBefore NOTIFY taskChanged)
    Q_PROPERTY(bool earlyOn READ earlyOn NOTIFY taskChanged)
    Q_PROPERTY(QString earlySubtitle READ earlySubtitle NOTIFY taskChanged)
    Q_PROPERTY(bool reminderNeedsStart READ reminderNeedsStart NOTIFY taskChanged)
    Q_PROPERTY(bool earlyNeedsStart READ earlyNeedsStart NOTIFY taskChanged)
    Q_PROPERTY(QString repeat READ repeat NOTIFY taskChanged)
    Q_PROPERTY(QVariantList weekdayTiles READ weekdayTiles NOTIFY taskChanged)
    Q_PROPERTY(int checklistTotal READ checklistTotal NOTIFY taskChanged)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY taskChanged)
    Q_PROPERTY(QVariantList reminderOffsets READ reminderOffsets CONSTANT)
    Q_PROPERTY(QVariantList earlyOffsets READ earlyOffsets CONSTANT)

public:
    enum SaveResult { Saved, TitleMissing, Gone, Failed };
    Q_ENUM(SaveResult)

    explicit TaskEditorController(QObject *parent = nullptr);

    void setPlanner(PlannerController *planner);
    // The clock must outlive the controller; the registry's (or the system's) when none is set.
    void setClock(const Clock *clock) { m_clock = clock; }

    // A new task on the day of `dayKey` (today when it is not a date), in the column `columnId` if it exists.
    Q_INVOKABLE bool openNew(const QString &dayKey, const QString &columnId = QString());
    // The task as the planner state holds it now; false when it is gone or deleted.
    Q_INVOKABLE bool openTask(const QString &taskId);

    Q_INVOKABLE void selectSpace(const QString &space);
    Q_INVOKABLE void selectColumn(const QString &columnId);
    Q_INVOKABLE void setDate(const QString &dateKey);
    // {hour, minute} where the time picker opens.
    Q_INVOKABLE QVariantMap pickerTime(bool isStart) const;
    Q_INVOKABLE void setTime(bool isStart, int hour, int minute);
    Q_INVOKABLE void setReminderType(const QString &type);
    Q_INVOKABLE void setReminderOffset(int minutes);
    Q_INVOKABLE void setEarlyNotification(bool on);
    Q_INVOKABLE void setNotifyBefore(int minutes);
    Q_INVOKABLE void setRepeat(const QString &repeat);
    Q_INVOKABLE void toggleWeekday(int weekday);
    Q_INVOKABLE void setChecklistTotal(int total);

    // Shows "write the title" for a blank title (TitleMissing); Gone when the task was deleted meanwhile;
    // Failed when the store refused (the failure was reported).
    Q_INVOKABLE int save(const QString &title, const QString &description);
    // After Gone: the page's fields as a new task.
    Q_INVOKABLE bool saveAsNew(const QString &title, const QString &description);
    // Saved (deleted), Gone (deleted elsewhere already) or Failed.
    Q_INVOKABLE int remove();

    const Task &task() const { return m_task; }

    QObject *plannerObject() const;
    void setPlannerObject(QObject *planner);
    bool isOpen() const { return m_open; }
    bool isNew() const { return m_isNew; }
    QString taskId() const { return m_task.id; }
    QString title() const { return m_task.title; }
    QString description() const { return m_task.description; }
    QString space() const { return spaceName(m_task.space); }
    QVariantList spaces() const;
    QVariantList columns() const;
    int columnIndex() const;
    QString dateKey() const { return m_task.date; }
    bool hasStart() const;
    bool hasEnd() const;
    QString startLabel() const;
    QString endLabel() const;
    QString reminderType() const { return reminderTypeName(m_task.reminderType); }
    int reminderOffset() const { return m_task.reminderOffsetMinutes; }
    int notifyBefore() const { return m_task.notifyBeforeMinutes; }
    bool earlyOn() const { return m_task.notifyBeforeMinutes > 0; }
    QString earlySubtitle() const;
    bool reminderNeedsStart() const { return m_task.reminderType != ReminderType::none && !hasStart(); }
    bool earlyNeedsStart() const { return earlyOn() && !hasStart(); }
    QString repeat() const { return taskRepeatName(m_task.repeat); }
    QVariantList weekdayTiles() const;
    int checklistTotal() const { return m_task.checklistTotal; }
    QString deleteQuestion() const { return taskeditor::deleteQuestion(m_task); }
    QVariantList reminderOffsets() const;
    QVariantList earlyOffsets() const;

signals:
    void plannerChanged();
    void taskChanged();
    void columnsChanged();

private:
    PlannerController *planner() const;
    const Clock &clock() const;
    void update(const Task &task);
    // What save and save-as-new store, and the planner they store it through: no planner when there is none or
    // no task is open; no task when the title is blank (the user was told to write one).
    struct ToSave
    {
        PlannerController *planner = nullptr;
        std::optional<Task> task;
    };
    ToSave readyToSave(const QString &title, const QString &description);

    QPointer<PlannerController> m_planner;
    QMetaObject::Connection m_stateConnection;
    const Clock *m_clock = nullptr;
    Task m_task;
    Task m_opened; // the task as the page opened it
    bool m_open = false;
    bool m_isNew = true;
};

} // namespace vorela
