/*
 * Keeps the azan settings and carries each change through save: store it, replace m_settings,
 * signal, then plan the alarms again. The on/off, city and prayer setters report a failed write as
 * false, while setSound lets the exception out so that the two sound selections can put it into
 * their futures. Those selections finish later, and the counter m_soundChoice decides whether a
 * finished download may still be applied.
 */
#include "state/azan/azan_controller.h"

#include "core/errors.h"
#include "core/futures.h"
#include "core/json.h"
#include "data/local/local_store.h"
#include "services/azan_scheduler.h"

#include <QDebug>
#include <QPromise>

#include <exception>
#include <memory>

namespace vorela {

namespace {

const QString kAzanSettingsStoreKey = QString::fromLatin1(storekeys::azanSettings);

} // namespace

// Loading plans no alarms: until the first save, that takes a call to reschedule().
AzanController::AzanController(LocalStore &store, AzanScheduler &scheduler, Services services, QObject *parent)
    : QObject(parent), m_store(store), m_scheduler(scheduler), m_services(std::move(services)),
      m_settings(build(store))
{
}

AzanController::~AzanController() = default;

AzanSettings AzanController::build(const LocalStore &store)
{
    const Json stored = store.get(kAzanSettingsStoreKey);
    // Nothing stored and unreadable settings both give the defaults, the latter with a warning.
    // The stored value is not touched here; it stays until the next save replaces it.
    if (stored.is_null())
        return AzanSettings{};
    try {
        return AzanSettings::fromJson(stored);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("AzanController: the stored settings cannot be read (%1); using "
                                               "the defaults")
                                    .arg(QString::fromUtf8(error.what()));
        return AzanSettings{};
    }
}

QString AzanController::cityName() const
{
    return m_settings.city ? m_settings.city->name : QString();
}

QString AzanController::provinceName() const
{
    return m_settings.city ? m_settings.city->province : QString();
}

QStringList AzanController::prayers() const
{
    // Follows the order in the settings, where setPrayer appends a newly enabled prayer at the
    // end.
    QStringList names;
    for (Prayer prayer : m_settings.prayers)
        names.append(prayerName(prayer));
    return names;
}

void AzanController::save(const AzanSettings &settings)
{
    // Written first: a failed write leaves the state and the alarms as they were.
    if (m_services.write)
        m_services.write(kAzanSettingsStoreKey, settings.toJson());
    else
        m_store.set(kAzanSettingsStoreKey, settings.toJson());
    m_settings = settings;
    emit settingsChanged();
    // A planning failure is logged inside and does not come back here, so save still succeeds: the
    // settings are stored by now.
    reschedule();
}

bool AzanController::trySave(const AzanSettings &settings)
{
    try {
        save(settings);
        return true;
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("AzanController: the settings could not be stored (%1)")
                                    .arg(QString::fromUtf8(error.what()));
        return false;
    }
}

bool AzanController::setEnabled(bool enabled)
{
    return trySave(m_settings.copyWith({.enabled = enabled}));
}

bool AzanController::setCity(const IranCity &city)
{
    // Choosing a city also switches the azan on.
    return trySave(m_settings.copyWith({.enabled = true, .city = city}));
}

bool AzanController::setPrayer(Prayer prayer, bool on)
{
    PrayerSet prayers = m_settings.prayers;
    // Enabling a prayer twice keeps a single entry. An unchanged set is still saved, and so
    // planned again.
    if (on && !prayers.contains(prayer))
        prayers.append(prayer);
    else if (!on)
        prayers.removeAll(prayer);
    return trySave(m_settings.copyWith({.prayers = prayers}));
}

bool AzanController::setPrayer(const QString &prayerName, bool on)
{
    // An unknown name answers false and stores nothing.
    const std::optional<Prayer> prayer = prayerFromName(prayerName);
    return prayer && setPrayer(*prayer, on);
}

void AzanController::setSound(const std::optional<QString> &id, const std::optional<QString> &path,
                              const std::optional<QString> &title)
{
    // Copied before save replaces m_settings, as the old path is needed afterwards. If save
    // throws, the old recording is kept; it is also kept when the new choice has the same path.
    const AzanSettings previous = m_settings;
    save(m_settings.copyWith({.soundId = id, .soundTitle = title, .soundPath = path}));
    // Only now that the new choice is stored is the old own copy no longer referred to.
    if (previous.soundId == kOwnSoundId && previous.soundPath && previous.soundPath != path)
        deleteCopy(*previous.soundPath);
}

void AzanController::deleteCopy(const QString &path)
{
    if (!m_services.deleteCopy)
        return;
    // A failure is only logged: the caller's result is already settled, and a leftover file must
    // not turn a stored choice into an error.
    try {
        m_services.deleteCopy(path);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("AzanController: an own recording was not deleted (%1)")
                                    .arg(describeFailure(std::current_exception()));
    }
}

QFuture<bool> AzanController::selectSound(const std::optional<MediaItem> &item,
                                          std::function<void(double)> onProgress)
{
    // Numbers this choice. If a download runs as choice 5 and another selection makes it 6, the
    // first finds 5 != 6 when it ends, answers false and leaves the settings alone. Going back to
    // no sound counts too, so a late download cannot undo it.
    const quint64 choice = ++m_soundChoice;
    if (!item) {
        try {
            setSound(std::nullopt, std::nullopt, std::nullopt);
        } catch (...) {
            return failedFuture<bool>(std::current_exception());
        }
        return QtFuture::makeReadyFuture(true);
    }
    if (!m_services.downloadMedia)
        return failedFuture<bool>(std::make_exception_ptr(Error(QStringLiteral("no download service"))));

    QFuture<QString> download;
    // An exception thrown at the call itself becomes a failed future, so callers have one place to
    // look for errors.
    try {
        download = m_services.downloadMedia(*item, kSoundFolder, std::move(onProgress));
    } catch (...) {
        return failedFuture<bool>(std::current_exception());
    }
    // A QPromise cannot be copied, so it is shared with the callback, which keeps it alive until
    // the download ends.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // Copied because the item is a reference that may be gone when the callback runs.
    const MediaItem chosen = *item;
    whenFinished(this, download, [this, promise, chosen, choice](QFuture<QString> finished) {
        // Checked before the counter, so a failed download reports its error even when a later
        // choice has overtaken it.
        if (std::exception_ptr failure = failureOf(finished)) {
            promise->setException(failure);
        } else if (choice != m_soundChoice) {
            promise->addResult(false); // overtaken by a later choice
        } else {
            try {
                setSound(chosen.id, finished.result(), chosen.title);
                promise->addResult(true);
            } catch (...) {
                promise->setException(std::current_exception());
            }
        }
        promise->finish();
    });
    return promise->future();
}

QFuture<bool> AzanController::selectSoundFromDevice(const QUrl &picked)
{
    if (!m_services.pickSound)
        return failedFuture<bool>(std::make_exception_ptr(Error(QStringLiteral("no media service"))));
    QFuture<std::optional<PickedSound>> pick;
    try {
        pick = m_services.pickSound(picked);
    } catch (...) {
        return failedFuture<bool>(std::current_exception());
    }
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    whenFinished(this, pick, [this, promise](QFuture<std::optional<PickedSound>> finished) {
        if (std::exception_ptr failure = failureOf(finished)) {
            // No sound came back: the answer is false and the counter stays as it was, so a
            // download still running can be applied.
            promise->setException(failure);
        } else if (const std::optional<PickedSound> picked = finished.result(); !picked) {
            promise->addResult(false);
        } else {
            // The pick is the latest choice: a download still running for an earlier one is dropped.
            ++m_soundChoice;
            // The counter goes up when the pick succeeds, not when it starts, so a download begun
            // while the pick was running is overtaken as well.
            try {
                setSound(kOwnSoundId, picked->path, picked->title);
                promise->addResult(true);
            } catch (...) {
                promise->setException(std::current_exception());
                deleteCopy(picked->path); // nothing refers to the new copy
            }
        }
        promise->finish();
    });
    return promise->future();
}

void AzanController::reschedule()
{
    try {
        m_scheduler.reschedule(m_settings);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("AzanController: planning the azans failed (%1)")
                                    .arg(describeFailure(std::current_exception()));
    }
}

// Uses the settings in force; true means that the scheduler took the request without throwing, not
// that the azan has sounded.
bool AzanController::testAzan()
{
    try {
        m_scheduler.testAzan(m_settings);
        return true;
    } catch (...) {
        qWarning().noquote() << QStringLiteral("AzanController: the test azan could not be set (%1)")
                                    .arg(describeFailure(std::current_exception()));
        return false;
    }
}

} // namespace vorela

#include "moc_azan_controller.cpp"
