/*
 * Runs a media picker of one kind, sounds or backgrounds: it loads the list, hands a choice to the
 * appearance controller and plays previews. The kind has to be set before load(), which asks for a
 * list only once. Each choice calls tap(), and a listed choice keeps the number it returns, so
 * that an answer overtaken by a later tap is not shown. Previews share one player, and m_playing
 * holds the mark of the one that is on.
 */
#include "state/settings/appearance_choices.h"

#include "core/futures.h"
#include "core/messages.h"
#include "core/utf8_text.h"
#include "data/repositories/content_repository.h"
#include "state/settings/appearance_controller.h"
#include "state/settings/settings_texts.h"
#include "state/shared/own_file_choice.h"
#include "state/shared/services.h"

#include <QFileInfo>
#include <QPointer>

namespace vorela {

namespace {

// "دانلود انجام نشد: " and the failure's text when it is written for the user, else the connection text.
QString downloadFailure(const std::exception_ptr &failure)
{
    // Serves twice: as the fallback for an exception without a text for the user, and as the
    // result for a thrown value that is no std::exception.
    QString reason = utf8Text(settingstexts::connectionFailed);
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        reason = boundary::userText(e, reason);
    } catch (...) {
    }
    return utf8Text(settingstexts::downloadFailed) + reason;
}

} // namespace

AppearanceChoices::AppearanceChoices(QObject *parent) : QObject(parent) {}

AppearanceChoices::~AppearanceChoices()
{
    // There is no player until the first preview has started.
    if (m_player)
        m_player->stop();
}

// Looked up at each call and not kept; null without services, which the callers check.
AppearanceController *AppearanceChoices::controller() const
{
    Services *services = Services::instance();
    return services ? &services->appearance() : nullptr;
}

void AppearanceChoices::setKind(const QString &kind)
{
    // Everything but "background" counts as "sound", an empty text included. The comparison comes
    // after this, so an unknown kind on a sound picker emits nothing.
    const QString normalised = kind == QLatin1String("background") ? kind : QStringLiteral("sound");
    if (normalised == m_kind)
        return;
    m_kind = normalised;
    emit kindChanged();
}

QVariantList AppearanceChoices::items() const
{
    QVariantList list;
    for (const MediaItem &item : m_items) {
        list.append(QVariantMap{{QStringLiteral("id"), item.id},
                                {QStringLiteral("title"), item.title},
                                {QStringLiteral("url"), item.url}});
    }
    return list;
}

std::optional<MediaItem> AppearanceChoices::find(const QString &id) const
{
    for (const MediaItem &item : m_items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

// Separates two cases in which find() would give nothing. An empty id is a valid choice of no
// item: true, with item left empty. An id that is not in the list gives false, and the caller
// drops the tap.
bool AppearanceChoices::chosenItem(const QString &id, std::optional<MediaItem> &item) const
{
    if (id.isEmpty())
        return true;
    item = find(id);
    return item.has_value();
}

void AppearanceChoices::load()
{
    Services *services = Services::instance();
    // Set before the request starts, so a call during the load, or after it ended either way, does
    // nothing.
    if (!services || m_requested)
        return;
    m_requested = true;
    m_loading = true;
    emit listChanged();
    QFuture<QList<MediaItem>> list;
    // An exception thrown while starting is turned into a failed future, so it reaches the same
    // handler as a failed answer; that handler is what ends the loading state.
    try {
        list = isSound() ? services->content().sounds() : services->content().backgrounds();
    } catch (const std::exception &) {
        list = failedFuture<QList<MediaItem>>(std::current_exception());
    }
    whenFinished(this, list, [this](QFuture<QList<MediaItem>> answer) {
        if (const std::exception_ptr failure = failureOf(answer)) {
            qWarning("Media picker: the %s list did not load (%s)", qPrintable(m_kind),
                     qPrintable(describeFailure(failure)));
            m_failed = true;
        } else {
            m_items = answer.result();
        }
        m_loading = false;
        emit listChanged();
    });
}

void AppearanceChoices::choose(const QString &id)
{
    if (isSound())
        chooseSound(id);
    else
        chooseBackground(id);
}

void AppearanceChoices::chooseSound(const QString &id)
{
    AppearanceController *appearance = controller();
    std::optional<MediaItem> item;
    if (!appearance || !chosenItem(id, item))
        return;
    // Taken before the request starts: from here on the progress and the result of an earlier
    // choice count as outdated.
    const quint64 mine = tap();
    m_downloadingId = id;
    m_progress = 0;
    emit progressChanged();
    QPointer<AppearanceChoices> self(this);
    QFuture<void> choice;
    try {
        // The controller may report after the page has gone, so the callback holds a guarded
        // pointer. invokeMethod runs the update in the picker's own thread, whichever thread
        // reports.
        choice = appearance->selectSound(item, [self, mine](double fraction) {
            QMetaObject::invokeMethod(self, [self, mine, fraction] {
                // Tested when the update runs, not when it was sent. An update that arrives after
                // a later tap, or after the end cleared the id, is dropped, so the bar cannot come
                // back. Choosing no sound has an empty id and shows no progress.
                if (self && self->isLatest(mine) && !self->m_downloadingId.isEmpty()) {
                    self->m_progress = std::clamp(fraction, 0.0, 1.0);
                    emit self->progressChanged();
                }
            });
        });
    } catch (const std::exception &) {
        choice = failedFuture<void>(std::current_exception());
    }
    // Leaving the page does not stop the choice: the controller goes on downloading and storing.
    whenFinished(this, choice, [this, mine](QFuture<void> finished) {
        const std::exception_ptr failure = failureOf(finished);
        if (!isLatest(mine))
            return; // a later tap speaks for the page
        Messages::instance().showMessage(failure ? downloadFailure(failure) : utf8Text(settingstexts::chosen));
        // An empty id means that no progress was on show, so there is nothing to announce.
        if (!m_downloadingId.isEmpty()) {
            m_downloadingId.clear();
            emit progressChanged();
        }
    });
}

// Works as chooseSound() does but reports no progress: the page hears only the result, and only
// for the latest tap.
void AppearanceChoices::chooseBackground(const QString &id)
{
    AppearanceController *appearance = controller();
    std::optional<MediaItem> item;
    if (!appearance || !chosenItem(id, item))
        return;
    const quint64 mine = tap();
    QFuture<void> choice;
    try {
        choice = appearance->selectBackground(item);
    } catch (const std::exception &) {
        choice = failedFuture<void>(std::current_exception());
    }
    whenFinished(this, choice, [this, mine](QFuture<void> finished) {
        const std::exception_ptr failure = failureOf(finished);
        if (isLatest(mine))
            Messages::instance().showMessage(failure ? downloadFailure(failure) : utf8Text(settingstexts::chosen));
    });
}

void AppearanceChoices::chooseOwnSound(const QUrl &file)
{
    if (AppearanceController *appearance = controller()) {
        // Outdates a listed choice still under way, so that its message does not appear over the
        // one for the user's own file.
        tap();
        chooseOwnFile(this, appearance->selectSoundFromDevice(file), utf8Text(settingstexts::ownSoundSaved));
    }
}

void AppearanceChoices::chooseOwnBackground(const QUrl &file)
{
    if (AppearanceController *appearance = controller()) {
        tap();
        chooseOwnFile(this, appearance->selectBackgroundFromDevice(file), utf8Text(settingstexts::ownBackgroundSaved));
    }
}

void AppearanceChoices::setPlaying(const QString &mark)
{
    if (mark != m_playing) {
        m_playing = mark;
        emit playingChanged();
    }
}

void AppearanceChoices::stopPreview()
{
    if (m_player)
        m_player->stop();
    setPlaying({});
}

// Works as a switch: play("a") starts a, a second play("a") stops it, and play("b") while a sounds
// changes over to b. The player is stopped first on each of these paths.
void AppearanceChoices::play(const QString &mark, const QUrl &source)
{
    if (m_player)
        m_player->stop();
    if (m_playing == mark) {
        setPlaying({});
        return;
    }
    // The preview before this one is already stopped, so its mark has to be cleared too, or the
    // page would show it as still playing.
    if (source.isEmpty()) {
        qWarning("Media picker: the preview of %s has no address that may be played", qPrintable(mark));
        setPlaying({});
        return;
    }
    // Made at the first preview and used again for later ones.
    if (!m_player) {
        m_player = makeMediaPlayback();
    }
    setPlaying(mark);
    m_player->setSource(source);
    m_player->play();
}

void AppearanceChoices::preview(const QString &id)
{
    Services *services = Services::instance();
    const std::optional<MediaItem> item = find(id);
    // Only an item of the loaded list can be previewed; its id then serves as the mark.
    if (!services || !item)
        return;
    play(id, services->content().streamUrl(*item));
}

void AppearanceChoices::previewOwn()
{
    AppearanceController *appearance = controller();
    if (!appearance)
        return;
    // Only the copy the choice keeps, never another path.
    const QString path = appearance->ownSound() ? appearance->soundPath() : QString();
    // Without an own sound, or with its file gone, an empty address is passed on, and play() logs
    // it and clears the mark. Since play() compares marks first, a second press still stops a
    // running preview even if the file has vanished.
    play(kOwn, !path.isEmpty() && QFileInfo(path).isFile() ? QUrl::fromLocalFile(path) : QUrl());
}

} // namespace vorela

#include "moc_appearance_choices.cpp"
