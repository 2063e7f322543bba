/*
 * Builds today's prayer table for the chosen city and passes the page's changes on to the
 * account's controller. A stored change comes back through settingsChanged, which runs rebuild; a
 * refused one goes through answer, which shows a message and rebuilds as well. Each rebuild first
 * makes sure it follows the present controller, then replaces date, title and rows, announces
 * them, and arms a timer for Iran's next midnight, which calls rebuild again.
 */
#include "state/azan/azan_settings_model.h"

#include "core/clock.h"
#include "core/messages.h"
#include "core/utils/dates.h"
#include "data/models/iran_city.h"
#include "services/day_watcher.h"
#include "services/prayer_calculator.h"
#include "state/azan/azan_controller.h"
#include "state/azan/azan_screen_texts.h"
#include "state/shared/services.h"

#include <QDebug>

#include <cmath>

namespace vorela {

namespace {

// The prayer name in the row is the value the page hands back to setPrayer; ticked reflects the
// stored set.
QVariantMap azanRow(Prayer prayer, const QDateTime &at, const AzanSettings &settings)
{
    return {{QStringLiteral("kind"), QStringLiteral("azan")},
            {QStringLiteral("prayer"), prayerName(prayer)},
            {QStringLiteral("label"), prayerLabel(prayer)},
            {QStringLiteral("time"), AzanSettingsModel::timeText(at)},
            {QStringLiteral("ticked"), settings.prayers.contains(prayer)}};
}

QVariantMap infoRow(const QString &label, const QDateTime &at)
{
    return {{QStringLiteral("kind"), QStringLiteral("info")},
            {QStringLiteral("label"), label},
            {QStringLiteral("time"), AzanSettingsModel::timeText(at)}};
}

} // namespace

AzanSettingsModel::AzanSettingsModel(QObject *parent) : QObject(parent)
{
    Services *services = Services::instance();
    if (services) {
        // A getter instead of a pointer, because the controller is destroyed and replaced when the
        // signed-in status changes. accountStateReset then triggers the rebuild that finds the new
        // one.
        m_dependencies.controller = [services] { return &services->azan(); };
        m_dependencies.clock = &services->clock();
        connect(services, &Services::accountStateReset, this, &AzanSettingsModel::rebuild);
    }
    m_dependencies.timers = qtOneShotTimer;
    if (DayWatcher *watcher = DayWatcher::instance())
        connect(watcher, &DayWatcher::dayChanged, this, &AzanSettingsModel::rebuild);
    rebuild();
}

AzanSettingsModel::AzanSettingsModel(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies))
{
    rebuild();
}

AzanSettingsModel::~AzanSettingsModel() = default;

AzanController *AzanSettingsModel::controller() const
{
    return m_dependencies.controller ? m_dependencies.controller() : nullptr;
}

// Moves the settingsChanged connection to the present controller. m_followed is a QPointer and
// turns null when its controller dies, so a new controller at the same address is not mistaken for
// the old one.
void AzanSettingsModel::follow()
{
    AzanController *current = controller();
    if (current == m_followed)
        return;
    disconnect(m_followConnection);
    m_followed = current;
    if (current)
        m_followConnection = connect(current, &AzanController::settingsChanged, this, &AzanSettingsModel::rebuild);
}

// Adds a fixed offset and formats the result as if it were UTC, so the machine's time zone plays
// no part. With an offset of 3 h 30 min, 08:45 UTC reads 12:15.
QString AzanSettingsModel::timeText(const QDateTime &instant)
{
    const QDateTime iran = instant.toUTC().addSecs(kIranOffsetSeconds);
    return toPersianDigits(iran.toString(QStringLiteral("HH:mm")));
}

void AzanSettingsModel::rebuild()
{
    follow();
    const Clock &clock = m_dependencies.clock ? *m_dependencies.clock
                                              : static_cast<const Clock &>(SystemClock::instance());
    const QDateTime now = clock.now();
    m_today = iranToday(now).date();
    m_dateText = jalaliFull(m_today);
    // Cleared first, so without a controller or a city the table is empty rather than left over
    // from an earlier state.
    m_rows.clear();
    m_tableTitle.clear();
    const AzanController *azan = controller();
    if (azan && azan->settings().city) {
        const AzanSettings &settings = azan->settings();
        const IranCity &city = *settings.city;
        m_tableTitle = azan_screen_texts::tablePrefix + city.name;
        // When the calculation throws, the title stays and the rows remain empty; the timer below
        // is still armed, so the next day gets its own attempt.
        try {
            const PrayerTimes times = PrayerCalculator::forDay(m_today, city.lat, city.lng);
            m_rows = {azanRow(Prayer::fajr, times.fajr, settings),
                      infoRow(azan_screen_texts::sunrise, times.sunrise),
                      azanRow(Prayer::dhuhr, times.dhuhr, settings),
                      infoRow(azan_screen_texts::sunset, times.sunset),
                      azanRow(Prayer::maghrib, times.maghrib, settings),
                      infoRow(azan_screen_texts::midnight, times.midnight)};
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("AzanSettingsModel: no times for %1 (%2)")
                                        .arg(city.name, QString::fromUtf8(error.what()));
        }
    }
    // Emitted even when the table is unchanged, because soundText shares this signal and reads the
    // controller directly.
    emit tableChanged();

    // Iran's next midnight, as an instant: the machine's own day may turn at another moment.
    if (m_dependencies.timers) {
        if (!m_midnight) {
            m_midnight = m_dependencies.timers(QStringLiteral("iran midnight"));
            m_midnight->setCallback([this] { rebuild(); });
        }
        // Iran's midnight is written down as a UTC value and then moved back by the offset. With 3
        // h 30 min, the start of the 11th in Iran is 20:30 UTC on the 10th.
        const QDateTime iranMidnight =
            QDateTime(m_today.addDays(1), QTime(0, 0), Qt::UTC).addSecs(-kIranOffsetSeconds);
        // The extra second puts the rebuild safely inside the new day: at 23:59:30 in Iran the
        // wait is 30000 + 1000 = 31000 ms. The lower bound of 1000 ms keeps rebuild from rearming
        // itself in a tight loop.
        const qint64 wait = std::max<qint64>(1000, now.msecsTo(iranMidnight) + 1000);
        m_midnight->start(std::chrono::milliseconds(wait));
    }
}

QString AzanSettingsModel::soundText() const
{
    const AzanController *azan = controller();
    const QString title = azan ? azan->soundTitle() : QString();
    return title.isEmpty() ? azan_screen_texts::builtInShort : title;
}

QVariantMap AzanSettingsModel::texts() const
{
    using namespace azan_screen_texts;
    // chooseCity needs its qualifier because the method of that name hides the constant inside
    // this class.
    return {{QStringLiteral("title"), settingsTitle},   {QStringLiteral("playCard"), playCard},
            {QStringLiteral("switchTitle"), switchTitle}, {QStringLiteral("switchHint"), switchHint},
            {QStringLiteral("cityRow"), cityRow},         {QStringLiteral("chooseCity"), azan_screen_texts::chooseCity},
            {QStringLiteral("soundRow"), soundRow},       {QStringLiteral("noCityTitle"), noCityTitle},
            {QStringLiteral("noCityHint"), noCityHint},   {QStringLiteral("tickNote"), tickNote},
            {QStringLiteral("testButton"), testButton},   {QStringLiteral("methodNote"), methodNote}};
}

// Ends every stored change. Success needs no rebuild here, since the controller's settingsChanged
// already brings one.
bool AzanSettingsModel::answer(bool stored)
{
    if (!stored) {
        Messages::instance().showMessage(azan_screen_texts::failed);
        rebuild(); // the ticks show the stored state again
    }
    return stored;
}

bool AzanSettingsModel::setEnabled(bool enabled)
{
    AzanController *azan = controller();
    return answer(azan && azan->setEnabled(enabled));
}

bool AzanSettingsModel::setPrayer(const QString &prayer, bool on)
{
    AzanController *azan = controller();
    return answer(azan && azan->setPrayer(prayer, on));
}

bool AzanSettingsModel::chooseCity(const QVariantMap &city)
{
    AzanController *azan = controller();
    const QString name = city.value(QStringLiteral("name")).toString();
    const QString province = city.value(QStringLiteral("province")).toString();
    bool latOk = false;
    bool lngOk = false;
    const double lat = city.value(QStringLiteral("lat")).toDouble(&latOk);
    const double lng = city.value(QStringLiteral("lng")).toDouble(&lngOk);
    if (!azan || name.isEmpty() || !latOk || !lngOk || !std::isfinite(lat) || !std::isfinite(lng))
        return answer(false);
    return answer(azan->setCity(IranCity{name, province, lat, lng}));
}

// Does not pass through answer: nothing is stored, so there is no table to restore.
bool AzanSettingsModel::testAzan()
{
    AzanController *azan = controller();
    const bool set = azan && azan->testAzan();
    Messages::instance().showMessage(set ? azan_screen_texts::testSet : azan_screen_texts::failed);
    return set;
}

} // namespace vorela

#include "moc_azan_settings_model.cpp"
