/*
 * Turns a ringing alarm's payload into the texts the page shows, and carries the one way to end
 * it. setAlarm and both constructors go through read, which derives every label afresh from
 * m_alarm. The button and the countdown started by opened meet in stop, where m_finished lets a
 * single pass through.
 */
#include "state/azan/azan_ring_page.h"

#include "core/json.h"
#include "core/messages.h"
#include "core/utils/dates.h"
#include "data/models/prayer.h"
#include "services/alarm/alarm_engine.h"
#include "services/alarm/alarm_payload.h"
#include "state/azan/azan_screen_texts.h"
#include "state/shared/services.h"

#include <QDebug>
#include <QRegularExpression>

namespace vorela {

namespace {

// An absent member and one of another type both read as empty, so a malformed payload cannot make
// get throw.
QString ringTextMember(const Json &payload, const char *key)
{
    const auto found = payload.find(key);
    if (found == payload.end() || !found->is_string())
        return QString();
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

AzanRingPage::AzanRingPage(QObject *parent) : QObject(parent)
{
    if (Services *services = Services::instance())
        m_dependencies.engine = &services->alarms();
    m_dependencies.timers = qtOneShotTimer;
    read();
}

AzanRingPage::AzanRingPage(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies))
{
    read();
}

AzanRingPage::~AzanRingPage() = default;

void AzanRingPage::setAlarm(const QVariantMap &alarm)
{
    if (alarm == m_alarm)
        return;
    m_alarm = alarm;
    read();
    emit alarmChanged();
}

void AzanRingPage::read()
{
    const QString text = m_alarm.value(QStringLiteral("payload")).toString();
    const Json payload = parseAlarmPayload(text.isEmpty() ? std::nullopt : std::optional<QString>(text));

    Prayer prayer = Prayer::dhuhr;
    const QString name = ringTextMember(payload, "prayer");
    for (Prayer candidate : kAllPrayers) {
        if (prayerName(candidate) == name) {
            prayer = candidate;
            break;
        }
    }
    m_prayerLabel = vorela::prayerLabel(prayer);

    // Whitespace is collapsed before the cut, so padding does not use up the 60 characters.
    const QString city = ringTextMember(payload, "city").simplified().left(kMaxCityLength);
    m_cityLine = azan_screen_texts::horizonPrefix + city;

    // "7:05" and "23:59" pass; "24:00" and "7:5" leave the text empty.
    static const QRegularExpression clock(QStringLiteral("^([01]?[0-9]|2[0-3]):[0-5][0-9]$"));
    const QString time = ringTextMember(payload, "time");
    m_timeText = clock.match(time).hasMatch() ? toPersianDigits(time) : QString();
}

QString AzanRingPage::stopText() const
{
    return azan_screen_texts::stop;
}

// m_autoClose stays set once created, so a repeated call does not extend the countdown.
void AzanRingPage::opened()
{
    if (m_finished || m_autoClose || !m_dependencies.timers)
        return;
    m_autoClose = m_dependencies.timers(QStringLiteral("auto close"));
    m_autoClose->setCallback([this] { stop(); });
    m_autoClose->start(kAutoClose);
}

void AzanRingPage::stop()
{
    if (m_finished)
        return;
    if (m_autoClose)
        m_autoClose->stop();
    // An alarm map without an id gives 0 here.
    const int id = m_alarm.value(QStringLiteral("id")).toInt();
    if (m_dependencies.engine)
        guarded("stopping the azan", [&] { m_dependencies.engine->stop(id); });
    else
        qWarning("AzanRingPage: no alarm engine; the page closes all the same");
    // Set before the signals, so a slot that calls stop again returns at once.
    m_finished = true;
    emit finishedChanged();
    emit closeRequested();
}

} // namespace vorela

#include "moc_azan_ring_page.cpp"
