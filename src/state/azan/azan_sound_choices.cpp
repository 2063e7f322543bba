/*
 * Lists the service's azan recordings, plays previews and hands the user's choice to the
 * AzanController, which downloads and stores it. load fills m_items, and select and previewSource
 * look ids up there, so a recording can be chosen or heard after the list has arrived. Calls that
 * throw at once are turned into failed futures, giving each operation one path for its failures.
 * m_choice marks the latest selection, and m_playingId the preview the page shows as playing.
 */
#include "state/azan/azan_sound_choices.h"

#include "core/errors.h"
#include "core/futures.h"
#include "core/messages.h"
#include "data/api/api_client.h"
#include "data/repositories/content_repository.h"
#include "services/alarm/alarm_request.h"
#include "services/alarm/ring_player.h"
#include "state/azan/azan_controller.h"
#include "state/azan/azan_screen_texts.h"
#include "state/shared/own_file_choice.h"
#include "state/shared/services.h"

#include <QDebug>
#include <QPointer>

namespace vorela {

namespace {

// One Arabic-script letter is enough, and Persian letters belong to that script. "Connection
// refused" gives false, as does an empty text, so technical messages stay off the screen.
bool writtenForTheUser(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.script() == QChar::Script_Arabic)
            return true;
    }
    return false;
}

bool isAbsoluteWebAddress(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !parsed.host().isEmpty();
}

} // namespace

AzanSoundChoices::AzanSoundChoices(QObject *parent) : QObject(parent)
{
    if (Services *services = Services::instance()) {
        m_dependencies.list = [services] { return services->content().azans(); };
        m_dependencies.controller = [services] { return &services->azan(); };
        m_dependencies.resolve = [services](const QString &path) { return services->api().urlFor(path); };
    }
    // The player is owned here while the dependencies hold a plain pointer to it. With the other
    // constructor the player belongs to the caller and must outlive this object, whose destructor
    // still uses it.
    m_ownPlayer = std::make_unique<MediaRingPlayer>();
    m_dependencies.player = m_ownPlayer.get();
}

AzanSoundChoices::AzanSoundChoices(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies))
{
}

AzanSoundChoices::~AzanSoundChoices()
{
    // Leaving the page ends its preview.
    if (m_dependencies.player)
        m_dependencies.player->stop(kPreviewId);
}

// The address is left out; the page works with ids, and previewSource finds the url itself.
QVariantList AzanSoundChoices::items() const
{
    QVariantList list;
    for (const MediaItem &item : m_items)
        list.append(QVariantMap{{QStringLiteral("id"), item.id}, {QStringLiteral("title"), item.title}});
    return list;
}

QVariantMap AzanSoundChoices::texts() const
{
    using namespace azan_screen_texts;
    return {{QStringLiteral("title"), soundTitle}, {QStringLiteral("builtIn"), builtIn},
            {QStringLiteral("listFailed"), azan_screen_texts::listFailed},
            {QStringLiteral("preview"), azan_screen_texts::preview},
            {QStringLiteral("stopPreview"), azan_screen_texts::stopPreview}};
}

// Rethrows to learn the type. An exception of unknown type leaves the text empty, which ends in
// the general connection message.
QString AzanSoundChoices::failureText(const std::exception_ptr &failure)
{
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const Error &error) {
        text = error.message();
    } catch (const std::exception &error) {
        text = QString::fromLocal8Bit(error.what());
    } catch (...) {
    }
    return writtenForTheUser(text) ? text : azan_screen_texts::connectionFailed;
}

void AzanSoundChoices::load()
{
    if (m_loading || m_loaded || !m_dependencies.list)
        return;
    QFuture<QList<MediaItem>> list;
    try {
        list = m_dependencies.list();
    } catch (...) {
        list = failedFuture<QList<MediaItem>>(std::current_exception());
    }
    // Set before the signal, so a slot that calls load again starts no second fetch.
    m_loading = true;
    emit itemsChanged();
    whenFinished(this, list, [this](QFuture<QList<MediaItem>> finished) {
        m_loading = false;
        // A failed list counts as loaded too, so later calls do not fetch again.
        m_loaded = true;
        if (std::exception_ptr failure = failureOf(finished)) {
            qWarning().noquote() << "AzanSoundChoices: the list of recordings did not load:"
                                 << describeFailure(failure);
            m_listFailed = true;
        } else {
            m_items = finished.result();
        }
        emit itemsChanged();
    });
}

void AzanSoundChoices::select(const QString &id)
{
    AzanController *azan = m_dependencies.controller ? m_dependencies.controller() : nullptr;
    if (!azan)
        return;
    std::optional<MediaItem> item;
    // An empty id and kBuiltInId both leave item empty, which the controller takes as the built-in
    // recording. An unknown id returns before m_choice moves, so a running download keeps its
    // progress and its message.
    if (!id.isEmpty() && id != kBuiltInId) {
        for (const MediaItem &candidate : m_items) {
            if (candidate.id == id)
                item = candidate;
        }
        if (!item)
            return;
    }
    // If choice 1 is still downloading when choice 2 is made, m_choice is 2, and the progress and
    // the result of 1 are dropped by the comparisons below.
    const quint64 choice = ++m_choice;
    m_downloadingId = item ? item->id : QString();
    m_progress = 0;
    emit progressChanged();

    QPointer<AzanSoundChoices> self(this);
    auto onProgress = [self, choice](double fraction) {
        // Progress may be reported from another thread, so the update runs in this object's
        // thread. self is checked again inside because the page may close between posting and
        // running.
        QMetaObject::invokeMethod(self, [self, choice, fraction] {
            if (self && choice == self->m_choice) {
                self->m_progress = fraction;
                emit self->progressChanged();
            }
        });
    };
    QFuture<bool> applied;
    try {
        applied = azan->selectSound(item, onProgress);
    } catch (...) {
        applied = failedFuture<bool>(std::current_exception());
    }
    whenFinished(this, applied, [this, choice](QFuture<bool> finished) {
        const std::exception_ptr failure = failureOf(finished);
        if (choice != m_choice)
            return; // a later choice speaks for itself
        if (failure) {
            qWarning().noquote() << "AzanSoundChoices: the recording was not chosen:" << describeFailure(failure);
            Messages::instance().showMessage(azan_screen_texts::downloadFailed + failureText(failure));
        } else if (finished.result()) {
            Messages::instance().showMessage(azan_screen_texts::soundChosen);
        }
        m_downloadingId.clear();
        emit progressChanged();
    });
}

void AzanSoundChoices::selectOwn(const QUrl &file)
{
    AzanController *azan = m_dependencies.controller ? m_dependencies.controller() : nullptr;
    if (!azan)
        return;
    // Stopped first, because the preview may be playing the previous own copy, which the
    // controller deletes once the new one is stored.
    stopPreview();
    QFuture<bool> pick;
    try {
        pick = azan->selectSoundFromDevice(file);
    } catch (...) {
        pick = failedFuture<bool>(std::current_exception());
    }
    chooseOwnFile(this, pick, azan_screen_texts::ownChosen);
}

// Answers what the player should open, or an empty text when there is nothing playable. Service
// recordings are previewed from their web address, without downloading them into the recordings'
// folder.
QString AzanSoundChoices::previewSource(const QString &id) const
{
    if (id == kBuiltInId)
        return kDefaultAzanSound;
    if (id == kDeviceId) {
        const AzanController *azan = m_dependencies.controller ? m_dependencies.controller() : nullptr;
        return azan && azan->ownSound() ? azan->soundPath() : QString();
    }
    for (const MediaItem &item : m_items) {
        if (item.id != id)
            continue;
        if (isAbsoluteWebAddress(item.url))
            return item.url;
        // A path such as "/media/a.mp3" is resolved against the service. "//host/a.mp3" is
        // excluded because it names a host of its own, and the resolved address must still pass
        // the web check.
        if (item.url.startsWith(QLatin1Char('/')) && !item.url.startsWith(QLatin1String("//"))
            && m_dependencies.resolve) {
            const QUrl resolved = m_dependencies.resolve(item.url);
            if (isAbsoluteWebAddress(resolved.toString()))
                return resolved.toString();
        }
        return QString();
    }
    return QString();
}

void AzanSoundChoices::stopPlayer()
{
    if (m_dependencies.player)
        m_dependencies.player->stop(kPreviewId);
}

void AzanSoundChoices::stopPreview()
{
    if (m_playingId.isEmpty())
        return;
    stopPlayer();
    setPlaying(QString());
}

void AzanSoundChoices::setPlaying(const QString &id)
{
    if (id == m_playingId)
        return;
    m_playingId = id;
    emit playingChanged();
}

// Works as a toggle. With "7" playing, preview("7") stops it, while preview("9") stops it and
// starts the other with a single playingChanged. stopPlayer is used instead of stopPreview because
// the latter would clear m_playingId before the comparison.
void AzanSoundChoices::preview(const QString &id)
{
    stopPlayer();
    if (m_playingId == id) {
        setPlaying(QString());
        return;
    }
    const QString source = previewSource(id);
    if (source.isEmpty() || !m_dependencies.player) {
        qWarning().noquote() << "AzanSoundChoices: nothing to play for" << id;
        setPlaying(QString());
        return;
    }
    setPlaying(id);
    m_dependencies.player->play(kPreviewId, source, false);
}

} // namespace vorela

#include "moc_azan_sound_choices.cpp"
