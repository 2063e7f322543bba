/*
 * Keeps the engine's azans in step with the settings by comparing two maps from alarm id to
 * signature: the one stored by an earlier run and the one built from a fresh plan. reschedule
 * keeps the settings and asks m_reruns for a run; runLatest sets what is new or changed, stops
 * what dropped out and writes the map last, so a run that ends early stores nothing. cancelAll
 * bumps m_generation, which a run in progress compares with its own copy between engine calls. The
 * test azan goes straight to the engine and never enters the map.
 */
#include "services/azan_scheduler.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/utils/dates.h"
#include "data/local/local_store.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/stable_id.h"
#include "services/prayer_calculator.h"

#include <QDebug>

#include <exception>
#include <string>
#include <utility>

namespace vorela {

namespace {

const QString kAzanIdsStoreKey = QString::fromLatin1(storekeys::scheduledAzanIds);
const QString kTestAzanKey = QStringLiteral("azan-test");

// "<instant ms>|<city>|<sound>": what a stored azan was handed over with.
std::string signatureOf(const PlannedAzan &azan, const QString &sound)
{
    // A new time, city or sound changes this text while the id stays the same, which is how
    // runLatest notices that an alarm must be set again.
    return (QString::number(azan.time.toMSecsSinceEpoch()) + QLatin1Char('|') + azan.city.name + QLatin1Char('|')
            + sound)
        .toStdString();
}

// The instant a stored signature begins with, or nothing when it does not begin with one.
std::optional<qint64> instantOf(const std::string &signature)
{
    // Without a bar, find returns npos and substr takes the whole text, so a bare number still
    // reads as an instant.
    const std::string::size_type bar = signature.find('|');
    bool ok = false;
    const qint64 ms = QString::fromStdString(signature.substr(0, bar)).toLongLong(&ok);
    return ok ? std::optional<qint64>(ms) : std::nullopt;
}

// The stored map as key → signature; anything that is not a map of texts reads as nothing stored.
Json readStoredMap(const LocalStore &store)
{
    Json stored = store.get(kAzanIdsStoreKey);
    if (stored.is_null())
        return Json::object();
    if (!stored.is_object()) {
        qWarning().noquote() << QStringLiteral("AzanScheduler: the stored %1 is not a map; starting afresh")
                                    .arg(kAzanIdsStoreKey);
        return Json::object();
    }
    return stored;
}

// A stored azan whose instant has passed, of a prayer the settings still ring on that Iran day: it left the
// plan only because its time came, and is the engine's to ring (or to drop once stale).
bool passedButWanted(int id, qint64 instantMs, qint64 nowMs, const AzanSettings &settings)
{
    // An azan due exactly now counts as passed here, and plan keeps only those with now < at, so
    // no instant falls between the two.
    if (instantMs > nowMs || !settings.isActive())
        return false;
    const QDate day = iranNow(QDateTime::fromMSecsSinceEpoch(instantMs, Qt::UTC)).date();
    // An id cannot be turned back into a prayer, so the id of each ticked prayer on that day is
    // built again and compared. Time and city stay empty because id() does not read them.
    for (Prayer prayer : settings.prayers) {
        if (PlannedAzan{prayer, day, {}, {}}.id() == id)
            return true;
    }
    return false;
}

} // namespace

int PlannedAzan::id() const
{
    // City, time and sound are left out, so choosing another city replaces the alarm of that
    // prayer and day instead of adding a second one.
    return stableId(QStringLiteral("azan|") + prayerName(prayer) + QLatin1Char('|') + dateKey(day));
}

QString PlannedAzan::timeText() const
{
    const QTime clock = iranNow(time).time();
    return QString::asprintf("%02d:%02d", clock.hour(), clock.minute());
}

IranCity azanTestCity()
{
    return IranCity{QStringLiteral("تهران"), QStringLiteral("تهران"), 35.6893, 51.3896};
}

AzanScheduler::AzanScheduler(LocalStore &store, AlarmEngine &engine, const Clock &clock,
                             InitReminders initReminders, QObject *parent)
    : QObject(parent), m_store(store), m_engine(engine), m_clock(clock), m_initReminders(std::move(initReminders)),
      m_reruns(QStringLiteral("AzanScheduler"), [this] { runLatest(); })
{
}

AzanScheduler::~AzanScheduler() = default;

QString AzanScheduler::soundPathOf(const AzanSettings &settings)
{
    return settings.soundPath && !settings.soundPath->isEmpty() ? *settings.soundPath : kDefaultAzanSound;
}

QList<PlannedAzan> AzanScheduler::plan(const AzanSettings &settings, const QDateTime &now)
{
    QList<PlannedAzan> planned;
    if (!settings.isActive())
        return planned;
    // The dereference relies on isActive() being true only when a city is chosen.
    const IranCity &city = *settings.city;
    const QDate first = iranNow(now).date();
    for (int i = 0; i < kDays; ++i) {
        const QDate day = first.addDays(i);
        const PrayerTimes times = PrayerCalculator::forDay(day, city.lat, city.lng);
        for (Prayer prayer : kAllPrayers) {
            if (!settings.prayers.contains(prayer))
                continue;
            const QDateTime &at = times.at(prayer);
            if (now < at)
                planned.append(PlannedAzan{prayer, day, at, city});
        }
    }
    return planned;
}

AlarmRequest AzanScheduler::alarmSettingsFor(const PlannedAzan &azan, const QString &soundPath,
                                             const std::optional<QDateTime> &at)
{
    AzanAlarmInput input;
    input.prayer = prayerName(azan.prayer);
    input.prayerLabel = prayerLabel(azan.prayer);
    input.city = azan.city.name;
    input.iranDay = azan.day;
    // Only the moment of ringing follows `at`; the clock text below comes from azan.time.
    input.at = at.value_or(azan.time).toLocalTime();
    input.time = azan.timeText();
    input.timeShown = toPersianDigits(input.time);
    input.soundPath = soundPath;
    return azanAlarmRequest(input);
}

void AzanScheduler::reschedule(const AzanSettings &settings)
{
    // Stored before the request, so a run that has to wait reads these settings and not older
    // ones.
    m_latest = settings;
    m_reruns.request();
}

void AzanScheduler::replan()
{
    if (!m_latest)
        return;
    try {
        // A copy, because reschedule assigns to m_latest and a sign-out during the run resets it.
        const AzanSettings settings = *m_latest;
        reschedule(settings);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("AzanScheduler: planning for the new day failed (%1)")
                                    .arg(QString::fromUtf8(error.what()));
    }
}

void AzanScheduler::runLatest()
{
    if (!m_latest)
        return;
    // A copy: a call from inside the run replaces m_latest.
    const AzanSettings settings = *m_latest;
    // Taken before m_initReminders, so a cancelAll made from inside that call is noticed too.
    const quint64 generation = m_generation;
    if (m_initReminders)
        m_initReminders();

    const QDateTime now = m_clock.now();
    // Read after m_initReminders, which may delete the stored map; each planned azan then counts
    // as new and is set again.
    const Json previous = readStoredMap(m_store);
    const QString sound = soundPathOf(settings);
    Json next = Json::object();
    // What this run handed over; a sign-out that comes in the middle of it takes these back.
    QList<int> handedOver;
    // True once cancelAll has run since this run began. The azans set so far are not in the stored
    // map, so cancelAll may not know them and they are stopped here.
    const auto cutShort = [&] {
        if (generation == m_generation)
            return false;
        for (int id : handedOver)
            m_engine.stop(id);
        return true;
    };
    for (const PlannedAzan &azan : plan(settings, now)) {
        const std::string key = std::to_string(azan.id());
        std::string signature = signatureOf(azan, sound);
        const auto before = previous.find(key);
        const bool unchanged = before != previous.end() && before->is_string()
                               && before->get_ref<const std::string &>() == signature;
        // Entered even when unchanged, or the loop over the previous map would take a kept azan
        // for an unwanted one and stop it.
        next[key] = std::move(signature);
        if (unchanged)
            continue;
        if (cutShort())
            return;
        // Noted before set, so if set itself leads to a sign-out, the next check finds this id and
        // stops it.
        handedOver.append(azan.id());
        m_engine.set(alarmSettingsFor(azan, sound));
    }

    const qint64 nowMs = now.toMSecsSinceEpoch();
    for (const auto &[key, signature] : previous.items()) {
        if (next.contains(key))
            continue;
        bool isId = false;
        const int id = QString::fromStdString(key).toInt(&isId);
        if (!isId)
            continue;
        const std::optional<qint64> instant =
            signature.is_string() ? instantOf(signature.get_ref<const std::string &>()) : std::nullopt;
        // Example: dhuhr is stored for 12:04 and the run comes at 12:05. The plan no longer holds
        // it, but while dhuhr is ticked its alarm is left alone; once unticked, it is stopped
        // unless it rings. Its entry leaves the map either way.
        if (instant && passedButWanted(id, *instant, nowMs, settings))
            continue;
        if (cutShort())
            return;
        // An azan that rings now is left ringing (its screen stops it); its entry still leaves the map.
        if (!m_engine.isRinging(id))
            m_engine.stop(id);
    }

    // Covers a sign-out during the last set or stop, which the checks in the loops come too early
    // to see; storing now would bring back the map cancelAll deleted.
    if (cutShort())
        return;
    const int count = int(next.size());
    m_store.set(kAzanIdsStoreKey, next);
    qDebug().noquote() << QStringLiteral("AzanScheduler: %1 azans planned").arg(count);
}

void AzanScheduler::testAzan(const AzanSettings &settings)
{
    if (m_initReminders)
        m_initReminders();
    const QDateTime now = m_clock.now();
    const QDateTime at = now.addSecs(kTestDelaySeconds);
    const PlannedAzan azan{Prayer::dhuhr, iranNow(now).date(), at, settings.city.value_or(azanTestCity())};
    // The id of its own keeps the test from replacing the real dhuhr azan of the same day; a
    // second test reuses it.
    m_engine.set(alarmSettingsFor(azan, soundPathOf(settings), at).withId(stableId(kTestAzanKey)));
}

void AzanScheduler::cancelAll()
{
    // Bumped before any azan is stopped, so a run that is in progress sees the sign-out at its
    // next check.
    ++m_generation;
    m_latest.reset();
    m_reruns.drop();
    {
        // A reschedule called from inside (a listener of a stopped azan) runs after the map is gone.
        RerunQueue::Busy busy(m_reruns);
        const Json stored = readStoredMap(m_store);
        for (const auto &entry : stored.items()) {
            bool isId = false;
            const int id = QString::fromStdString(entry.key()).toInt(&isId);
            // Unlike in runLatest, an azan that rings now is stopped as well.
            if (isId)
                m_engine.stop(id);
        }
        m_store.set(kAzanIdsStoreKey, nullptr);
    }
    // Comes after the block so that `busy` is already destroyed and a reschedule held back by it
    // can run.
    m_reruns.runQueued();
}

} // namespace vorela

#include "moc_azan_scheduler.cpp"
