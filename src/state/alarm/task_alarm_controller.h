#pragma once

// The actions of the task alarm's ring screen: done (the task marked done for the alarm's day), snooze (rings
// again 300 s later) and stop. Each ends the ringing and then asks for the page to close; after one action the
// others do nothing. No action ever leaves the page closed on an alarm that still rings: done stops the alarm
// whatever happens to the status change, and a failure only adds a message.
//
// The page hands over the alarm as the application root gives it (id, payload, title, body, at). The payload is
// read as a JSON object each time; an absent or unreadable one reads as empty.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vorela {

class AlarmEngine;
class Clock;
class PlannerController;
class ReminderScheduler;

class TaskAlarmController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap alarm READ alarm WRITE setAlarm NOTIFY alarmChanged)
    // The payload names a task (not the test alarm): the done button is offered.
    Q_PROPERTY(bool canMarkDone READ canMarkDone NOTIFY alarmChanged)
    // The notice title with its first "⏰ " removed, and the notice body.
    Q_PROPERTY(QString title READ title NOTIFY alarmChanged)
    Q_PROPERTY(QString body READ body NOTIFY alarmChanged)
    // The local time when the controller was made, "HH:mm" in Persian digits; it does not tick.
    Q_PROPERTY(QString timeText READ timeText CONSTANT)
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    // What the actions work with; everything must outlive the controller.
    struct Dependencies
    {
        AlarmEngine *engine = nullptr;
        ReminderScheduler *reminders = nullptr;
        std::function<PlannerController &()> planner;
        const Clock *clock = nullptr;
    };

    // The ring screen's: works with the registry's services (`Services::instance()`), read when needed.
    explicit TaskAlarmController(QObject *parent = nullptr);
    TaskAlarmController(Dependencies dependencies, QObject *parent = nullptr);
    ~TaskAlarmController() override;

    QVariantMap alarm() const { return m_alarm; }
    void setAlarm(const QVariantMap &alarm);

    int alarmId() const;
    bool canMarkDone() const;
    QString title() const;
    QString body() const;
    QString timeText() const { return m_timeText; }
    bool isFinished() const { return m_finished; }
    QVariantMap texts() const;

    // The title as the page shows it: the first "⏰ " taken out, wherever it stands.
    static QString shownTitle(const QString &noticeTitle);

    // Marks the payload's task done on the payload's day when the task still exists, then stops the alarm. A
    // failure of the lookup or of the status change (a payload day that is no date, a store that refuses the
    // write) is printed and shown as a message; the alarm is stopped and the page closed all the same.
    Q_INVOKABLE void done();
    // Hands the ringing request to the reminder scheduler's snooze: silenced now, the same alarm again 300 s
    // later. An alarm that no longer rings (stopped meanwhile) is not set again.
    Q_INVOKABLE void snooze();
    Q_INVOKABLE void stop();

signals:
    void alarmChanged();
    void finishedChanged();
    // The action is over: the page should close now.
    void closeRequested();

private:
    std::optional<Dependencies> resolve() const;
    // Runs one action once; false when an action already ran or nothing can be reached (then it was reported).
    bool begin(const char *action, std::optional<Dependencies> &dependencies);
    void finish();
    void markDone(const Dependencies &dependencies);

    std::optional<Dependencies> m_dependencies; // none: from the registry
    QVariantMap m_alarm;
    QString m_timeText;
    bool m_finished = false;
};

} // namespace vorela
