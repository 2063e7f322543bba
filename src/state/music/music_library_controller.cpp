#include "state/music/music_library_controller.h"

#include "services/music/music_texts.h"
#include "state/music/music_library_parts.h"

#include <QtConcurrent>

namespace vorela {

namespace {

const std::vector<SongGroupEntry>::value_type *findGroup(const std::vector<SongGroupEntry> &groups, const QString &name)
{
    for (const auto &group : groups) {
        if (group.name == name)
            return &group;
    }
    return nullptr;
}

} // namespace

MusicLibraryController::MusicLibraryController(LocalStore &store, QObject *parent)
    : MusicLibraryController(store, Options{}, parent)
{
}

MusicLibraryController::MusicLibraryController(LocalStore &store, Options options, QObject *parent)
    : QObject(parent), m_store(store), m_options(std::move(options)),
      m_source(store,
               m_options.picker ? m_options.picker
                                : FolderMusicSource::FolderPicker(
                                      [this](std::function<void(const std::optional<QString> &)> answer) {
                                          m_pickAnswer = std::move(answer);
                                          emit pickingChanged();
                                          emit folderPickRequested(musictexts::folderDialogTitle);
                                      })),
      m_state(readState(store))
{
    m_source.setScanOptions(m_options.scan);
}

MusicLibraryController::~MusicLibraryController()
{
    // A write still under way finishes before the store's folder can go (a test's, a signed-out account's).
    for (QFuture<bool> &job : m_keepJobs)
        job.waitForFinished();
}

void MusicLibraryController::setState(MusicLibraryState state)
{
    // Every change of the songs makes a new list (the state is copied, then changed), so a list still shared
    // with the one before holds the same songs.
    const bool sameSongs = state.songs.isSharedWith(m_state.songs);
    const bool sameSort = state.sort == m_state.sort;
    m_state = std::move(state);
    if (!sameSongs) {
        m_derived = {};
        // The first search after a scan or a tag pass would otherwise lower every song's texts on the
        // interface thread (about 5 ms at 10,000 songs): they are made now, off it, from this list of songs.
        m_searchTextsSongs = m_state.songs;
        m_searchTextsJob = m_state.songs.isEmpty()
                               ? QFuture<QList<QString>>()
                               : QtConcurrent::run([songs = m_state.songs] { return searchTextsOf(songs); });
    }
    else if (!sameSort)
        m_derived.sorted.reset();
    ++m_revision;
    emit stateChanged();
}

void MusicLibraryController::applyLength(qint64 songId, qint64 ms)
{
    MusicLibraryState next = m_state;
    bool changed = false;
    for (Song &song : next.songs) {
        if (song.id == songId && song.durationMs != ms) {
            song.durationMs = ms;
            changed = true;
        }
    }
    if (changed)
        setState(std::move(next));
}

const QList<Song> &MusicLibraryController::sortedSongList() const
{
    if (!m_derived.sorted)
        m_derived.sorted = m_state.sortedSongs();
    return *m_derived.sorted;
}

const std::vector<SongGroupEntry> &MusicLibraryController::groupsOf(const QString &kind) const
{
    static const std::vector<SongGroupEntry> none;
    if (kind == QLatin1String("album")) {
        if (!m_derived.albums)
            m_derived.albums = m_state.albums();
        return *m_derived.albums;
    }
    if (kind == QLatin1String("artist")) {
        if (!m_derived.artists)
            m_derived.artists = m_state.artists();
        return *m_derived.artists;
    }
    if (kind == QLatin1String("folder")) {
        if (!m_derived.folders)
            m_derived.folders = m_state.folders();
        return *m_derived.folders;
    }
    return none;
}

QList<Song> MusicLibraryController::songsOfGroup(const QString &kind, const QString &nameOrId) const
{
    if (kind == QLatin1String("playlist")) {
        for (const Playlist &playlist : m_state.playlists) {
            if (playlist.id == nameOrId)
                return songsWithIds(playlist.songIds);
        }
        return {};
    }
    const auto *group = findGroup(groupsOf(kind), nameOrId);
    return group ? group->songs : QList<Song>();
}

QList<Song> MusicLibraryController::searchSongs(const QString &query) const
{
    if (query.trimmed().isEmpty())
        return {};
    if (!m_derived.searchTexts) {
        // Made in the background when the songs changed (see setState); a search before that ends waits for
        // it, or makes the texts here when no job runs.
        if (m_searchTextsJob.isValid() && m_searchTextsSongs.isSharedWith(m_state.songs))
            m_derived.searchTexts = m_searchTextsJob.result();
        else
            m_derived.searchTexts = searchTextsOf(m_state.songs);
        m_searchTextsJob = {};
        m_searchTextsSongs = {};
    }
    return songsMatching(m_state.songs, *m_derived.searchTexts, query);
}

QList<Song> MusicLibraryController::songsWithIds(const QList<qint64> &ids) const
{
    if (!m_derived.rowOfId) {
        QHash<qint64, qsizetype> rows;
        rows.reserve(m_state.songs.size());
        for (qsizetype i = 0; i < m_state.songs.size(); ++i)
            rows.insert(m_state.songs[i].id, i);
        m_derived.rowOfId = std::move(rows);
    }
    QList<Song> out;
    out.reserve(ids.size());
    for (qint64 id : ids) {
        const auto found = m_derived.rowOfId->constFind(id);
        if (found != m_derived.rowOfId->constEnd())
            out.append(m_state.songs[*found]);
    }
    return out;
}

} // namespace vorela

#include "moc_music_library_controller.cpp"
