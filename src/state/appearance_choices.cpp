/*
 * Loads the sound and background lists and passes each choice on to the AppearanceController. A
 * choice by id is looked up in the loaded list, so loadLists() must have delivered before anything
 * but the built-in item can be chosen. Results come back as futures whose continuations update the
 * state QML watches. Loading and busy are counters, because several operations can overlap; each
 * start is paired with one decrement when its future ends.
 */
#include "state/appearance_choices.h"

#include "core/messages.h"
#include "data/repositories/content_repository.h"
#include "state/appearance_controller.h"
#include "state/appearance_texts.h"
#include "state/own_file_choice.h"
#include "state/services.h"

#include <QDebug>
#include <QPointer>

namespace vorela {

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Only these three members reach QML; it hands back the id, and findItem() turns that into the
// full item again.
QVariantList toVariant(const QList<MediaItem> &items)
{
    QVariantList list;
    for (const MediaItem &item : items) {
        list.append(QVariantMap{{QStringLiteral("id"), item.id},
                                {QStringLiteral("title"), item.title},
                                {QStringLiteral("url"), item.url}});
    }
    return list;
}

// Returns a copy, so the choice does not depend on a list that a later load may replace.
std::optional<MediaItem> findItem(const QList<MediaItem> &items, const QString &id)
{
    for (const MediaItem &item : items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

// A choice that did not work out: the failure's own Persian text, or a general one.
void tell(const char *where, QFuture<void> &finished)
{
    // waitForFinished() rethrows what the future failed with. In a continuation the future has
    // already ended, so it returns at once.
    try {
        finished.waitForFinished();
    } catch (const std::exception &e) {
        boundary::report(where, e);
    } catch (...) {
        boundary::reportUnknown(where);
    }
}

} // namespace

AppearanceChoices::AppearanceChoices(QObject *parent) : QObject(parent) {}

AppearanceChoices::~AppearanceChoices() = default;

AppearanceController *AppearanceChoices::controller() const
{
    Services *services = Services::instance();
    return services ? &services->appearance() : nullptr;
}

QVariantList AppearanceChoices::sounds() const
{
    return toVariant(m_sounds);
}

QVariantList AppearanceChoices::backgrounds() const
{
    return toVariant(m_backgrounds);
}

void AppearanceChoices::setBusy(int delta)
{
    // The signal is sent only when the counter crosses between 0 and 1: with two choices running
    // it goes 0, 1, 2, 1, 0 and busyChanged fires twice, not four times.
    const bool was = busy();
    m_busy += delta;
    if (was != busy())
        emit busyChanged();
}

void AppearanceChoices::setLoading(int delta)
{
    const bool was = loading();
    m_loading += delta;
    if (was != loading())
        emit loadingChanged();
}

void AppearanceChoices::loadLists()
{
    Services *services = Services::instance();
    if (!services || loading())
        return;
    // Shared by both loads, so that two failures show one message; each is still logged.
    auto failed = std::make_shared<bool>(false);
    const auto load = [this, failed](QFuture<QList<MediaItem>> list, QList<MediaItem> AppearanceChoices::*into) {
        setLoading(+1);
        // Taking the future itself, not its value, makes the continuation run after a failure too;
        // otherwise setLoading(-1) would be skipped and loading would stay true.
        list.then(this, [this, failed, into](QFuture<QList<MediaItem>> finished) {
            try {
                this->*into = finished.result();
                emit listsChanged();
            } catch (const std::exception &e) {
                qWarning().noquote() << "Appearance: a media list did not load:" << e.what();
                if (!std::exchange(*failed, true))
                    Messages::instance().showMessage(text(appearancetexts::listsFailed));
            }
            setLoading(-1);
        });
    };
    try {
        // The repository call is evaluated before load() runs, so if it throws, the loading
        // counter has not been raised.
        load(services->content().sounds(), &AppearanceChoices::m_sounds);
        load(services->content().backgrounds(), &AppearanceChoices::m_backgrounds);
    } catch (const std::exception &e) {
        boundary::report("AppearanceChoices.loadLists", e);
    }
}

void AppearanceChoices::chooseSound(const QString &id)
{
    AppearanceController *appearance = controller();
    if (!appearance)
        return;
    std::optional<MediaItem> item;
    if (!id.isEmpty()) {
        item = findItem(m_sounds, id);
        // An unknown id must stop here: passed on as an empty optional, it would select the
        // built-in sound.
        if (!item)
            return;
    }
    m_downloadingId = id;
    m_progress = 0;
    emit progressChanged();
    setBusy(+1);
    QPointer<AppearanceChoices> self(this);
    QFuture<void> choice = appearance->selectSound(item, [self](double fraction) {
        // invokeMethod runs the update in this object's thread, whichever thread reports the
        // fraction.
        QMetaObject::invokeMethod(self, [self, fraction] {
            if (self) {
                self->m_progress = fraction;
                emit self->progressChanged();
            }
        });
    });
    choice.then(this, [this, id](QFuture<void> finished) {
        tell("AppearanceChoices.chooseSound", finished);
        // If another sound was chosen meanwhile, the id shown is that one's and stays: when A ends
        // after B was started, only B's own end clears it.
        if (m_downloadingId == id) {
            m_downloadingId.clear();
            emit progressChanged();
        }
        setBusy(-1);
    });
}

void AppearanceChoices::chooseBackground(const QString &id)
{
    AppearanceController *appearance = controller();
    if (!appearance)
        return;
    std::optional<MediaItem> item;
    if (!id.isEmpty()) {
        item = findItem(m_backgrounds, id);
        if (!item)
            return;
    }
    QFuture<void> choice = appearance->selectBackground(item);
    tell("AppearanceChoices.chooseBackground", choice);
}

void AppearanceChoices::chooseOwnSound(const QUrl &file)
{
    if (AppearanceController *appearance = controller()) {
        // Raised before the work starts and lowered by the callback given to chooseOwnFile().
        setBusy(+1);
        chooseOwnFile(this, appearance->selectSoundFromDevice(file), text(appearancetexts::soundSaved),
                      [this] { setBusy(-1); });
    }
}

void AppearanceChoices::chooseOwnBackground(const QUrl &file)
{
    if (AppearanceController *appearance = controller()) {
        setBusy(+1);
        chooseOwnFile(this, appearance->selectBackgroundFromDevice(file), text(appearancetexts::backgroundSaved),
                      [this] { setBusy(-1); });
    }
}

} // namespace vorela
