#include "services/reminder_scheduler.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/utils/dates.h"
#include "data/local/local_store.h"
#include "data/models/task_days.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/alarm_payload.h"
#include "services/alarm/stable_id.h"
#include "services/reminder_texts.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

namespace vorela {

namespace {

const QString kAlarmKind = QStringLiteral("alarm");
const QString kNotificationKind = QStringLiteral("notification");
const QString kEarly = QStringLiteral("early");
const QString kTestAlarmTaskId = QStringLiteral("test-alarm");
const QString kTestNotificationKey = QStringLiteral("notification-test");

// The four maps the engine's pending state is remembered by; deleted at start and at sign-out.
const char *const kStoredMaps[] = {storekeys::scheduledAlarmIds, storekeys::scheduledNotificationIds,
                                   storekeys::scheduledAzanIds, storekeys::scheduledBirthday};

// "H:mm" or "HH:mm", 00:00 to 23:59, as minutes of the day.
std::optional<int> startMinutes(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 1 || colon > 2 || text.size() - colon - 1 != 2)
        return std::nullopt;
    const std::optional<int> total = minutesOf(text);
    if (!total)
        return std::nullopt;
    const int hours = text.first(colon).toInt();
    const int minutes = text.sliced(colon + 1).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return *total;
}

// A stored signature map, read in its stored order. Anything that is not a map of texts reads as empty (with
// one line), so that a damaged value cannot stop every later run.
struct StoredMap
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_map<std::string, std::string> byKey;

    const std::string *find(const std::string &key) const
    {
        auto found = byKey.find(key);
        return found == byKey.end() ? nullptr : &found->second;
    }
};

// The map a run stores. Of two reminders with one id (a task id given twice) the first is kept, in the map and
// in the engine alike.
class SignatureMap
{
public:
    // false when the key is there already.
    bool add(const std::string &key, std::string value)
    {
        if (!m_index.emplace(key, m_entries.size()).second)
            return false;
        m_entries.emplace_back(key, std::move(value));
        return true;
    }
    bool contains(const std::string &key) const { return m_index.count(key) != 0; }

    Json toJson() const
    {
        // Keys are unique already: filled in order without the ordered map's search per insertion.
        Json map = Json::object();
        auto &object = map.get_ref<Json::object_t &>();
        object.reserve(m_entries.size());
        for (const auto &[key, value] : m_entries)
            object.Container::emplace_back(key, Json(value));
        return map;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
};

StoredMap readStoredMap(const LocalStore &store, const char *key)
{
    StoredMap map;
    const Json value = store.get(QString::fromLatin1(key));
    if (value.is_null())
        return map;
    if (!value.is_object()) {
        qWarning().noquote()
            << QStringLiteral("ReminderScheduler: %1 is not a map; read as empty").arg(QLatin1String(key));
        return map;
    }
    map.entries.reserve(value.size());
    for (const auto &[entryKey, entryValue] : value.items()) {
        if (!entryValue.is_string())
            continue;
        map.entries.emplace_back(entryKey, entryValue.get<std::string>());
        map.byKey.emplace(entryKey, entryValue.get<std::string>());
    }
    return map;
}

// Whether a stored signature's instant (its first field) is still ahead. Only those are withdrawn: a reminder
// that is due or past may be waiting for the engine's next tick, ringing, or snoozed under the same id, and is
// left to the engine and its stale window. A signature without a readable instant is withdrawn.
bool stillAhead(const std::string &signature, qint64 nowMs)
{
    const std::size_t bar = std::min(signature.find('|'), signature.size());
    bool ok = false;
    const qint64 atMs = QByteArray::fromRawData(signature.data(), qsizetype(bar)).toLongLong(&ok);
    return !ok || atMs > nowMs;
}

std::optional<QString> columnTitleOf(const Task &task, const ColumnTitles &titles)
{
    if (!task.categoryId)
        return std::nullopt;
    auto found = titles.constFind(*task.categoryId);
    if (found == titles.constEnd())
        return std::nullopt;
    return *found;
}

QString signatureOf(const PlannedReminder &reminder, const QString &soundPath)
{
    QString signature = QString::number(reminder.at.toMSecsSinceEpoch()) + QLatin1Char('|') + reminder.task.title
                        + QLatin1Char('|');
    if (reminder.kind() == ReminderKind::alarm)
        return signature + kAlarmKind + QLatin1Char('|') + soundPath;
    signature += kNotificationKind;
    if (reminder.early)
        signature += QLatin1Char('|') + kEarly;
    return signature;
}

} // namespace

// ---- PlannedReminder

int PlannedReminder::id() const
{
    QString key = task.id + QLatin1Char('|') + dateKey(day);
    if (early)
        key += QLatin1Char('|') + kEarly;
    return stableId(key);
}

QString PlannedReminder::payload() const
{
    return taskAlarmPayload(task.id, day);
}

ReminderKind PlannedReminder::kind() const
{
    return !early && task.reminderType == ReminderType::alarm ? ReminderKind::alarm : ReminderKind::notification;
}

// ---- Planning

QDateTime ReminderScheduler::wallClock(QDate day, int minutesOfDay)
{
    const QTime time(minutesOfDay / 60, minutesOfDay % 60);
    const QDateTime local(day, time);
    if (local.isValid())
        return local;
    // Inside the hour the clocks skip: read the time with the offset in force before the change. 16 hours back
    // is before any change that can make this time invalid (offsets stay within 14 hours, skips within 2) and
    // after the one before it.
    const QDateTime asUtc(day, time, Qt::UTC);
    const int offsetBefore = asUtc.addSecs(-16 * 3600).toLocalTime().offsetFromUtc();
    return asUtc.addSecs(-offsetBefore).toLocalTime();
}

namespace {

// Whether `task` can have a reminder on a day from `firstKey` to `lastKey`: the same key comparisons that
// occursOnDay makes, so that no task that plan() would remind of is left out.
bool mayRemind(const Task &task, const QString &firstKey, const QString &lastKey)
{
    if (task.isDeleted() || !task.startTime || task.startTime->isEmpty())
        return false;
    if (task.reminderType == ReminderType::none && task.notifyBeforeMinutes <= 0)
        return false;
    if (lastKey < task.date)
        return false;
    if (task.repeatUntil && *task.repeatUntil < firstKey)
        return false;
    return task.repeat != TaskRepeat::none || !(task.date < firstKey);
}

} // namespace

std::vector<PlannedReminder> ReminderScheduler::plan(const std::vector<Task> &tasks, const QDateTime &now)
{
    // The tasks that can remind in the planned days first, in one pass; only those are looked at day by day.
    const std::vector<std::size_t> pool = poolOf(tasks, now.toLocalTime().date());
    return planAmong(tasks, &pool, now);
}

std::vector<std::size_t> ReminderScheduler::poolOf(const std::vector<Task> &tasks, QDate first)
{
    const QString firstKey = dateKey(first);
    const QString lastKey = dateKey(first.addDays(kDays - 1));
    std::vector<std::size_t> pool;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (mayRemind(tasks[i], firstKey, lastKey))
            pool.push_back(i);
    }
    return pool;
}

std::vector<PlannedReminder> ReminderScheduler::planAmong(const std::vector<Task> &tasks,
                                                          const std::vector<std::size_t> *among, const QDateTime &now)
{
    // The places of the tasks looked at: `among`, or every task.
    std::vector<std::size_t> every;
    if (!among) {
        every.resize(tasks.size());
        for (std::size_t i = 0; i < tasks.size(); ++i)
            every[i] = i;
        among = &every;
    }
    const std::vector<std::size_t> &places = *among;
    // Start minutes once per task; nothing for tasks that get nothing on any day.
    std::vector<std::optional<int>> starts(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Task &task = tasks[places[i]];
        if (task.isDeleted() || !task.startTime || task.startTime->isEmpty())
            continue;
        if (task.reminderType == ReminderType::none && task.notifyBeforeMinutes <= 0)
            continue;
        starts[i] = startMinutes(*task.startTime);
        if (!starts[i]) {
            qWarning().noquote()
                << QStringLiteral("ReminderScheduler: task %1 skipped, its start time \"%2\" is not a clock time")
                       .arg(task.id, *task.startTime);
        }
    }

    // Instants as milliseconds; the start of a clock time on a day is worked out once (the local-time
    // conversion is the costly part) and a QDateTime is made only for the reminders kept.
    struct Candidate
    {
        qint64 atMs;
        std::size_t task;
        int day;
        bool early;
    };
    std::vector<Candidate> candidates;
    constexpr qint64 kUnknown = std::numeric_limits<qint64>::min();
    std::vector<qint64> startMs(std::size_t(kDays) * 1440, kUnknown);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Calendar days, so that a 23- or 25-hour day neither repeats a date nor skips one.
    const QDate today = now.toLocalTime().date();
    for (int d = 0; d < kDays; ++d) {
        const QDate day = today.addDays(d);
        const QString key = dateKey(day);
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (!starts[i])
                continue;
            const Task &task = tasks[places[i]];
            if (!occursOnDay(task, day, key))
                continue;
            if (const DayProgress *progress = task.progress.find(key);
                progress && (progress->status == TaskStatus::done || progress->isRunning()))
                continue;
            qint64 &start = startMs[std::size_t(d) * 1440 + std::size_t(*starts[i])];
            if (start == kUnknown)
                start = wallClock(day, *starts[i]).toMSecsSinceEpoch();
            std::optional<qint64> mainMs;
            if (task.reminderType != ReminderType::none) {
                mainMs = start - qint64(task.reminderOffsetMinutes) * 60'000;
                if (*mainMs > nowMs)
                    candidates.push_back({*mainMs, i, d, false});
            }
            if (task.notifyBeforeMinutes > 0) {
                const qint64 atMs = start - qint64(task.notifyBeforeMinutes) * 60'000;
                if (atMs > nowMs && (!mainMs || *mainMs != atMs))
                    candidates.push_back({atMs, i, d, true});
            }
        }
    }

    // Earliest first; among equal instants the order of days, then of the tasks given.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.atMs < b.atMs; });
    const std::size_t kept = std::min<std::size_t>(candidates.size(), kLimit);
    std::vector<PlannedReminder> planned;
    planned.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        const Candidate &c = candidates[i];
        planned.push_back(
            {tasks[places[c.task]], today.addDays(c.day), QDateTime::fromMSecsSinceEpoch(c.atMs), c.early});
    }
    return planned;
}

QString ReminderScheduler::bodyFor(const PlannedReminder &reminder, const std::optional<QString> &columnTitle)
{
    const int offset = reminder.early ? reminder.task.notifyBeforeMinutes : reminder.task.reminderOffsetMinutes;
    QString body = offset == 0 ? reminder_texts::startsNow
                               : minutesBeforeLabel(offset) + reminder_texts::startsInSuffix;
    body += reminder_texts::separator + reminder_texts::atClockPrefix
            + toPersianDigits(reminder.task.startTime.value_or(QString()));
    if (columnTitle)
        body += reminder_texts::separator + *columnTitle;
    return body;
}

AlarmRequest ReminderScheduler::alarmSettingsFor(const PlannedReminder &reminder, const QString &soundPath,
                                                 const std::optional<QString> &columnTitle)
{
    AlarmRequest request = taskAlarmRequest(
        {reminder.task.id, reminder.task.title, reminder.day, reminder.at, bodyFor(reminder, columnTitle), soundPath});
    request.id = reminder.id();
    return request;
}

// ---- The scheduler

ReminderScheduler::ReminderScheduler(LocalStore &store, AlarmEngine &engine, const Clock &clock, QObject *parent)
    : QObject(parent), m_store(store), m_engine(engine), m_clock(clock),
      m_reruns(QStringLiteral("ReminderScheduler"), [this] { runLatest(); })
{
}

ReminderScheduler::~ReminderScheduler() = default;

DesktopAlarmEngine *ReminderScheduler::desktop() const
{
    return qobject_cast<DesktopAlarmEngine *>(&m_engine);
}

void ReminderScheduler::init()
{
    if (m_initialised)
        return;
    m_engine.init();
    deleteStoredMaps();
    m_initialised = true;
}

void ReminderScheduler::deleteStoredMaps()
{
    for (const char *key : kStoredMaps)
        m_store.set(QString::fromLatin1(key), nullptr);
}

QString ReminderScheduler::soundPath() const
{
    const Json stored = m_store.get(QString::fromLatin1(storekeys::soundPath));
    if (stored.is_string() && !stored.get_ref<const std::string &>().empty())
        return QString::fromStdString(stored.get<std::string>());
    return kDefaultAlarmSound;
}

void ReminderScheduler::reschedule(std::vector<Task> tasks, ColumnTitles columnTitles)
{
    bool byId = true;
    for (std::size_t i = 1; i < tasks.size() && byId; ++i)
        byId = tasks[i - 1].id < tasks[i].id;
    m_latest = Inputs{std::move(tasks), std::move(columnTitles), byId};
    m_pool.reset();
    m_reruns.request();
}

void ReminderScheduler::rescheduleChanged(const std::vector<Task> &tasks, ColumnTitles columnTitles,
                                          const QStringList &changedIds)
{
    if (!takeChanged(tasks, changedIds)) {
        reschedule(tasks, std::move(columnTitles));
        return;
    }
    m_latest->columnTitles = std::move(columnTitles);
    m_reruns.request();
}

bool ReminderScheduler::takeChanged(const std::vector<Task> &tasks, const QStringList &changedIds)
{
    if (!m_latest || !m_latest->byId)
        return false;
    std::vector<Task> &kept = m_latest->tasks;
    const auto byId = [](const Task &task, const QString &id) { return task.id < id; };
    struct Step
    {
        QString id;
        const Task *now = nullptr;
    };
    std::vector<Step> steps;
    qsizetype size = qsizetype(kept.size());
    for (const QString &id : changedIds) {
        if (std::any_of(steps.begin(), steps.end(), [&](const Step &step) { return step.id == id; }))
            continue;
        const auto inNew = std::lower_bound(tasks.begin(), tasks.end(), id, byId);
        const Task *now = inNew != tasks.end() && inNew->id == id ? &*inNew : nullptr;
        const auto inKept = std::lower_bound(kept.begin(), kept.end(), id, byId);
        const bool had = inKept != kept.end() && inKept->id == id;
        size += (now ? 1 : 0) - (had ? 1 : 0);
        steps.push_back({id, now});
    }
    if (size != qsizetype(tasks.size()))
        return false;

    QString firstKey, lastKey;
    if (m_pool) {
        firstKey = dateKey(m_pool->first);
        lastKey = dateKey(m_pool->first.addDays(kDays - 1));
    }
    for (const Step &step : steps) {
        const auto at = std::lower_bound(kept.begin(), kept.end(), step.id, byId);
        const std::size_t i = std::size_t(at - kept.begin());
        const bool had = at != kept.end() && at->id == step.id;
        int shift = 0;
        if (had && step.now) {
            *at = *step.now;
        } else if (had) {
            kept.erase(at);
            shift = -1;
        } else if (step.now) {
            kept.insert(at, *step.now);
            shift = 1;
        } else {
            continue;
        }
        if (!m_pool)
            continue;
        // The pool's places after this one move with it; this task is looked at again.
        std::vector<std::size_t> &pool = m_pool->tasks;
        auto place = std::lower_bound(pool.begin(), pool.end(), i);
        if (had && place != pool.end() && *place == i)
            place = pool.erase(place);
        for (auto later = place; later != pool.end(); ++later)
            *later = std::size_t(qsizetype(*later) + shift);
        if (step.now && mayRemind(*step.now, firstKey, lastKey))
            pool.insert(place, i);
    }
    return true;
}

void ReminderScheduler::replan()
{
    if (!m_latest)
        return;
    try {
        m_reruns.request(); // the pool follows the new first day
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("ReminderScheduler: planning for the new day failed (%1)")
                                    .arg(QString::fromUtf8(error.what()));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("ReminderScheduler: planning for the new day failed");
    }
}

void ReminderScheduler::runLatest()
{
    if (!m_latest)
        return;
    const quint64 generation = m_generation;
    init();
    const QDateTime now = m_clock.now();
    // The tasks that can remind in the days planned, kept from run to run until the first day moves.
    const QDate today = now.toLocalTime().date();
    if (!m_pool || m_pool->first != today)
        m_pool = Pool{today, poolOf(m_latest->tasks, today)};
    const std::vector<PlannedReminder> planned = planAmong(m_latest->tasks, &m_pool->tasks, now);
    // A copy: a call from inside the run (from the engine's listeners) changes m_latest. The tasks are not
    // read after planning.
    const ColumnTitles titles = m_latest->columnTitles;
    if (!sync(ReminderKind::alarm, planned, titles, now, generation))
        return;
    if (!sync(ReminderKind::notification, planned, titles, now, generation))
        return;
    qDebug().noquote() << QStringLiteral("ReminderScheduler: %1 reminders planned").arg(planned.size());
}

bool ReminderScheduler::sync(ReminderKind kind, const std::vector<PlannedReminder> &planned,
                             const ColumnTitles &titles, const QDateTime &now, quint64 generation)
{
    const bool alarms = kind == ReminderKind::alarm;
    const char *storeKey = alarms ? storekeys::scheduledAlarmIds : storekeys::scheduledNotificationIds;
    const StoredMap previous = readStoredMap(m_store, storeKey);
    const QString sound = alarms ? soundPath() : QString();
    DesktopAlarmEngine *notifications = desktop();
    SignatureMap next;
    for (const PlannedReminder &reminder : planned) {
        if (reminder.kind() != kind)
            continue;
        const std::string key = std::to_string(reminder.id());
        std::string signature = signatureOf(reminder, sound).toStdString();
        const std::string *before = previous.find(key);
        const bool unchanged = before && *before == signature;
        if (!next.add(key, std::move(signature)) || unchanged)
            continue;
        if (generation != m_generation)
            return false;
        const std::optional<QString> column = columnTitleOf(reminder.task, titles);
        if (alarms) {
            m_engine.set(alarmSettingsFor(reminder, sound, column));
        } else if (notifications) {
            const QString title = reminder_texts::notificationTitlePrefix + reminder.task.title;
            notifications->setNotification(reminder.id(), {reminder.at, bodyFor(reminder, column), title});
        }
    }
    const qint64 nowMs = now.toMSecsSinceEpoch();
    for (const auto &[key, signature] : previous.entries) {
        bool isId = false;
        const int id = QString::fromStdString(key).toInt(&isId);
        if (!isId || next.contains(key) || !stillAhead(signature, nowMs))
            continue;
        if (alarms) {
            // An alarm that rings now is left ringing; its entry still leaves the map.
            if (!m_engine.isRinging(id))
                m_engine.stop(id);
        } else if (notifications) {
            notifications->cancelNotification(id);
        }
    }
    if (generation != m_generation)
        return false;
    m_store.set(QString::fromLatin1(storeKey), next.toJson());
    return true;
}

void ReminderScheduler::cancelAll()
{
    init();
    ++m_generation;
    m_latest.reset();
    m_pool.reset();
    m_reruns.drop();
    {
        // A reschedule called from inside (a listener of the stopped alarms) runs after the maps are gone, so
        // that what it stores matches what it handed over.
        RerunQueue::Busy busy(m_reruns);
        m_engine.stopAll();
        deleteStoredMaps();
    }
    m_reruns.runQueued();
}

void ReminderScheduler::scheduleCelebration(const Celebration &celebration)
{
    init();
    if (DesktopAlarmEngine *engine = desktop())
        engine->setNotification(celebration.id, {celebration.at, celebration.body, celebration.title});
}

void ReminderScheduler::cancelNotification(int id)
{
    init();
    if (DesktopAlarmEngine *engine = desktop())
        engine->cancelNotification(id);
}

void ReminderScheduler::snooze(const AlarmRequest &request)
{
    m_engine.stop(request.id);
    m_engine.set(request.withAt(m_clock.now().addSecs(kSnoozeSeconds)));
}

void ReminderScheduler::testNotification()
{
    init();
    if (DesktopAlarmEngine *engine = desktop()) {
        engine->setNotification(stableId(kTestNotificationKey),
                                {m_clock.now().addSecs(kTestDelaySeconds), reminder_texts::testNotificationBody,
                                 reminder_texts::testNotificationTitle});
    }
}

void ReminderScheduler::testAlarm()
{
    init();
    const QDateTime now = m_clock.now();
    Task task;
    task.id = kTestAlarmTaskId;
    task.title = reminder_texts::testAlarmTitle;
    task.date = dateKey(now.toLocalTime().date());
    task.startTime = QStringLiteral("00:00");
    task.reminderType = ReminderType::notification;
    const PlannedReminder reminder{task, now.toLocalTime().date(), now.addSecs(kTestDelaySeconds), false};
    m_engine.set(alarmSettingsFor(reminder, soundPath(), std::nullopt));
}

} // namespace vorela

#include "moc_reminder_scheduler.cpp"
