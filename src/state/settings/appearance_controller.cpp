/*
 * Holds the user's sound and background choices in memory and in the store, and changes both
 * together. A select call takes the next number of its kind, gets the picture, download or copy it
 * needs, and goes on to setBackground() or setSound() only if that number is still the latest.
 * Those two write the keys first, then replace the fields of m_state, then emit stateChanged, so a
 * failed write leaves the state as it was. Failures caught here reach the caller inside the
 * returned future, except those of setting the alarms again, which are only logged.
 */
#include "state/settings/appearance_controller.h"

#include "core/futures.h"
#include "data/api/api_errors.h"
#include "data/local/local_store.h"
#include "services/device_media_texts.h"
#include "state/shared/own_copy.h"

#include <QDebug>
#include <QPromise>

#include <memory>

namespace vorela {

namespace {

// An empty string is kept as a value, not turned into none, so an empty stored id does not count
// as the built-in choice, while JSON null does.
std::optional<QString> textAt(const LocalStore &store, const char *key)
{
    const Json value = store.get(QString::fromLatin1(key));
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

QFuture<void> done()
{
    return QtFuture::makeReadyFuture();
}

} // namespace

// An id of none never equals kOwn, so the built-in sound answers false without a test of its own.
bool AppearanceState::ownSound() const
{
    return soundId == AppearanceController::kOwn;
}

bool AppearanceState::ownBackground() const
{
    return backgroundId == AppearanceController::kOwn;
}

AppearanceState AppearanceState::read(const LocalStore &store)
{
    AppearanceState state;
    state.soundId = textAt(store, storekeys::soundId);
    state.soundPath = textAt(store, storekeys::soundPath);
    state.soundTitle = textAt(store, storekeys::soundTitle);
    state.backgroundId = textAt(store, storekeys::backgroundId);
    state.backgroundUrl = textAt(store, storekeys::backgroundUrl);
    state.backgroundPath = textAt(store, storekeys::backgroundPath);
    return state;
}

// An own background without a path falls through to the address and, since own choices are written
// with no address, ends at the built-in picture. Whether the file still exists is not looked at.
QUrl appearanceImage(const AppearanceState &state)
{
    if (state.ownBackground() && state.backgroundPath && !state.backgroundPath->isEmpty())
        return QUrl::fromLocalFile(*state.backgroundPath);
    if (state.backgroundUrl && !state.backgroundUrl->isEmpty()) {
        const QUrl url(*state.backgroundUrl);
        if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            return url;
    }
    return AppearanceController::kBuiltInBackground;
}

// The store is read only here; afterwards m_state is what counts, so a key changed elsewhere goes
// unnoticed until a new controller is made.
AppearanceController::AppearanceController(LocalStore &store, Services services, QObject *parent)
    : QObject(parent), m_store(store), m_services(std::move(services)), m_state(AppearanceState::read(store))
{
}

AppearanceController::~AppearanceController() = default;

void AppearanceController::writeKey(const char *key, const Value &value)
{
    const Json json = value ? Json(value->toStdString()) : Json(nullptr);
    if (m_services.write)
        m_services.write(QString::fromLatin1(key), json);
    else
        m_store.set(QString::fromLatin1(key), json);
}

// `previous` must hold the same keys in the same order as `keys`, because putting back goes by
// index: if the third write fails, `written` is 2 and entries 0 and 1 are restored.
void AppearanceController::writeKeys(const std::vector<std::pair<const char *, Value>> &keys,
                                     const std::vector<std::pair<const char *, Value>> &previous)
{
    size_t written = 0;
    try {
        for (; written < keys.size(); ++written)
            writeKey(keys[written].first, keys[written].second);
    } catch (...) {
        // Kept before anything is put back, so the caller gets the write's own failure even when
        // restoring a key fails as well.
        const std::exception_ptr failure = std::current_exception();
        for (size_t i = 0; i < written; ++i) {
            try {
                writeKey(previous[i].first, previous[i].second);
            } catch (...) {
                qWarning().noquote() << "Appearance: a key could not be put back:" << previous[i].first;
            }
        }
        std::rethrow_exception(failure);
    }
}

void AppearanceController::deleteCopy(const QString &path)
{
    deleteOwnCopy(m_services.deleteCopy, path, "Appearance");
}

// Both ways to fail, a throw from the call and a failure inside its future, end as a log line, so
// callers can chain on the result without handling errors.
QFuture<void> AppearanceController::reschedule()
{
    if (!m_services.rescheduleReminders)
        return done();
    QFuture<void> planned;
    try {
        planned = m_services.rescheduleReminders();
    } catch (...) {
        qWarning().noquote() << "Appearance: setting the alarms again failed:" << describeFailure(std::current_exception());
        return done();
    }
    // The choice stands whatever the planning answers; the next reschedule catches up.
    return planned.then([](QFuture<void> finished) {
        // The continuation takes the future itself, so it also runs after a failure;
        // waitForFinished() then rethrows what the future holds.
        try {
            finished.waitForFinished();
        } catch (...) {
            qWarning().noquote() << "Appearance: setting the alarms again failed:"
                                 << describeFailure(std::current_exception());
        }
    });
}

void AppearanceController::setBackground(const Value &id, const Value &path, const Value &url)
{
    // A copy, because the old values are needed twice after m_state changes or may change: to put
    // keys back, and to find the file to delete.
    const AppearanceState previous = m_state;
    writeKeys({{storekeys::backgroundId, id}, {storekeys::backgroundUrl, url}, {storekeys::backgroundPath, path}},
              {{storekeys::backgroundId, previous.backgroundId},
               {storekeys::backgroundUrl, previous.backgroundUrl},
               {storekeys::backgroundPath, previous.backgroundPath}});
    m_state.backgroundId = id;
    m_state.backgroundUrl = url;
    m_state.backgroundPath = path;
    emit stateChanged();
    // Only now is the old copy no longer named by the store.
    if (previous.ownBackground() && previous.backgroundPath && previous.backgroundPath != path)
        deleteCopy(*previous.backgroundPath);
}

QFuture<void> AppearanceController::setSound(const Value &id, const Value &path, const Value &title)
{
    const AppearanceState previous = m_state;
    writeKeys({{storekeys::soundId, id}, {storekeys::soundPath, path}, {storekeys::soundTitle, title}},
              {{storekeys::soundId, previous.soundId},
               {storekeys::soundPath, previous.soundPath},
               {storekeys::soundTitle, previous.soundTitle}});
    m_state.soundId = id;
    m_state.soundPath = path;
    m_state.soundTitle = title;
    emit stateChanged();
    // Only an own copy is deleted, and not when the new choice names the same path, which would
    // remove the file just chosen.
    if (previous.ownSound() && previous.soundPath && previous.soundPath != path)
        deleteCopy(*previous.soundPath);
    // Comes last, when the store and m_state both hold the new sound, so planning that reads
    // either one finds it.
    return reschedule();
}

QFuture<void> AppearanceController::selectBackground(const std::optional<MediaItem> &item)
{
    // Taken before any check, so even a choice refused at once supersedes a running one: if choice
    // 1 is still fetching and choice 2 has a bad address, 1 no longer equals the counter and
    // writes nothing.
    const quint64 choice = ++m_backgroundChoice;
    if (!item) {
        try {
            setBackground(std::nullopt, std::nullopt, std::nullopt);
        } catch (...) {
            return failedFuture<void>(std::current_exception());
        }
        return done();
    }
    // The picture is checked where it will be drawn from; an address it would not be drawn from is no choice.
    AppearanceState candidate;
    candidate.backgroundId = item->id;
    candidate.backgroundUrl = item->url;
    const QUrl address = appearanceImage(candidate);
    // appearanceImage() answers the built-in picture for an empty, invalid or non-web address, so
    // equality here means the item's address was refused.
    if (address == kBuiltInBackground)
        return failedFuture<void>(std::make_exception_ptr(Error(QStringLiteral("The background address is not on the web"))));
    if (!m_services.fetchPicture)
        return failedFuture<void>(std::make_exception_ptr(Error(QStringLiteral("no picture service"))));
    QFuture<QByteArray> fetched;
    try {
        fetched = m_services.fetchPicture(address, DeviceMedia::kPictureMaxBytes);
    } catch (...) {
        return failedFuture<void>(std::current_exception());
    }
    // Decoded whole on a worker, as the drawing will decode it.
    QFuture<void> checked = fetched.then(QtFuture::Launch::Async, [](QFuture<QByteArray> answer) {
        QByteArray bytes;
        try {
            // result() rethrows a failed fetch on this worker. Only the too-large case is given
            // the text meant for the user; other failures pass on unchanged.
            bytes = answer.result();
        } catch (const TransportError &failure) {
            if (failure.kind() == TransportError::Kind::TooLarge)
                throw DeviceMediaException(QString::fromUtf8(devicemediatexts::pictureTooLarge));
            throw;
        }
        // The bytes are dropped after the check; what gets stored is the address. The lambda
        // captures nothing, so the worker never touches the controller.
        DeviceMedia::checkPicture(bytes);
    });
    // Shared because a QPromise cannot be copied, while the callback that holds it may be. If the
    // callback is dropped without running, the promise's destructor cancels the future, so nobody
    // waits forever.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Copied, because `item` is the caller's reference and may be gone when the answer comes.
    const MediaItem chosen = *item;
    whenFinished(this, checked, [this, promise, chosen, choice](QFuture<void> finished) {
        // A failure is reported even for a superseded choice. A superseded success finishes
        // without an error, so a finished future alone does not prove that this item was chosen.
        if (std::exception_ptr failure = failureOf(finished)) {
            promise->setException(failure);
        } else if (choice == m_backgroundChoice) { // else a later choice decides
            try {
                setBackground(chosen.id, std::nullopt, chosen.url);
            } catch (...) {
                promise->setException(std::current_exception());
            }
        }
        promise->finish();
    });
    return promise->future();
}

QFuture<void> AppearanceController::selectSound(const std::optional<MediaItem> &item,
                                                std::function<void(double)> onProgress)
{
    const quint64 choice = ++m_soundChoice;
    if (!item) {
        try {
            // The built-in sound also answers only after the alarms are set again, as setSound()'s
            // future is passed on.
            return setSound(std::nullopt, std::nullopt, std::nullopt);
        } catch (...) {
            return failedFuture<void>(std::current_exception());
        }
    }
    if (!m_services.downloadSound)
        return failedFuture<void>(std::make_exception_ptr(Error(QStringLiteral("no download service"))));
    QFuture<QString> download;
    try {
        download = m_services.downloadSound(*item, std::move(onProgress));
    } catch (...) {
        return failedFuture<void>(std::current_exception());
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const MediaItem chosen = *item;
    whenFinished(this, download, [this, promise, chosen, choice](QFuture<QString> finished) {
        if (std::exception_ptr failure = failureOf(finished)) {
            promise->setException(failure);
            promise->finish();
            return;
        }
        if (choice != m_soundChoice) {
            promise->finish(); // a later choice decides; the file stays as a cache
            return;
        }
        QFuture<void> planned;
        try {
            // The title is cleared because only an own file stores one; keeping the old value
            // would leave an earlier file's title beside this item.
            planned = setSound(chosen.id, finished.result(), std::nullopt);
        } catch (...) {
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        // Finishes only once the alarms are done. A continuation without a future argument is
        // skipped on failure, which is why reschedule() has to swallow its failures.
        planned.then([promise] { promise->finish(); });
    });
    return promise->future();
}

QFuture<bool> AppearanceController::selectBackgroundFromDevice(const QUrl &picked)
{
    // The number is taken inside the lambda, not on entry, so a pick that never gets as far as
    // calling it leaves an earlier running choice the latest.
    return keepOwnCopyOf(this, picked, m_services.pickWallpaper, [this] {
        const quint64 choice = ++m_backgroundChoice;
        return OwnCopyChoice{[this, choice] { return choice == m_backgroundChoice; },
                             [this](const DeviceFile &file) {
                                 setBackground(kOwn, file.path, std::nullopt);
                                 return QtFuture::makeReadyFuture();
                             },
                             [this](const QString &path) { deleteCopy(path); }};
    });
}

QFuture<bool> AppearanceController::selectSoundFromDevice(const QUrl &picked)
{
    return keepOwnCopyOf(this, picked, m_services.pickSound, [this] {
        const quint64 choice = ++m_soundChoice;
        // Unlike the background, this choice hands on setSound()'s future, so the alarms are part
        // of what is waited for.
        return OwnCopyChoice{[this, choice] { return choice == m_soundChoice; },
                             [this](const DeviceFile &file) { return setSound(kOwn, file.path, file.title); },
                             [this](const QString &path) { deleteCopy(path); }};
    });
}

} // namespace vorela

#include "moc_appearance_controller.cpp"
