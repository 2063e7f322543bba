/*
 * Keeps one birthday alarm and one celebration notification in step with the profile. reschedule
 * keeps the profile and asks m_reruns for a run; runLatest finds the next birthday at 09:00 local
 * time, turns it into a signature with the age and the name, and stops there when the stored
 * signature is equal. Otherwise it clears both, sets them again if a birthday lies ahead, and
 * stores the signature last. A cancelAll during that work changes m_generation, and the run then
 * takes back what it set. The test alarm uses the same texts but stores nothing.
 */
#include "services/birthday_scheduler.h"

#include "core/clock.h"
#include "core/display_text.h"
#include "core/json.h"
#include "core/messages.h"
#include "core/utils/dates.h"
#include "core/utils/jalali.h"
#include "data/local/local_store.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/stable_id.h"
#include "services/birthday_texts.h"
#include "services/reminder_scheduler.h"

#include <QDebug>

namespace vorela {

namespace {

const QString kBirthdayStoreKey = QString::fromLatin1(storekeys::scheduledBirthday);

// A missing date, one that does not parse and one without a valid Jalali form all come out as
// nullopt, so callers handle a single case.
std::optional<JalaliDate> jalaliBirthDate(const std::optional<QString> &birthDate)
{
    if (!birthDate)
        return std::nullopt;
    const std::optional<QDate> date = parseDateKey(*birthDate);
    if (!date)
        return std::nullopt;
    const JalaliDate jalali = toJalali(*date);
    if (!jalali.isValid())
        return std::nullopt;
    return jalali;
}

JalaliDate jalaliToday(const QDateTime &now)
{
    // The day is taken in the local time zone, the same zone next uses for 09:00.
    return toJalali(now.toLocalTime().date());
}

// The birth day in `year`, the 30th of Esfand falling back to the 29th in a common year.
int dayIn(int year, const JalaliDate &birth)
{
    const int length = jalaliMonthLength(year, birth.month);
    // Born on 30 Esfand: a year whose Esfand has 29 days gives 29, a leap year gives 30. The inner
    // max keeps the upper bound at 1 or more, since std::clamp is undefined when its bounds are
    // reversed.
    return std::clamp(birth.day, 1, std::max(1, length));
}

} // namespace

BirthdayScheduler::BirthdayScheduler(LocalStore &store, ReminderScheduler &reminders, AlarmEngine &engine,
                                     const Clock &clock, ProfileSource profile, QObject *parent)
    : QObject(parent), m_store(store), m_reminders(reminders), m_engine(engine), m_clock(clock),
      m_profile(std::move(profile)), m_reruns(QStringLiteral("BirthdayScheduler"), [this] { runLatest(); })
{
}

BirthdayScheduler::~BirthdayScheduler() = default;

int BirthdayScheduler::alarmId()
{
    static const int id = stableId(QStringLiteral("birthday-alarm"));
    return id;
}

int BirthdayScheduler::notificationId()
{
    static const int id = stableId(QStringLiteral("birthday-notification"));
    return id;
}

int BirthdayScheduler::testAlarmId()
{
    // An id apart from alarmId() lets the test ring without replacing the real birthday alarm.
    static const int id = stableId(QStringLiteral("birthday-test"));
    return id;
}

bool BirthdayScheduler::isToday(const std::optional<QString> &birthDate, const QDateTime &now)
{
    const std::optional<JalaliDate> birth = jalaliBirthDate(birthDate);
    if (!birth)
        return false;
    const JalaliDate today = jalaliToday(now);
    // Validity is tested first because dayIn needs a real year. The day is fitted to this year, so
    // a 30 Esfand birthday is celebrated on the 29th when there is no 30th.
    return today.isValid() && today.month == birth->month && today.day == dayIn(today.year, *birth);
}

std::optional<BirthdayPlan> BirthdayScheduler::next(const std::optional<QString> &birthDate, const QDateTime &now)
{
    const std::optional<JalaliDate> birth = jalaliBirthDate(birthDate);
    const JalaliDate today = jalaliToday(now);
    if (!birth || !today.isValid())
        return std::nullopt;
    // Two years are enough: once this year's 09:00 has passed, next year's lies ahead. Born 15
    // Mehr 1370 and asked on 15 Mehr 1404 at 08:59, the answer is that same day with age 34; at
    // 09:00 sharp it is 15 Mehr 1405 with age 35.
    for (const int year : {today.year, today.year + 1}) {
        const QDate day = fromJalali(year, birth->month, dayIn(year, *birth));
        if (!day.isValid())
            continue;
        const QDateTime at(day, QTime(9, 0));
        if (now < at)
            return BirthdayPlan{at, year - birth->year};
    }
    return std::nullopt;
}

std::optional<int> BirthdayScheduler::ageThisYear(const std::optional<QString> &birthDate, const QDateTime &now)
{
    const std::optional<JalaliDate> birth = jalaliBirthDate(birthDate);
    const JalaliDate today = jalaliToday(now);
    if (!birth || !today.isValid())
        return std::nullopt;
    // Counts by year alone, so 1404 less 1370 is 34 even before the day itself has come. A birth
    // year after the current one gives a negative age, which wishFor accepts.
    return today.year - birth->year;
}

QString BirthdayScheduler::titleFor(const std::optional<QString> &name)
{
    // The name from the service, as an isolate of its own: a Latin name cannot turn the Persian line around it.
    const QString trimmed = displayFileName(name.value_or(QString())).trimmed();
    QString title = birthday_texts::titleStart;
    if (!trimmed.isEmpty())
        title += QLatin1Char(' ') + isolated(trimmed);
    return title + birthday_texts::titleEnd;
}

QString BirthdayScheduler::wishFor(int age)
{
    const int count = int(birthday_texts::wishes.size());
    // The remainder keeps the sign of the age in C++, so the count is added before a second
    // remainder. With 5 wishes, age -1 gives -1, then 4, a valid index. The same age gets the same
    // wish each time.
    return birthday_texts::wishes.at(((age % count) + count) % count);
}

QString BirthdayScheduler::bodyFor(int age)
{
    return toPersianDigits(QString::number(age)) + birthday_texts::bodyAge + wishFor(age);
}

AlarmRequest BirthdayScheduler::alarmSettingsFor(const QDateTime &at, const QString &title, const QString &body,
                                                 int age)
{
    return birthdayAlarmRequest({at, title, body, age});
}

std::optional<QString> BirthdayScheduler::signatureFor(const std::optional<BirthdayPlan> &plan,
                                                       const std::optional<QString> &name)
{
    if (!plan)
        return std::nullopt;
    // Title and body are made from the name and the age, so these three parts cover all that gets
    // set. A change of time zone moves 09:00 to another instant and therefore also counts as a
    // change.
    return QStringLiteral("%1|%2|%3")
        .arg(QString::number(plan->at.toMSecsSinceEpoch()), QString::number(plan->age),
             name ? *name : QStringLiteral("null"));
}

void BirthdayScheduler::reschedule(const std::optional<UserProfile> &profile)
{
    m_latest = profile;
    m_reruns.request();
}

void BirthdayScheduler::runLatest()
{
    if (!m_latest)
        return;
    const std::optional<UserProfile> profile = *m_latest;
    // Taken before the calls that may lead to a sign-out, so the checks further down can detect
    // it.
    const quint64 generation = m_generation;
    m_reminders.init();
    const std::optional<QString> birthDate = profile ? profile->birthDate : std::nullopt;
    const std::optional<QString> name = profile ? profile->name : std::nullopt;
    const std::optional<BirthdayPlan> plan = next(birthDate, m_clock.now());
    const std::optional<QString> signature = signatureFor(plan, name);

    const Json stored = m_store.get(kBirthdayStoreKey);
    // No birthday ahead matches only an empty store. A stored value that is not a text counts as
    // different, and is_string comes first because get would throw on it.
    const bool same = signature ? (stored.is_string() && QString::fromStdString(stored.get<std::string>()) == *signature)
                                : stored.is_null();
    if (same)
        return;

    // Both are cleared before anything is set, which also removes the old pair when the profile no
    // longer yields a birthday.
    m_engine.stop(alarmId());
    m_reminders.cancelNotification(notificationId());
    if (generation != m_generation)
        return;
    if (plan) {
        const QString title = titleFor(name);
        const QString body = bodyFor(plan->age);
        m_engine.set(alarmSettingsFor(plan->at, title, body, plan->age));
        // A sign-out during set skips the notification, and the block below then withdraws the
        // alarm.
        if (generation == m_generation)
            m_reminders.scheduleCelebration({notificationId(), plan->at, title, body});
        if (generation != m_generation) {
            // Signed out meanwhile: nothing of the old account's birthday stays behind.
            m_engine.stop(alarmId());
            m_reminders.cancelNotification(notificationId());
            return;
        }
    }
    // Stored last: if a call above throws, the new signature is not recorded and the next run
    // tries the same plan again. Null stands for no birthday, as the comparison above expects.
    m_store.set(kBirthdayStoreKey, signature ? Json(signature->toStdString()) : Json(nullptr));
    qInfo().noquote() << QStringLiteral("BirthdayScheduler: %1")
                             .arg(plan ? plan->at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                       : QStringLiteral("none"));
}

void BirthdayScheduler::test(const std::optional<UserProfile> &profile)
{
    m_reminders.init();
    const QDateTime now = m_clock.now();
    const std::optional<QString> birthDate = profile ? profile->birthDate : std::nullopt;
    // Without a usable birth date the test goes ahead with age 0 and so shows the first wish.
    const int age = ageThisYear(birthDate, now).value_or(0);
    const AlarmRequest request = alarmSettingsFor(now.addSecs(kTestDelaySeconds),
                                                  titleFor(profile ? profile->name : std::nullopt), bodyFor(age), age)
                                     .withId(testAlarmId());
    m_engine.set(request);
}

bool BirthdayScheduler::runTest()
{
    // The profile is fetched when the test runs; with no source set, the test uses no name and no
    // birth date.
    return guarded("BirthdayScheduler.test", [this] { test(m_profile ? m_profile() : std::nullopt); });
}

void BirthdayScheduler::cancelAll()
{
    // Neither the engine nor the store is touched here. A run that is already replacing the alarm
    // sees the new value, leaves no alarm or notification behind and stores nothing.
    ++m_generation;
    m_latest.reset();
    m_reruns.drop();
}

} // namespace vorela

#include "moc_birthday_scheduler.cpp"
