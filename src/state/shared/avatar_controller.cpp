/*
 * Runs an avatar change as a chain of asynchronous steps guarded by one busy flag. Choosing a
 * picture raises the flag, shrinks the file through the backend and hands the bytes to the save
 * step; removing a picture enters that same step with no bytes. Continuations are bound to the
 * controller, so they run on its thread and are dropped if it is destroyed first. The two backend
 * functions can be replaced, and the default ones use the service registry and the file shrinker.
 */
#include "state/shared/avatar_controller.h"

#include "core/messages.h"
#include "core/utf8_text.h"
#include "data/api/api_errors.h"
#include "services/avatar_shrinker.h"
#include "services/avatar_texts.h"
#include "state/shared/services.h"
#include "state/shared/session_controller.h"

namespace vorela {

namespace {

// The backend used when QML creates the controller.
AvatarController::Backend registryBackend()
{
    AvatarController::Backend backend;
    backend.setAvatar = [](const std::optional<QByteArray> &jpeg) {
        // Looked up at the time of the call, not when the backend is built, so the controller may
        // be created before the registry exists.
        Services *services = Services::instance();
        // A missing registry becomes a failed future instead of a throw, so it ends in the same
        // continuation as a failed upload.
        if (!services)
            return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(Error(QStringLiteral("no session"))));
        return services->session().setAvatar(jpeg);
    };
    backend.shrinkFile = [](const QString &path) { return shrinkAvatarFile(path); };
    return backend;
}

} // namespace

AvatarController::AvatarController(QObject *parent) : AvatarController(registryBackend(), parent) {}

AvatarController::AvatarController(Backend backend, QObject *parent)
    : QObject(parent), m_backend(std::move(backend))
{
}

AvatarController::~AvatarController() = default;

void AvatarController::setBusy(bool busy)
{
    // An unchanged value emits nothing, which lets save() raise the flag again after
    // choosePicture() already did.
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void AvatarController::choosePicture(const QUrl &file)
{
    // An empty shrinkFile is refused before the flag goes up, since calling it would throw.
    if (m_busy || !file.isLocalFile() || !m_backend.shrinkFile)
        return;
    setBusy(true);
    QFuture<std::optional<QByteArray>> shrunk;
    try {
        shrunk = m_backend.shrinkFile(file.toLocalFile());
    } catch (...) {
        // A throw while starting the work is turned into a ready "no picture" result, so it takes
        // the same path as an unreadable file and the flag is cleared there.
        shrunk = QtFuture::makeReadyFuture(std::optional<QByteArray>());
    }
    // The continuation takes the future itself, not its value; with a value parameter it would be
    // skipped when shrinking ended in an exception, and the flag would stay up.
    shrunk.then(this, [this](QFuture<std::optional<QByteArray>> finished) {
        std::optional<QByteArray> jpeg;
        try {
            // A future that holds an exception also counts as cancelled, so it is passed over here
            // and jpeg stays empty.
            if (!finished.isCanceled() && finished.resultCount() > 0)
                jpeg = finished.result();
        } catch (...) {
        }
        if (!jpeg) {
            setBusy(false);
            Messages::instance().showMessage(utf8Text(avatartexts::unreadable));
            return;
        }
        save(jpeg); // still busy: the upload follows at once
    });
}

void AvatarController::removePicture()
{
    // Unlike choosePicture(), the flag is not raised here; save() does it.
    if (!m_busy)
        save(std::nullopt);
}

void AvatarController::save(const std::optional<QByteArray> &jpeg)
{
    // The flag may already be up from choosePicture(), so it must be cleared before leaving.
    if (!m_backend.setAvatar) {
        setBusy(false);
        return;
    }
    setBusy(true);
    // Worked out now because jpeg is a reference that may be gone when the continuation runs.
    const bool removal = !jpeg.has_value();
    QFuture<void> sent;
    try {
        sent = m_backend.setAvatar(jpeg);
    } catch (...) {
        // A synchronous throw is stored in a future, so the catch chain below handles it together
        // with failures that arrive later.
        sent = QtFuture::makeExceptionalFuture<void>(std::current_exception());
    }
    sent.then(this, [this, removal](QFuture<void> finished) {
        try {
            // The future is already finished, so this does not block; it is called because it
            // rethrows a stored exception, which a void future has no result to do.
            finished.waitForFinished();
            Messages::instance().showMessage(utf8Text(removal ? avatartexts::removed : avatartexts::saved));
        } catch (const ApiException &e) {
            // An API error carries its own wording for the user; other exceptions go to the
            // boundary reporter under this method's name.
            Messages::instance().showMessage(e.message());
        } catch (const std::exception &e) {
            boundary::report("AvatarController.save", e);
        } catch (...) {
            boundary::reportUnknown("AvatarController.save");
        }
        // Reached after success and after each of the caught failures, so the next choice is
        // accepted again.
        setBusy(false);
    });
}

} // namespace vorela

#include "moc_avatar_controller.cpp"
