/*
 * Builds the birthday greeting from the current profile and clock, and closes the page. Nothing of
 * the greeting is cached: title, age line and wish are worked out at each read, so a profile
 * change only needs the signal that refresh() sends. opened() stores the Jalali year, which
 * celebratedThisYear() later compares using the same conversion. The alarm map decides whether
 * close() has something to stop.
 */
#include "state/alarm/birthday_page.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/messages.h"
#include "core/utils/dates.h"
#include "core/utils/jalali.h"
#include "data/local/local_store.h"
#include "data/models/user_profile.h"
#include "services/alarm/alarm_engine.h"
#include "services/birthday_scheduler.h"
#include "services/birthday_texts.h"
#include "state/shared/services.h"
#include "state/shared/session_controller.h"

#include <QDebug>

namespace vorela {

namespace {
const QString kCelebratedKey = QString::fromLatin1(storekeys::birthdayCelebratedYear);

// The date is taken in local time, because the Jalali year turns at local midnight: 21:00 UTC on
// 19 March 2024 is already 20 March in Tehran, so the year is 1403 and not 1402.
int jalaliYear(const QDateTime &now)
{
    return toJalali(now.toLocalTime().date()).year;
}
} // namespace

BirthdayPage::BirthdayPage(QObject *parent) : QObject(parent)
{
    // Without a registry the dependencies stay empty, and each method that uses one checks for
    // that.
    if (Services *services = Services::instance()) {
        m_dependencies = {&services->store(), &services->alarms(), &services->clock(),
                          [services] { return services->session().profile(); }};
        connect(&services->session(), &SessionController::stateChanged, this, &BirthdayPage::refresh);
    }
}

BirthdayPage::BirthdayPage(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies))
{
}

BirthdayPage::~BirthdayPage() = default;

bool BirthdayPage::celebratedThisYear(const LocalStore &store, const QDateTime &now)
{
    const Json stored = store.get(kCelebratedKey);
    // The type is checked first, since get<qint64>() on a stored text or null would throw.
    return stored.is_number_integer() && stored.get<qint64>() == jalaliYear(now);
}

void BirthdayPage::setAlarm(const QVariantMap &alarm)
{
    if (alarm == m_alarm)
        return;
    m_alarm = alarm;
    emit alarmChanged();
}

int BirthdayPage::alarmId() const
{
    return m_alarm.value(QStringLiteral("id")).toInt();
}

// Both branches are cast to the same base type, so the result is a reference and no clock is
// copied.
const Clock &BirthdayPage::clock() const
{
    return m_dependencies.clock ? *m_dependencies.clock : static_cast<const Clock &>(SystemClock::instance());
}

std::optional<UserProfile> BirthdayPage::profile() const
{
    return m_dependencies.profile ? m_dependencies.profile() : std::nullopt;
}

std::optional<int> BirthdayPage::age() const
{
    const std::optional<UserProfile> p = profile();
    return BirthdayScheduler::ageThisYear(p ? p->birthDate : std::nullopt, clock().now());
}

QString BirthdayPage::title() const
{
    const std::optional<UserProfile> p = profile();
    QString title = BirthdayScheduler::titleFor(p ? p->name : std::nullopt);
    const qsizetype at = title.indexOf(birthday_texts::cakePrefix);
    if (at >= 0)
        title.remove(at, birthday_texts::cakePrefix.size());
    return title;
}

QString BirthdayPage::ageLine() const
{
    const std::optional<int> years = age();
    // No birth date and an age of 0 or less are treated alike, so a first or future birthday shows
    // no line.
    if (!years || *years <= 0)
        return QString();
    return toPersianDigits(QString::number(*years)) + birthday_texts::pageAge;
}

QString BirthdayPage::wish() const
{
    return BirthdayScheduler::wishFor(age().value_or(0));
}

QVariantMap BirthdayPage::texts() const
{
    return {{QStringLiteral("signOff"), birthday_texts::signOff}, {QStringLiteral("thanks"), birthday_texts::thanks}};
}

void BirthdayPage::opened()
{
    // With no alarm the id is 0, so the shell's greeting is recorded like a real alarm's.
    if (alarmId() == BirthdayScheduler::testAlarmId() || !m_dependencies.store)
        return;
    try {
        m_dependencies.store->set(kCelebratedKey, jalaliYear(clock().now()));
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("BirthdayPage: the celebrated year was not stored (%1)")
                                    .arg(QString::fromUtf8(error.what()));
    }
}

void BirthdayPage::close()
{
    if (m_finished)
        return;
    // A failing stop is caught by guarded(), so the page closes anyway.
    if (const int id = alarmId(); id != 0 && m_dependencies.engine)
        guarded("stopping the birthday alarm", [&] { m_dependencies.engine->stop(id); });
    // Set before the signals, so a slot that calls close() again returns at once.
    m_finished = true;
    emit finishedChanged();
    emit closeRequested();
}

} // namespace vorela

#include "moc_birthday_page.cpp"
