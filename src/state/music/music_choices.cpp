/*
 * Brings the service's music list to a QML screen and hands the user's picks to the account's
 * MusicController. A load fills the list that a later choice searches by id, so a track can be
 * chosen only after a load has succeeded. The id of the running download doubles as the lock
 * against a second one and as the mark that progress is still wanted. Outcomes come back through
 * futures tied to this object and end as messages.
 */
#include "state/music/music_choices.h"

#include "core/display_text.h"
#include "core/messages.h"
#include "data/api/api_errors.h"
#include "data/repositories/content_repository.h"
#include "state/music/music_controller.h"
#include "state/shared/own_file_choice.h"
#include "state/shared/services.h"

#include <QDebug>

namespace vorela {

MusicChoices::MusicChoices(QObject *parent) : QObject(parent) {}

MusicChoices::~MusicChoices() = default;

MusicController *MusicChoices::controller() const
{
    // Looked up on each call rather than kept, since the controller belongs to one account; the
    // callers handle null by doing nothing.
    Services *services = Services::instance();
    return services ? &services->music() : nullptr;
}

QVariantList MusicChoices::tracks() const
{
    QVariantList list;
    // QML gets only the id and the title; chooseTrack finds the full item again by that id.
    for (const MediaItem &item : m_tracks)
        list.append(QVariantMap{{QStringLiteral("id"), item.id}, {QStringLiteral("title"), item.title}});
    return list;
}

void MusicChoices::loadList()
{
    Services *services = Services::instance();
    if (!services)
        return;
    m_listState = QStringLiteral("loading");
    emit listChanged();
    QFuture<QList<MediaItem>> list;
    try {
        list = services->content().musics();
    } catch (const std::exception &e) {
        qWarning().noquote() << "BackgroundMusic: the music list failed:" << e.what();
        m_listState = QStringLiteral("failed");
        emit listChanged();
        return;
    }
    // The continuation takes the future, not its value, so it also runs after a failure, which
    // result() then rethrows into the try.
    list.then(this, [this](QFuture<QList<MediaItem>> finished) {
        try {
            m_tracks = finished.result();
            m_listState = QStringLiteral("ready");
        } catch (const std::exception &e) {
            qWarning().noquote() << "BackgroundMusic: the music list failed:" << e.what();
            m_tracks.clear();
            m_listState = QStringLiteral("failed");
        }
        emit listChanged();
    });
}

void MusicChoices::chooseTrack(const QString &id)
{
    MusicController *music = controller();
    if (!music || !m_downloadingId.isEmpty())
        return;
    const auto it = std::find_if(m_tracks.cbegin(), m_tracks.cend(), [&](const MediaItem &i) { return i.id == id; });
    if (it == m_tracks.cend())
        return;
    // A copy, because a reload during the download may replace m_tracks and leave the iterator
    // dangling.
    const MediaItem item = *it;
    m_downloadingId = id;
    m_progress = 0;
    emit progressChanged();
    QPointer<MusicChoices> self(this);
    QFuture<bool> choice = music->selectTrack(item, [self](double fraction) {
        QMetaObject::invokeMethod(self, [self, fraction] {
            // A report may arrive after the screen has gone or after the id was cleared; either
            // way it is dropped.
            if (self && !self->m_downloadingId.isEmpty()) {
                self->m_progress = fraction;
                emit self->progressChanged();
            }
        });
    });
    // Continues only while the screen is there; the controller finishes the choice either way.
    choice.then(this, [this, item](QFuture<bool> finished) {
        try {
            // Only the choice that plays speaks: one a later choice replaced says nothing.
            if (finished.result())
                Messages::instance().showMessage(QString::fromUtf8(backgroundmusictexts::playsNow).arg(isolated(item.title)));
        } catch (const ApiException &e) {
            Messages::instance().showMessage(e.message());
        } catch (const std::exception &e) {
            qWarning().noquote() << "BackgroundMusic: the download failed:" << e.what();
            Messages::instance().showMessage(QString::fromUtf8(backgroundmusictexts::downloadFailed));
        } catch (...) {
            Messages::instance().showMessage(QString::fromUtf8(backgroundmusictexts::downloadFailed));
        }
        // Reached after success, failure and a replaced choice alike; without it chooseTrack would
        // ignore further picks.
        m_downloadingId.clear();
        emit progressChanged();
    });
}

// Does not look at m_downloadingId: an own file may be picked while a track downloads, and the
// track's choice, once overtaken, ends with false and shows nothing.
void MusicChoices::chooseOwn(const QUrl &file)
{
    if (MusicController *music = controller())
        chooseOwnFile(this, music->selectFromDevice(file), QString::fromUtf8(backgroundmusictexts::ownSelected));
}

} // namespace vorela

#include "moc_music_choices.cpp"
