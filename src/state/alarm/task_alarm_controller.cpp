/*
 * Carries out the one action a ringing task alarm's page allows. done(), snooze() and stop() share
 * a frame: begin() refuses a second action and finds the services, the action does its work, and
 * finish() sets the flag and signals that the page should close. Errors inside an action are
 * caught on the way, so that finish() is still reached. The alarm map is the only input; its id
 * picks the alarm to stop and its payload names the task and day.
 */
#include "state/alarm/task_alarm_controller.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/messages.h"
#include "core/utils/dates.h"
#include "data/models/task.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/alarm_payload.h"
#include "services/alarm/alarm_texts.h"
#include "services/reminder_scheduler.h"
#include "state/alarm/task_alarm_texts.h"
#include "state/shared/planner_controller.h"
#include "state/shared/services.h"

#include <QDebug>

#include <exception>

namespace vorela {

namespace {

// An alarm whose payload carries this id belongs to no stored task, so canMarkDone() turns it
// down.
const QString kTestAlarmTaskId = QStringLiteral("test-alarm");

// A missing payload key gives an empty string, which is passed on as no payload rather than as
// text to parse.
Json payloadOf(const QVariantMap &alarm)
{
    const QString text = alarm.value(QStringLiteral("payload")).toString();
    return parseAlarmPayload(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

// A text member of the payload; anything else (absent, null, a number) reads as none.
std::optional<QString> textMember(const Json &payload, const char *key)
{
    const auto found = payload.find(key);
    if (found == payload.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// An Error holds its message as a QString and is taken as it is; what() of other exceptions is
// bytes that must be decoded first.
QString describe(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->message();
    return QString::fromLocal8Bit(error.what());
}

} // namespace

TaskAlarmController::TaskAlarmController(QObject *parent) : QObject(parent)
{
    const Services *services = Services::instance();
    const Clock &clock = services ? services->clock() : static_cast<const Clock &>(SystemClock::instance());
    // Taken once here, because timeText is a CONSTANT property and QML will not read it again.
    m_timeText = toPersianDigits(clock.now().toLocalTime().toString(QStringLiteral("HH:mm")));
}

TaskAlarmController::TaskAlarmController(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies))
{
    // Reads m_dependencies and not the parameter, which has been moved from by now.
    const Clock &clock = m_dependencies->clock ? *m_dependencies->clock
                                               : static_cast<const Clock &>(SystemClock::instance());
    m_timeText = toPersianDigits(clock.now().toLocalTime().toString(QStringLiteral("HH:mm")));
}

TaskAlarmController::~TaskAlarmController() = default;

void TaskAlarmController::setAlarm(const QVariantMap &alarm)
{
    if (alarm == m_alarm)
        return;
    m_alarm = alarm;
    emit alarmChanged();
}

int TaskAlarmController::alarmId() const
{
    return m_alarm.value(QStringLiteral("id")).toInt();
}

// Needs a non-empty task id, but does not check that the task still exists; markDone() does that
// when the button is pressed.
bool TaskAlarmController::canMarkDone() const
{
    const std::optional<QString> taskId = textMember(payloadOf(m_alarm), "taskId");
    return taskId && !taskId->isEmpty() && *taskId != kTestAlarmTaskId;
}

QString TaskAlarmController::shownTitle(const QString &noticeTitle)
{
    QString title = noticeTitle;
    const qsizetype at = title.indexOf(alarm_texts::taskTitlePrefix);
    // Only the prefix's own characters are taken out, so text before and after it stays: with the
    // prefix at position 3, the first three characters are kept.
    if (at >= 0)
        title.remove(at, alarm_texts::taskTitlePrefix.size());
    return title;
}

QString TaskAlarmController::title() const
{
    return shownTitle(m_alarm.value(QStringLiteral("title")).toString());
}

QString TaskAlarmController::body() const
{
    return m_alarm.value(QStringLiteral("body")).toString();
}

QVariantMap TaskAlarmController::texts() const
{
    return {{QStringLiteral("done"), task_alarm_texts::done},
            {QStringLiteral("snooze"), task_alarm_texts::snooze},
            {QStringLiteral("stop"), task_alarm_texts::stop}};
}

std::optional<TaskAlarmController::Dependencies> TaskAlarmController::resolve() const
{
    // Dependencies given to the constructor win as a whole; a null member among them is not filled
    // from the registry.
    if (m_dependencies)
        return m_dependencies;
    Services *services = Services::instance();
    if (!services)
        return std::nullopt;
    // The planner is wrapped in a function, so services->planner() is called only when markDone()
    // needs it; snooze and stop work without touching it.
    return Dependencies{&services->alarms(), &services->reminders(),
                        [services]() -> PlannerController & { return services->planner(); }, &services->clock()};
}

bool TaskAlarmController::begin(const char *action, std::optional<Dependencies> &dependencies)
{
    // m_finished is set only by finish(), so an action refused for want of an engine can be tried
    // again.
    if (m_finished)
        return false;
    dependencies = resolve();
    if (!dependencies || !dependencies->engine) {
        // Without the engine nothing can be stopped: the page stays, so the ringing alarm keeps its page.
        qWarning().noquote() << QStringLiteral("TaskAlarmController: %1 failed, no alarm engine")
                                    .arg(QLatin1String(action));
        Messages::instance().showMessage(boundary::generalFailureText());
        return false;
    }
    return true;
}

void TaskAlarmController::finish()
{
    // The flag goes up before both signals, so an action called from one of their slots is turned
    // away by begin().
    m_finished = true;
    emit finishedChanged();
    // Last: the page may be taken down from here.
    emit closeRequested();
}

void TaskAlarmController::markDone(const Dependencies &dependencies)
{
    if (!dependencies.planner)
        throw Error(QStringLiteral("no planner"));
    const Json payload = payloadOf(m_alarm);
    const QString taskId = textMember(payload, "taskId").value_or(QString());
    PlannerController &planner = dependencies.planner();
    // The task is looked up before the day is checked, so an alarm for a deleted task, or one
    // without a task id, ends quietly even when its payload has no usable day.
    if (!planner.state().taskById(taskId))
        return; // gone since the alarm was set (or the test alarm): done is a plain stop
    const std::optional<QString> dayKey = textMember(payload, "day");
    // day is empty both for a missing and for an unreadable key; the two checks below tell them
    // apart, so that the log names the right cause.
    const std::optional<QDate> day = dayKey ? parseDateKey(*dayKey) : std::nullopt;
    if (!dayKey)
        throw Error(QStringLiteral("the alarm names no day"));
    if (!day)
        throw Error(QStringLiteral("the alarm's day \"%1\" is not a date").arg(*dayKey));
    planner.setStatus(taskId, *day, TaskStatus::done);
}

void TaskAlarmController::done()
{
    std::optional<Dependencies> dependencies;
    if (!begin("done", dependencies))
        return;
    // Read before markDone(), so the alarm stopped below is the one the action began with, even if
    // the map is replaced while the status changes.
    const int id = alarmId();
    try {
        markDone(*dependencies);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("TaskAlarmController: marking alarm %1 done failed (%2)")
                                    .arg(QString::number(id), describe(error));
        Messages::instance().showMessage(task_alarm_texts::doneFailed);
    } catch (...) {
        // Something thrown that is no std::exception has no text to print, but it must be caught
        // too, or the stop below would be skipped.
        qWarning().noquote() << QStringLiteral("TaskAlarmController: marking alarm %1 done failed").arg(id);
        Messages::instance().showMessage(task_alarm_texts::doneFailed);
    }
    guarded("stopping the alarm", [&] { dependencies->engine->stop(id); });
    finish();
}

void TaskAlarmController::snooze()
{
    std::optional<Dependencies> dependencies;
    if (!begin("snooze", dependencies))
        return;
    const int id = alarmId();
    AlarmEngine &engine = *dependencies->engine;
    // Kept in a local variable so that request stays usable while the scheduler works on the same
    // alarm.
    const RingingAlarms ringing = engine.ringing();
    if (const AlarmRequest *request = ringing.find(id)) {
        // False both without a scheduler and when its snooze threw; either way the alarm is then
        // stopped instead.
        const bool snoozed = dependencies->reminders
                             && guarded("snoozing the alarm", [&] { dependencies->reminders->snooze(*request); });
        if (!snoozed) // no later ring then, but never one that goes on without its page
            guarded("stopping the alarm", [&] { engine.stop(id); });
    } else {
        qWarning().noquote()
            << QStringLiteral("TaskAlarmController: alarm %1 no longer rings; it is not set again").arg(id);
    }
    // Also reached when the alarm no longer rings, since the page has nothing left to act on.
    finish();
}

void TaskAlarmController::stop()
{
    std::optional<Dependencies> dependencies;
    if (!begin("stop", dependencies))
        return;
    const int id = alarmId();
    guarded("stopping the alarm", [&] { dependencies->engine->stop(id); });
    finish();
}

} // namespace vorela

#include "moc_task_alarm_controller.cpp"
