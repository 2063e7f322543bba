/*
 * Turns the session, remote config, azan settings and appearance choices into the texts of a
 * settings page, and carries out its actions. Getters read the controllers at each call and keep
 * nothing, so one changed signal from any source is enough to bring the page up to date. The rules
 * for the texts sit in settingsvalues and work only on their arguments. Without services the
 * getters fall back to default or empty texts.
 */
#include "state/settings/settings_model.h"

#include "core/display_text.h"
#include "core/messages.h"
#include "core/utf8_text.h"
#include "core/utils/dates.h"
#include "data/api/api_client.h"
#include "data/models/prayer.h"
#include "deployment.h"
#include "services/reminder_scheduler.h"
#include "services/scheme_handlers.h"
#include "state/azan/azan_controller.h"
#include "state/settings/appearance_controller.h"
#include "state/settings/settings_texts.h"
#include "state/shared/remote_config_controller.h"
#include "state/shared/services.h"
#include "state/shared/session_controller.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>

namespace vorela {

namespace {

// Longer than any phone number with its punctuation: a remote value past it is not shown.
constexpr qsizetype kMaxSupportNumber = 24;

} // namespace

namespace settingsvalues {

// Counts full years. Born 2000-05-20, on 2024-05-19 the difference 24 drops to 23; a day later it
// stays 24. Someone born on 29 February turns a year older on 1 March in a common year. A future
// birth date gives none, so the result is never negative.
std::optional<int> ageFrom(QStringView birthDateKey, QDate today)
{
    const std::optional<QDate> birth = parseDateKey(birthDateKey);
    if (!birth || !today.isValid() || *birth > today)
        return std::nullopt;
    int years = today.year() - birth->year();
    if (today.month() < birth->month() || (today.month() == birth->month() && today.day() < birth->day()))
        --years;
    return years;
}

QString profileSummary(const std::optional<UserProfile> &profile, QDate today)
{
    if (!profile)
        return utf8Text(settingstexts::noProfile);
    std::optional<int> age;
    if (profile->birthDate)
        age = ageFrom(*profile->birthDate, today);
    // The stored age is used only when the birth date is absent or unusable, since a stored number
    // does not grow with time.
    if (!age)
        age = profile->age;
    // The name comes from the service: shown alone as it reads, in the line with the age as an isolate of its own.
    const QString shown = profile->name ? displayFileName(*profile->name).trimmed() : QString();
    // The test for a negative age concerns the stored one. Without a usable age the name stands
    // alone.
    if (!age || *age < 0)
        return shown.isEmpty() ? utf8Text(settingstexts::noName) : shown;
    return (shown.isEmpty() ? utf8Text(settingstexts::noName) : isolated(shown)) + utf8Text(settingstexts::listJoin)
        + toPersianDigits(QString::number(*age)) + utf8Text(settingstexts::ageSuffix);
}

QString azanSummary(const AzanSettings &settings)
{
    // The city is dereferenced below with no test of its own, so isActive() must stay false while
    // there is no city.
    if (!settings.isActive())
        return utf8Text(settingstexts::azanOff);
    const QString prefix = utf8Text(settingstexts::azanPrefix);
    QStringList names;
    // This list fixes the order of the names, whatever order the settings hold, and a prayer
    // outside it is not named.
    for (const Prayer prayer : {Prayer::fajr, Prayer::dhuhr, Prayer::maghrib}) {
        if (!settings.prayers.contains(prayer))
            continue;
        QString label = prayerLabel(prayer);
        if (label.startsWith(prefix))
            label.remove(0, prefix.size());
        names << label;
    }
    // The city's name is stored text: an isolate of its own in the Persian line.
    return isolated(settings.city->name) + utf8Text(settingstexts::azanCityJoin) + names.join(utf8Text(settingstexts::listJoin));
}

// Only "+98" followed by ten ASCII digits is grouped, 13 characters in all: "+980123456789"
// becomes "+98 012 345 6789". Anything else comes back unchanged.
QString formatPhone(const QString &number)
{
    if (number.size() != 13 || !number.startsWith(QLatin1String("+98")))
        return number;
    for (qsizetype i = 3; i < number.size(); ++i) {
        const char16_t c = number.at(i).unicode();
        if (c < u'0' || c > u'9')
            return number;
    }
    return QStringLiteral("+98 ") + number.mid(3, 3) + QLatin1Char(' ') + number.mid(6, 3) + QLatin1Char(' ')
        + number.mid(9, 4);
}

// A value of 24 characters after trimming is kept, one of 25 gives the fallback; it is not cut, as
// a cut number would be a different number.
QString supportNumber(const QString &remote, const QString &fallback)
{
    const QString trimmed = remote.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxSupportNumber)
        return fallback;
    return trimmed;
}

} // namespace settingsvalues

SettingsModel::SettingsModel(QObject *parent) : QObject(parent), m_services(Services::instance())
{
    watch();
}

SettingsModel::SettingsModel(Services &services, QObject *parent) : QObject(parent), m_services(&services)
{
    watch();
}

void SettingsModel::watch()
{
    // Without services nothing is connected, so changed is never emitted from here.
    if (!m_services)
        return;
    connect(&m_services->session(), &SessionController::stateChanged, this, &SettingsModel::changed);
    connect(&m_services->remoteConfig(), &RemoteConfigController::configChanged, this, &SettingsModel::changed);
    // The new account's controllers are connected before changed goes out, so no later change of
    // theirs is missed.
    connect(m_services, &Services::accountStateReset, this, [this] {
        watchAccount();
        emit changed();
    });
    watchAccount();
}

void SettingsModel::watchAccount()
{
    // The account-bound controllers are made on first use; a sign-out drops them and the reset makes new ones.
    connect(&m_services->azan(), &AzanController::settingsChanged, this, &SettingsModel::changed,
            Qt::UniqueConnection);
    // Runs again at each reset, and a unique connection keeps a controller that is still the same
    // object from emitting changed twice. It works with member functions, not with lambdas.
    connect(&m_services->appearance(), &AppearanceController::stateChanged, this, &SettingsModel::changed,
            Qt::UniqueConnection);
}

QDate SettingsModel::today() const
{
    return m_services ? m_services->clock().now().date() : QDate::currentDate();
}

QString SettingsModel::profileSummary() const
{
    return m_services ? settingsvalues::profileSummary(m_services->session().profile(), today())
                      : utf8Text(settingstexts::noProfile);
}

QString SettingsModel::name() const
{
    const QString name = m_services ? m_services->session().name().trimmed() : QString();
    return name.isEmpty() ? utf8Text(settingstexts::noName) : name;
}

QString SettingsModel::phone() const
{
    return m_services ? toPersianDigits(m_services->session().phone()) : QString();
}

QString SettingsModel::memberSince() const
{
    if (!m_services || !m_services->session().profile() || !m_services->session().profile()->createdAt)
        return {};
    return jalaliDate(*m_services->session().profile()->createdAt);
}

// A missing profile or missing services also read as a first visit, while memberSince() answers an
// empty text in those cases.
QString SettingsModel::previousVisit() const
{
    if (!m_services || !m_services->session().profile() || !m_services->session().profile()->previousVisitAt)
        return utf8Text(settingstexts::firstVisit);
    return jalaliMoment(*m_services->session().profile()->previousVisitAt, m_services->clock());
}

QString SettingsModel::azanSummary() const
{
    return m_services ? settingsvalues::azanSummary(m_services->azan().settings()) : utf8Text(settingstexts::azanOff);
}

// The built-in case must be tested first: ownSound() is false both for it and for a chosen item.
QString SettingsModel::soundValue() const
{
    if (!m_services || m_services->appearance().builtInSound())
        return utf8Text(settingstexts::valueDefault);
    return utf8Text(m_services->appearance().ownSound() ? settingstexts::valueOwnSound : settingstexts::valueChosen);
}

QString SettingsModel::backgroundValue() const
{
    if (!m_services || m_services->appearance().builtInBackground())
        return utf8Text(settingstexts::valueDefault);
    return utf8Text(m_services->appearance().ownBackground() ? settingstexts::valueOwnPicture
                                                         : settingstexts::valueChosen);
}

// The plain form, used for links and the clipboard; supportDisplay() is for showing only.
QString SettingsModel::supportNumber() const
{
    const QString remote = m_services ? m_services->remoteConfig().supportPhone() : QString();
    return settingsvalues::supportNumber(remote, QString::fromUtf8(deployment::supportPhone));
}

QString SettingsModel::supportDisplay() const
{
    // Grouping comes before the change of digits, because formatPhone() accepts ASCII digits only.
    return toPersianDigits(settingsvalues::formatPhone(supportNumber()));
}

QString SettingsModel::versionText() const
{
    const QString version = QString::fromUtf8(deployment::version);
    if (version.isEmpty())
        return utf8Text(settingstexts::versionAlone);
    return utf8Text(settingstexts::versionPrefix) + toPersianDigits(version);
}

// QFile names a resource with a leading colon, so "qrc:/a/b.qml" is looked up as ":/a/b.qml". A
// web address answers false without being tried.
bool SettingsModel::pageExists(const QUrl &page)
{
    if (page.scheme() == QLatin1String("qrc"))
        return QFile::exists(QLatin1Char(':') + page.path());
    if (page.isLocalFile())
        return QFile::exists(page.toLocalFile());
    return false;
}

// Built from parts, so there is no "//": "tel" and "+980123456789" give "tel:+980123456789".
QUrl SettingsModel::supportUrl(const QString &scheme, const QString &number)
{
    QUrl url;
    url.setScheme(scheme);
    url.setPath(number);
    return url;
}

bool SettingsModel::openSupport(const QString &scheme)
{
    // The system's opener answers "opened" once its helper has started, even where nothing handles the link:
    // where the desktop can tell, a link nobody handles is not handed over at all.
    const bool handled = desktopHandlesScheme(scheme).value_or(true);
    // When the desktop cannot tell, `handled` is true and the opener decides; a known false skips
    // the opener and leads straight to the failure message.
    const bool opened = handled && QDesktopServices::openUrl(supportUrl(scheme, supportNumber()));
    if (!opened)
        Messages::instance().showMessage(utf8Text(settingstexts::openFailed));
    return opened;
}

bool SettingsModel::callSupport()
{
    return openSupport(QStringLiteral("tel"));
}

bool SettingsModel::textSupport()
{
    return openSupport(QStringLiteral("sms"));
}

void SettingsModel::copySupport()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(supportNumber());
        Messages::instance().showMessage(utf8Text(settingstexts::supportCopied));
    }
}

void SettingsModel::openPrivacyPage()
{
    // A system that opens nothing for it is not told: the page is an extra.
    QDesktopServices::openUrl(ApiClient::serviceAddress(QString::fromUtf8(deployment::privacyUrl)));
}

void SettingsModel::testAlarm()
{
    // The message depends on guarded() answering true; without services nothing is shown.
    if (m_services && guarded("Settings.testAlarm", [this] { m_services->reminders().testAlarm(); }))
        Messages::instance().showMessage(utf8Text(settingstexts::testAlarmSet));
}

void SettingsModel::testNotification()
{
    if (m_services
        && guarded("Settings.testNotification", [this] { m_services->reminders().testNotification(); }))
        Messages::instance().showMessage(utf8Text(settingstexts::testNotificationSet));
}

void SettingsModel::signOut()
{
    // Emits nothing itself; the page follows through the signals connected in watch().
    if (m_services)
        m_services->session().logout();
}

} // namespace vorela

#include "moc_settings_model.cpp"
